#include "shell/path_rules.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase {
  const char* text;
  bool accepted;
};

class FileNameRule : public testing::TestWithParam<RuleCase> {};

TEST_P(FileNameRule, AcceptsOnlyANameWithoutFolder) {
  EXPECT_EQ(IsPlainFileName(GetParam().text), GetParam().accepted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameRule,
    testing::Values(RuleCase{"Filter.8bf", true}, RuleCase{"QXUninstall.exe", true},
                    RuleCase{"read..me.txt", true}, RuleCase{".hidden", true},
                    RuleCase{"", false}, RuleCase{" ", false}, RuleCase{".", false},
                    RuleCase{"..", false}, RuleCase{"...", false}, RuleCase{". .", false},
                    RuleCase{"..\\evil.dll", false}, RuleCase{"sub\\file", false},
                    RuleCase{"sub/file", false}, RuleCase{"C:evil.dll", false},
                    RuleCase{"file.txt:stream", false}));

class FolderRule : public testing::TestWithParam<RuleCase> {};

TEST_P(FolderRule, AcceptsOnlyFoldersBelowTheBase) {
  EXPECT_EQ(IsRelativeFolder(GetParam().text), GetParam().accepted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderRule,
    testing::Values(RuleCase{"", true}, RuleCase{"Plugins", true},
                    RuleCase{"Plugins\\Filters", true}, RuleCase{"Plugins\\", true},
                    RuleCase{"a\\\\b", true}, RuleCase{"v1..2", true}, RuleCase{" x ", true},
                    RuleCase{"\\Windows", false}, RuleCase{"\\\\server\\share", false},
                    RuleCase{"C:\\Windows", false}, RuleCase{"C:Windows", false},
                    RuleCase{"..", false}, RuleCase{" .. ", false},
                    RuleCase{"Plugins\\..\\..\\Windows", false}, RuleCase{"a\\...", false},
                    RuleCase{"a\\.", false}, RuleCase{"a/../../b", false},
                    RuleCase{"a/b", false}));

}  // namespace
