#include "wizard/line_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lines as the text area would start them: each entry is the text from
// that line to the end, cut at its first break for readability.
std::vector<std::string> Lines(const std::string& text) {
  CLineTable table;
  table.GetText() = text.c_str();
  table.LoadText();
  std::vector<std::string> lines;
  for (uint32_t i = 0; i <= table.GetLastLine(); ++i) {
    std::string rest = table.TextFrom(i);
    lines.push_back(rest.substr(0, rest.find_first_of("\r\n")));
  }
  return lines;
}

using L = std::vector<std::string>;

struct Case {
  const char* text;
  L lines;
};

const Case kCases[] = {
    {"", {""}},
    {"one", {"one"}},
    {"a\r\nb", {"a", "b"}},
    {"a\n\rb", {"a", "b"}},
    {"a\r\rb", {"a", "b"}},
    {"a\n\nb", {"a", "b"}},
    // A blank line between two breaks is a line of its own.
    {"a\r\n\r\nb", {"a", "", "b"}},
    // A final break starts no line.
    {"a\r\nb\r\n", {"a", "b"}},
    {"a\n", {"a"}},
    {"\r\nx", {"", "x"}},
};

TEST(LineTable, BreaksAndBlankLines) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Lines(c.text), c.lines);
  }
}

TEST(LineTable, OnlyTheFirstThousandLinesAreReachable) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "line " + std::to_string(i) + "\r\n";
  CLineTable table;
  table.GetText() = text.c_str();
  table.LoadText();
  EXPECT_EQ(table.GetLastLine(), 999u);
  EXPECT_EQ(std::string(table.TextFrom(999)).substr(0, 8), "line 999");
  // Past the last line the last one is shown.
  EXPECT_STREQ(table.TextFrom(5000), table.TextFrom(999));
  // Loading again starts afresh.
  table.GetText() = "x\ny";
  table.LoadText();
  EXPECT_EQ(table.GetLastLine(), 1u);
  EXPECT_STREQ(table.TextFrom(1), "y");
}

}  // namespace
