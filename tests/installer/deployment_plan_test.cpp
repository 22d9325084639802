#include "installer/deployment_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "package_fixture.h"

namespace {

TestPackage ThreeFiles() {
  TestPackage package;
  package.files = {{"Filter.8bf", "", "Filter", "filter bytes"},
                   {"Read Me.txt", "Docs", "Read Me", "read me"},
                   {"QXUninstall.exe", "", "", "uninstaller"}};
  return package;
}

class DeploymentPlanTest : public PackageTest {
protected:
  bool Read(const TestPackage& package) {
    CQXF_Storage storage;
    Open(storage, package);
    return plan.ReadDeploymentPlan(storage);
  }
  CDeploymentPlan plan;
};

TEST_F(DeploymentPlanTest, ReadsEveryFileInOrder) {
  ASSERT_TRUE(Read(ThreeFiles()));
  EXPECT_EQ(plan.GetFileCount(), 3u);
  EXPECT_EQ(plan.GetTotalBytes(), 12u + 7u + 11u);
  ASSERT_EQ(plan.GetBlockPaths().GetCount(), 3u);
  EXPECT_STREQ(plan.GetBlockPaths().GetString(0).GetBuffer(), "Product>Deploy>file_01");
  EXPECT_STREQ(plan.GetBlockPaths().GetString(2).GetBuffer(), "Product>Deploy>file_03");
  EXPECT_STREQ(plan.GetFileNames().GetString(1).GetBuffer(), "Read Me.txt");
  EXPECT_STREQ(plan.GetFolders().GetString(1).GetBuffer(), "Docs");
  EXPECT_STREQ(plan.GetFolders().GetString(0).GetBuffer(), "");
  EXPECT_STREQ(plan.GetShortcutNames().GetString(0).GetBuffer(), "Filter");
  // An empty caption: no shortcut for file 3.
  EXPECT_EQ(plan.GetShortcutFlags().GetCount(), 3u);
  EXPECT_EQ(plan.GetShortcutFlags().GetAt(0), 1);
  EXPECT_EQ(plan.GetShortcutFlags().GetAt(1), 1);
  EXPECT_EQ(plan.GetShortcutFlags().GetAt(2), 0);
  EXPECT_STREQ(plan.GetShortcutNames().GetString(2).GetBuffer(), "");
  EXPECT_EQ(plan.GetInstalledFiles().GetCount(), 0u);
}

TEST_F(DeploymentPlanTest, ZeroFilesIsAValidEmptyPlan) {
  ASSERT_TRUE(Read(TestPackage{}));
  EXPECT_EQ(plan.GetFileCount(), 0u);
  EXPECT_EQ(plan.GetTotalBytes(), 0u);
  EXPECT_EQ(plan.GetFileNames().GetCount(), 0u);
}

TEST_F(DeploymentPlanTest, NumbersPastNinetyNineUseThreeDigits) {
  TestPackage package;
  for (int i = 0; i < 100; ++i) package.files.push_back({"f" + std::to_string(i), "", "", "x"});
  ASSERT_TRUE(Read(package));
  EXPECT_STREQ(plan.GetBlockPaths().GetString(98).GetBuffer(), "Product>Deploy>file_99");
  EXPECT_STREQ(plan.GetBlockPaths().GetString(99).GetBuffer(), "Product>Deploy>file_100");
  EXPECT_STREQ(plan.GetFileNames().GetString(99).GetBuffer(), "f99");
}

TEST_F(DeploymentPlanTest, TheTotalDoesNotWrapAround) {
  TestPackage package;
  package.files = {{"a", "", "", "", 0xFFFFFFF0u}, {"b", "", "", "", 0x20u}};
  ASSERT_TRUE(Read(package));
  EXPECT_EQ(plan.GetTotalBytes(), 0x100000010u);
}

TEST_F(DeploymentPlanTest, TheTotalIsWhatTheBlocksHoldNotWhatTheSizesSay) {
  TestPackage package;
  package.files = {{"big.bin", "", "", std::string(2u << 20, 'b'), 1000u},
                   {"small.txt", "", "", "small", 5u}};
  ASSERT_TRUE(Read(package));
  EXPECT_EQ(plan.GetTotalBytes(), (2u << 20) + 5u);
  EXPECT_EQ(plan.GetDeclaredSizes().GetAt(0), 1000u);
}

TEST_F(DeploymentPlanTest, AMissingValueOrAValueOfAnotherKindFailsThePlan) {
  const char* paths[] = {"Product>Deploy>TotalFiles", "Product>Deploy>size_02",
                         "Product>Deploy>name_02", "Product>Deploy>folder_03",
                         "Product>Deploy>icon_01"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    TestPackage missing = ThreeFiles();
    missing.omit = {path};
    CDeploymentPlan fresh;
    CQXF_Storage storage;
    Open(storage, missing);
    EXPECT_FALSE(fresh.ReadDeploymentPlan(storage));
  }
  TestPackage wrongKind = ThreeFiles();
  wrongKind.strings = {{"Product>Deploy>TotalFiles", "3"}};
  EXPECT_FALSE(Read(wrongKind));
  TestPackage numberAsName = ThreeFiles();
  numberAsName.omit = {"Product>Deploy>name_01"};
  numberAsName.files[0].name = "unused";
  EXPECT_FALSE(Read(numberAsName));
}

TEST_F(DeploymentPlanTest, AMissingFileBlockIsNotNoticedHere) {
  TestPackage package = ThreeFiles();
  package.files[1].contents.clear();
  package.files[1].size = 5;
  EXPECT_TRUE(Read(package));
}

TEST_F(DeploymentPlanTest, NamesAndFoldersThatBreakTheNameRulesFailThePlan) {
  struct Case {
    const char* name;
    const char* folder;
    bool valid;
  };
  const Case cases[] = {
      {"Filter.8bf", "Plug-Ins\\Filters", true},
      {"..\\..\\Windows\\evil.dll", "", false},
      {"evil.dll", "..\\..\\Windows", false},
      {"evil.dll", "Plug-Ins\\..\\..", false},
      {"evil.dll", "C:\\Windows", false},
      {"evil.dll", "\\Windows", false},
      {"C:evil.dll", "", false},
      {"..", "", false},
      {"", "", false},
      {"a/b", "", false},
      {"NUL", "", false},
      {"AUX.txt", "", false},
      {"evil.dll", "Plug-Ins\\COM1", false},
      {"name.", "", false},
      {"name ", "", false},
      {"evil.dll", "Sub.", false},
      {"OK.TXT", "", false},
      {"ok.txt", "Sub", true},
      {"ok.txt", "\\\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.folder);
    TestPackage package;
    package.files = {{"ok.txt", "", "", "ok"}, {c.name, c.folder, "", "bytes"}};
    CDeploymentPlan fresh;
    CQXF_Storage storage;
    Open(storage, package);
    EXPECT_EQ(fresh.ReadDeploymentPlan(storage), c.valid);
  }
}

TEST_F(DeploymentPlanTest, TheAdditionalFolderFollowsTheRulesOfTheFilesFolders) {
  struct Case {
    std::optional<std::string> folder;
    bool valid;
  };
  const Case cases[] = {
      {std::nullopt, true},       {"Sample Glow", true},  {"Ornimo\\Glow", true},
      {"", true},                 {"..\\..\\Evil1", false}, {"Glow\\..\\..", false},
      {"C:\\Evil", false},        {"\\Evil", false},      {"NUL", false},
      {"Glow.", false},           {"a/../b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.value_or("(none)"));
    TestPackage package = ThreeFiles();
    package.additionalFolder = c.folder;
    CDeploymentPlan fresh;
    CQXF_Storage storage;
    Open(storage, package);
    EXPECT_EQ(fresh.ReadDeploymentPlan(storage), c.valid);
  }
}

TEST_F(DeploymentPlanTest, ANameWithAHiddenTailAfterANulByteFailsThePlan) {
  // Windows would see only "ok.txt"; the stored string goes on past the NUL.
  TestPackage package;
  package.files = {{"written below", "", "", "ok"}};
  package.omit = {"Product>Deploy>name_01"};
  std::vector<uint8_t> image;
  {
    const char path[] = "C:\\nul-name.qxs";
    ASSERT_TRUE(WriteTestPackage(path, package));
    CQXF_Storage writer;
    ASSERT_TRUE(writer.OpenFile(path, CQXF_Storage::kUpdate));
    const char name[] = "ok.txt\0..\\evil";
    CQXF_Storage::Value value;
    value.data = name;
    ASSERT_TRUE(writer.SetValue(4, sizeof name, "Product>Deploy>name_01", value));
    ASSERT_TRUE(writer.Close());
    image = ReadWholeFile(path);
  }
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_FALSE(plan.ReadDeploymentPlan(storage));
}

}  // namespace
