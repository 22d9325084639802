#include <gtest/gtest.h>

#include <string>

#include "controls/line_fit.h"
#include "graphics/font.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

int32_t Width(CQXF_Font& font, const char* text) {
  int32_t width = 0, height = 0;
  font.Measure(CQXF_String(text), 0, width, height);
  return width;
}

TEST(FitLines, BreaksOnlyWhatIsTooWideAndKeepsEveryBreak) {
  const std::unique_ptr<CQXF_Font> font = TestFont(12);
  ASSERT_NE(font, nullptr);
  const int32_t room = Width(*font, "alpha beta");
  struct Case {
    const char* text;
    const char* fitted;
  } cases[] = {
      {"alpha beta", "alpha beta"},
      {"alpha\r\n\r\nbeta\n", "alpha\r\n\r\nbeta\n"},
      {"alpha beta gamma", "alpha beta\r\ngamma"},
      {"alpha beta gamma\r\ndelta", "alpha beta\r\ngamma\r\ndelta"},
      // The space at the break goes; a space that ends the line too.
      {"alpha beta ", "alpha beta "},
      {"alpha beta gamma delta epsilon", "alpha beta\r\ngamma\r\ndelta\r\nepsilon"},
      // A word longer than the place is cut where it still fits.
      {"alphabetagammadelta", nullptr},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string got = qxctl::FitLines(CQXF_String(c.text), *font, room).GetBuffer();
    if (c.fitted) {
      EXPECT_EQ(got, c.fitted) << c.text;
      continue;
    }
    size_t start = 0;
    std::string joined;
    while (start <= got.size()) {
      const size_t end = std::min(got.find("\r\n", start), got.size());
      const std::string line = got.substr(start, end - start);
      EXPECT_FALSE(line.empty()) << got;
      EXPECT_LE(Width(*font, line.c_str()), room) << line;
      joined += line;
      start = end + 2;
    }
    EXPECT_EQ(joined, c.text);
  }
}

}  // namespace
}  // namespace qxtest
