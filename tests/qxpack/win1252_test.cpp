#include "tools/qxpack/lib/win1252.h"

#include <gtest/gtest.h>

namespace qxpack::win1252 {
namespace {

TEST(Win1252, ConvertsCharactersOfTheCodePage) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"\xE2\x82\xAC", "\x80"},                  // euro sign
      {"\xE2\x80\x9C" "Agree" "\xE2\x80\x9D", "\x93" "Agree" "\x94"},  // typographic quotes
      {"\xE2\x80\x98" "x" "\xE2\x80\x99", "\x91x\x92"},
      {"\xE2\x80\x93\xE2\x80\x94", "\x96\x97"},  // en and em dash
      {"\xE2\x80\xA6", "\x85"},                  // ellipsis
      {"\xC5\xB8", "\x9F"},                      // Y with diaeresis, the last of the block
      {"\xC2\xA0", "\xA0"},                      // no-break space
      {"\xC3\xA9\xC3\xBF", "\xE9\xFF"},          // Latin-1 letters keep their codes
      {"tab\there", "tab\there"},
  };
  for (const Case& c : cases) {
    std::string out;
    TextError error;
    ASSERT_TRUE(FromUtf8(c.utf8, out, error)) << c.utf8;
    EXPECT_EQ(out, c.bytes) << c.utf8;
  }
}

TEST(Win1252, RejectsCharactersWithoutAForm) {
  struct Case {
    std::string_view utf8;
    char32_t code;
  };
  const Case cases[] = {
      {"\xE4\xB8\xAD", 0x4E2D},      // CJK
      {"\xF0\x9F\x98\x80", 0x1F600}, // emoji
      {"\xC2\x81", 0x81},            // C1 control on an unassigned code
      {"\xC2\x93", 0x93},            // C1 control on the code of a quote
      {"\x7F", 0x7F},
      {std::string_view("\0", 1), 0},
      {"\xC5\x91", 0x151},           // o with double acute, not in the code page
  };
  for (const Case& c : cases) {
    std::string out;
    TextError error;
    EXPECT_FALSE(FromUtf8(c.utf8, out, error));
    EXPECT_EQ(error.code, c.code);
    EXPECT_FALSE(error.invalidUtf8);
    EXPECT_NE(error.Describe().find("has no Windows-1252 form"), std::string::npos);
  }
}

TEST(Win1252, LineBreaksBecomeCrLf) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  const Case cases[] = {
      {"a\nb", "a\r\nb"},         {"a\r\nb", "a\r\nb"},     {"a\rb", "a\r\nb"},
      {"a\n\r\nb", "a\r\n\r\nb"}, {"\n\n", "\r\n\r\n"},     {"end\r", "end\r\n"},
      {"\xEF\xBB\xBFstart", "start"},  // a byte-order mark is dropped
  };
  for (const Case& c : cases) {
    std::string out;
    TextError error;
    ASSERT_TRUE(FromUtf8(c.utf8, out, error));
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(Win1252, ReportsLineAndColumnInCharacters) {
  std::string out;
  TextError error;
  // Line 3 starts with a CR LF break before it; the euro sign and the
  // accented letter count as one column each.
  ASSERT_FALSE(FromUtf8("one\r\ntwo\n\xE2\x82\xAC\xC3\xA9x\xE4\xB8\xAD", out, error));
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(error.column, 4);
  EXPECT_EQ(error.Describe(), "character U+4E2D '\xE4\xB8\xAD' has no Windows-1252 form");
}

TEST(Win1252, RejectsBrokenUtf8) {
  const char* const cases[] = {
      "\xC0\x80",      // overlong NUL
      "\xED\xA0\x80",  // surrogate
      "\xE2\x82",      // truncated
      "\x80",          // stray continuation byte
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
  };
  for (const char* c : cases) {
    std::string out;
    TextError error;
    EXPECT_FALSE(FromUtf8(std::string("ok ") + c, out, error));
    EXPECT_TRUE(error.invalidUtf8);
    EXPECT_EQ(error.column, 4);
  }
}

TEST(Win1252, EveryAssignedByteSurvivesARoundTrip) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const std::string original(1, static_cast<char>(byte));
    char32_t code;
    const bool assigned = ToUnicode(static_cast<uint8_t>(byte), code);
    std::string back;
    TextError error;
    const bool converted = FromUtf8(ToUtf8(original), back, error);
    if (byte == 0x7F || !assigned) {
      EXPECT_FALSE(converted) << byte;
    } else {
      ASSERT_TRUE(converted) << byte;
      EXPECT_EQ(back, original) << byte;
    }
  }
  const uint8_t unassigned[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
  for (uint8_t byte : unassigned) {
    char32_t code;
    EXPECT_FALSE(ToUnicode(byte, code));
  }
}

}  // namespace
}  // namespace qxpack::win1252
