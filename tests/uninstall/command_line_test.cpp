#include "uninstall/command_line.h"

#include <gtest/gtest.h>

namespace {

// The expected lines follow the documented rules by which the C runtime
// splits a command line into arguments.
TEST(CommandLine, ArgumentsAreQuotedSoThatTheyComeBackWhole) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"C:\\Program Files\\X\\QXUninstall.exe", "\"C:\\Program Files\\X\\QXUninstall.exe\""},
      {"", "\"\""},
      {"C:\\a\\b", "C:\\a\\b"},
      {"C:\\Program Files\\X\\", "\"C:\\Program Files\\X\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"tab\there", "\"tab\there\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
}

TEST(CommandLine, ALineJoinsTheQuotedArgumentsWithBlanks) {
  EXPECT_EQ(BuildCommandLine({"C:\\T\\QX.exe", "--from-temp", "1000", "C:\\Program Files\\X\\QXUninstall.exe"}),
            "C:\\T\\QX.exe --from-temp 1000 \"C:\\Program Files\\X\\QXUninstall.exe\"");
  EXPECT_EQ(BuildCommandLine({}), "");
}

}  // namespace
