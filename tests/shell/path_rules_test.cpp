#include "shell/path_rules.h"

#include <gtest/gtest.h>

#include <vector>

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
                    RuleCase{"file.txt:stream", false}, RuleCase{"name.", false},
                    RuleCase{"name ", false}, RuleCase{" lead", true}, RuleCase{"what?.txt", false},
                    RuleCase{"a<b", false}, RuleCase{"tab\tname", false}, RuleCase{"NUL", false},
                    RuleCase{"nul.txt", false}, RuleCase{"AUX.txt", false}, RuleCase{"COM1", false},
                    RuleCase{"lpt9.log", false}, RuleCase{"CON .txt", false},
                    RuleCase{"CONOUT$", false}, RuleCase{"COM\xB9", false}, RuleCase{"COM0", true},
                    RuleCase{"COM10", true}, RuleCase{"console.txt", true}, RuleCase{"NULL", true},
                    RuleCase{"x.nul", true}));

class FolderRule : public testing::TestWithParam<RuleCase> {};

TEST_P(FolderRule, AcceptsOnlyFoldersBelowTheBase) {
  EXPECT_EQ(IsRelativeFolder(GetParam().text), GetParam().accepted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderRule,
    testing::Values(RuleCase{"", true}, RuleCase{"Plugins", true},
                    RuleCase{"Plugins\\Filters", true}, RuleCase{"Plugins\\", true},
                    RuleCase{"a\\\\b", true}, RuleCase{"v1..2", true}, RuleCase{" x", true},
                    RuleCase{"a\\ \\b", true}, RuleCase{" x ", false}, RuleCase{"x.", false},
                    RuleCase{"Plugins\\COM3\\x", false}, RuleCase{"aux", false},
                    RuleCase{"a\\b?", false},
                    RuleCase{"\\Windows", false}, RuleCase{"\\\\server\\share", false},
                    RuleCase{"C:\\Windows", false}, RuleCase{"C:Windows", false},
                    RuleCase{"..", false}, RuleCase{" .. ", false},
                    RuleCase{"Plugins\\..\\..\\Windows", false}, RuleCase{"a\\...", false},
                    RuleCase{"a\\.", false}, RuleCase{"a/../../b", false},
                    RuleCase{"a/b", false}));

TEST(NameCase, FoldsTheLettersOfTheCodePage) {
  const char pairs[][2] = {{'a', 'A'}, {'z', 'Z'}, {'\xE9', '\xC9'}, {'\xFE', '\xDE'},
                           {'\x9A', '\x8A'}, {'\x9C', '\x8C'}, {'\x9E', '\x8E'},
                           {'\xFF', '\x9F'}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(FoldNameCase(pair[0]), pair[1]) << int(static_cast<unsigned char>(pair[0]));
    EXPECT_EQ(FoldNameCase(pair[1]), pair[1]);
  }
  // Not letters: the division sign, the German sharp s, digits and signs.
  for (char same : {'\xF7', '\xDF', '1', '_', '\\'}) EXPECT_EQ(FoldNameCase(same), same);
}

struct Target {
  const char* folder;
  const char* name;
};

struct ClashCase {
  const char* what;
  std::vector<Target> files;
  int32_t clash;
};

TEST(DeployedNames, FilesThatWindowsTakesForOneClash) {
  const ClashCase cases[] = {
      {"distinct", {{"", "a.txt"}, {"", "b.txt"}, {"Docs", "a.txt"}}, -1},
      {"one folder, many files", {{"Docs", "a"}, {"docs", "b"}, {"DOCS\\Sub", "c"}}, -1},
      {"same name", {{"", "a.txt"}, {"", "b"}, {"", "a.txt"}}, 2},
      {"case only", {{"", "ReadMe.txt"}, {"", "README.TXT"}}, 1},
      {"case of the folder", {{"Docs", "a"}, {"DOCS", "A"}}, 1},
      {"code page letters", {{"", "\xE9t\xE9"}, {"", "\xC9T\xC9"}}, 1},
      {"folder as the creation makes it", {{"Docs\\\\Sub", "a"}, {" Docs\\Sub\\", "a"}}, 1},
      {"a file where a folder must be", {{"", "Docs"}, {"docs\\Sub", "a"}}, 1},
      {"a folder where a file is", {{"Docs\\Sub", "a"}, {"DOCS", "sub"}}, 1},
      {"a name repeating its folder", {{"Docs", "Docs"}}, -1},
  };
  for (const ClashCase& c : cases) {
    CQXDeployedNames names;
    for (const Target& file : c.files) ASSERT_TRUE(names.Add(file.folder, file.name)) << c.what;
    EXPECT_EQ(names.FindClash(), c.clash) << c.what;
  }
}

}  // namespace
