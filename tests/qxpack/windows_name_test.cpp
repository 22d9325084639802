#include "tools/qxpack/lib/windows_name.h"

#include <gtest/gtest.h>

namespace qxpack {
namespace {

TEST(WindowsName, PlainNamesPassOthersSayWhy) {
  struct Case {
    const char* name;
    const char* why;  // part of the reason, or "" for a good name
  };
  const Case cases[] = {
      {"Acme.8bf", ""},        {"read me.txt", ""},         {"..", "parent folder"},
      {".", "folder itself"},  {"a/b.txt", "separator"},    {"a\\b.txt", "separator"},
      {"C:x", "drive"},        {"", "empty"},               {"what?.txt", "does not allow"},
      {"tab\tname", "does not allow"}, {"name.", "dot or a blank"}, {"name ", "dot or a blank"},
      {"CON", "reserved"},     {"com1.txt", "reserved"},    {"console.txt", ""},
  };
  for (const Case& c : cases) {
    const std::string why = WindowsNameProblem(c.name);
    if (*c.why == '\0') {
      EXPECT_EQ(why, "") << c.name;
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
  }
}

TEST(WindowsName, FoldersAreRelativeAndUseBackslashes) {
  struct Case {
    const char* folder;
    bool valid;
    const char* normalised;
  };
  const Case cases[] = {
      {"", true, ""},           {"Acme", true, "Acme"},      {"Acme/Docs", true, "Acme\\Docs"},
      {"Acme\\Docs", true, "Acme\\Docs"}, {"../up", false, ""}, {"Acme/../..", false, ""},
      {"/abs", false, ""},      {"C:\\Windows", false, ""},  {"a//b", false, ""},
      {"trailing/", false, ""},
  };
  for (const Case& c : cases) {
    std::string out, why;
    EXPECT_EQ(NormaliseWindowsFolder(c.folder, out, why), c.valid) << c.folder;
    if (c.valid) {
      EXPECT_EQ(out, c.normalised);
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
}

}  // namespace
}  // namespace qxpack
