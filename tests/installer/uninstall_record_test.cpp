#include "installer/uninstall_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/string_array.h"
#include "installer/deployment_plan.h"
#include "package_fixture.h"

namespace {

const char kKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kDest[] = "C:\\Plug-Ins\\Foo\\";
const char kConf[] = "C:\\Plug-Ins\\Foo\\Uninstall.conf";

// The names of the records of a container file, in file order.
std::vector<std::string> RecordNames(const std::vector<uint8_t>& file) {
  auto be32 = [&](size_t at) {
    return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 |
           file[at + 3];
  };
  std::vector<std::string> names;
  uint32_t count = be32(24);
  size_t at = 32;
  for (uint32_t i = 0; i < count && at + 15 <= file.size(); ++i) {
    size_t nameLength = size_t(file[at + 13]) << 8 | file[at + 14];
    names.emplace_back(reinterpret_cast<const char*>(&file[at + 15]), nameLength);
    at += 4 + be32(at);
  }
  return names;
}

class UninstallRecordTest : public PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    MakeFolder(kDest);
  }
  void OpenPackage(const char* productName) {
    TestPackage package;
    if (productName) package.fullProductName = productName;
    package.files = {{"Filter.8bf", "", "", "f"}, {"qxuninstall.EXE", "", "", "u"}};
    Open(storage, package);
    ASSERT_TRUE(plan.ReadDeploymentPlan(storage));
  }
  std::optional<std::string> Value(const std::string& product, const char* name) {
    return sim.Registry().GetString(qxw::RegRoot::LocalMachine, kKey + product, name);
  }
  void Install(const std::vector<std::string>& files) {
    CQXF_StringArray& installed = plan.GetInstalledFiles();
    installed.Clear();
    for (const std::string& f : files) installed.Add(f.c_str(), 0);
  }
  bool WriteConf(const char* log, bool shortcuts) {
    return CUninstallRecord::WriteUninstallConf(&storage, kDest, log, plan.GetInstalledFiles(),
                                                shortcuts, "Ornimo Filters");
  }

  CQXF_Storage storage;
  CDeploymentPlan plan;
};

TEST_F(UninstallRecordTest, TheRegistryEntryNamesTheUninstallerInTheDestination) {
  OpenPackage("QX Sharpen 2");
  ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, kDest));
  EXPECT_EQ(Value("QX Sharpen 2", "DisplayName"), "QX Sharpen 2 (Remove Only)");
  // Quoted, so that Windows cannot take "C:\Plug-Ins\Foo\QXUninstall.exe"
  // for a program at a shorter path followed by arguments.
  EXPECT_EQ(Value("QX Sharpen 2", "DisplayIcon"), "\"C:\\Plug-Ins\\Foo\\QXUninstall.exe\",0");
  EXPECT_EQ(Value("QX Sharpen 2", "UninstallString"), "\"C:\\Plug-Ins\\Foo\\QXUninstall.exe\"");
  const qxsim::SimRegValue* name = sim.Registry().FindValue(
      qxw::RegRoot::LocalMachine, std::string(kKey) + "QX Sharpen 2", "DisplayName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->type, qxw::kRegSz);
  EXPECT_EQ(name->data.size(), std::string("QX Sharpen 2 (Remove Only)").size() + 1);
  EXPECT_EQ(name->data.back(), 0);
}

TEST(UninstallRecordFolders, TheEntryNamesOnlyTheCreatedFoldersOnTheWayToTheDestination) {
  const struct {
    const char* log;
    const char* created;
  } cases[] = {
      {"", ""},
      {"C:\\Plug-Ins\\\nC:\\Plug-Ins\\Foo\\\nC:\\Plug-Ins\\Foo\\Data\\\n", "C:\\Plug-Ins\\\nC:\\Plug-Ins\\Foo\\\n"},
      // Sub-folders only: the destination was there already.
      {"C:\\Plug-Ins\\Foo\\Data\\\n", ""},
      // Case and a last line without its line feed; a name that merely
      // begins like the destination's folder is another folder.
      {"c:\\plug-ins\\FOO\\\nC:\\Plug\\\nC:\\Plug-Ins\\Fo\\\nC:\\Plug-Ins\\", "c:\\plug-ins\\FOO\\\nC:\\Plug-Ins\\\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    EXPECT_STREQ(CUninstallRecord::FoldersOnTheWay(c.log, kDest).GetBuffer(), c.created);
  }
}

TEST_F(UninstallRecordTest, TheEntryCarriesWhatTheListOfInstalledProgramsShows) {
  TestPackage package;
  package.fullProductName = "QX Sharpen 2";
  package.strings = {{"Product>Version", "2.1.0"}, {"Product>Publisher", "Ornimo Software"}};
  package.files = {{"Filter.8bf", "", "", "", 2049}, {"QXUninstall.exe", "", "", "", 1000}};
  Open(storage, package);
  ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, kDest));

  auto text = [](const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return qxsim::SimRegValue{qxw::kRegSz, bytes};
  };
  auto number = [](uint32_t n) {
    return qxsim::SimRegValue{qxw::kRegDword, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16),
                                               uint8_t(n >> 24)}};
  };
  struct Expected {
    const char* name;
    qxsim::SimRegValue value;
  };
  // 3049 bytes begin a third kilobyte.
  const Expected expected[] = {{"DisplayVersion", text("2.1.0")},
                               {"Publisher", text("Ornimo Software")},
                               {"InstallLocation", text(kDest)},
                               {"EstimatedSize", number(3)},
                               {"NoModify", number(1)},
                               {"NoRepair", number(1)}};
  for (const Expected& e : expected) {
    const qxsim::SimRegValue* value = sim.Registry().FindValue(
        qxw::RegRoot::LocalMachine, std::string(kKey) + "QX Sharpen 2", e.name);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_EQ(value->type, e.value.type) << e.name;
    EXPECT_EQ(value->data, e.value.data) << e.name;
  }
  EXPECT_EQ(Value("QX Sharpen 2", "DisplayName"), "QX Sharpen 2 (Remove Only)");
}

TEST_F(UninstallRecordTest, VersionAndPublisherAreLeftOutWhenThePackageHasNone) {
  OpenPackage("QX Sharpen 2");
  ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, kDest));
  const std::string key = std::string(kKey) + "QX Sharpen 2";
  EXPECT_EQ(sim.Registry().FindValue(qxw::RegRoot::LocalMachine, key, "DisplayVersion"), nullptr);
  EXPECT_EQ(sim.Registry().FindValue(qxw::RegRoot::LocalMachine, key, "Publisher"), nullptr);
  EXPECT_EQ(Value("QX Sharpen 2", "InstallLocation"), kDest);
  EXPECT_NE(sim.Registry().FindValue(qxw::RegRoot::LocalMachine, key, "NoRepair"), nullptr);
}

TEST_F(UninstallRecordTest, TheEstimatedSizeCountsEveryStartedKilobyte) {
  struct Case {
    std::vector<uint32_t> sizes;
    uint32_t kilobytes;
  };
  const Case cases[] = {{{}, 0},           {{1}, 1},          {{1024}, 1},
                        {{1024, 1}, 2},    {{0xFFFFFFFFu}, 4194304}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kilobytes);
    TestPackage package;
    package.fullProductName = "Sized";
    for (uint32_t size : c.sizes)
      package.files.push_back({"File" + std::to_string(package.files.size()) + ".bin", "", "", "", size});
    CQXF_Storage sized;
    Open(sized, package);
    ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&sized, kDest));
    const qxsim::SimRegValue* value =
        sim.Registry().FindValue(qxw::RegRoot::LocalMachine, std::string(kKey) + "Sized", "EstimatedSize");
    ASSERT_NE(value, nullptr);
    uint32_t n = value->data[0] | value->data[1] << 8 | value->data[2] << 16 |
                 uint32_t(value->data[3]) << 24;
    EXPECT_EQ(n, c.kilobytes);
  }
}

// The 32-bit setup's entry, and the uninstaller's removal of it, stay in the
// 32-bit view on 64-bit Windows, where its list of programs shows it too.
TEST_F(UninstallRecordTest, UnderWow64TheEntryLivesInTheThirtyTwoBitView) {
  sim.Registry().SetSixtyFourBit(true);
  sim.SetWow64(true);
  OpenPackage("QX Sharpen 2");
  ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, kDest));
  const std::string key = std::string(kKey) + "QX Sharpen 2";
  const std::string stored = "SOFTWARE\\WOW6432Node\\" + key.substr(std::strlen("SOFTWARE\\"));
  EXPECT_EQ(sim.Registry().GetString(qxw::RegRoot::LocalMachine, stored, "DisplayName"),
            "QX Sharpen 2 (Remove Only)");
  EXPECT_FALSE(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine, key));
  EXPECT_EQ(sim.DeleteRegistryKey(qxw::RegRoot::LocalMachine, key.c_str()), qxw::kErrorSuccess);
  EXPECT_FALSE(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine, stored));
}

TEST_F(UninstallRecordTest, WithoutAProductNameTheWordProductIsUsed) {
  OpenPackage(nullptr);
  ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, kDest));
  EXPECT_EQ(Value("product", "DisplayName"), "product (Remove Only)");
  Install({});
  ASSERT_TRUE(WriteConf("", false));
  CQXF_Storage conf;
  ASSERT_TRUE(conf.OpenFile(kConf, CQXF_Storage::kRead));
  CQXF_String product;
  ASSERT_TRUE(conf.GetString("Product", product));
  EXPECT_STREQ(product.GetBuffer(), "product");
}

TEST_F(UninstallRecordTest, AProductNameThatWouldLeaveItsOwnKeyMakesNoEntry) {
  for (const char* name : {"", "Other\\..\\Run", "Vendor\\Product"}) {
    SCOPED_TRACE(name);
    CQXF_Storage package;
    TestPackage named;
    named.fullProductName = name;
    Open(package, named);
    EXPECT_FALSE(CUninstallRecord::WriteUninstallRegistry(&package, kDest));
  }
  EXPECT_TRUE(sim.Registry().Subkeys(qxw::RegRoot::LocalMachine, kKey).empty());
  EXPECT_EQ(sim.Registry().FindValue(qxw::RegRoot::LocalMachine, kKey, "DisplayName"), nullptr);
}

TEST_F(UninstallRecordTest, TheConfListsEveryFileAndItselfInOrder) {
  OpenPackage("QX Sharpen 2");
  Install({"C:\\Plug-Ins\\Foo\\Filter.8bf", "C:\\Plug-Ins\\Foo\\Docs\\Read Me.txt",
           "C:\\Plug-Ins\\Foo\\QXUninstall.exe"});
  const char log[] = "C:\\Plug-Ins\\Foo\\\nC:\\Plug-Ins\\Foo\\Docs\\\n";
  ASSERT_TRUE(WriteConf(log, false));

  std::vector<uint8_t> file = ReadWholeFile(kConf);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(RecordNames(file), (std::vector<std::string>{"Product", "PathLog", "File_0", "File_1",
                                                         "File_2", "File_3", "TotalFiles"}));
  CQXF_Storage check;
  EXPECT_TRUE(check.VerifyDigest(file.data(), static_cast<uint32_t>(file.size())));

  CQXF_Storage conf;
  ASSERT_TRUE(conf.OpenFile(kConf, CQXF_Storage::kRead));
  struct Expected {
    const char* name;
    const char* text;
  };
  const Expected texts[] = {{"Product", "QX Sharpen 2"},
                            {"PathLog", log},
                            {"File_0", "C:\\Plug-Ins\\Foo\\Filter.8bf"},
                            {"File_1", "C:\\Plug-Ins\\Foo\\Docs\\Read Me.txt"},
                            {"File_2", "C:\\Plug-Ins\\Foo\\QXUninstall.exe"},
                            {"File_3", kConf}};
  for (const Expected& e : texts) {
    CQXF_String text;
    ASSERT_TRUE(conf.GetString(e.name, text)) << e.name;
    EXPECT_STREQ(text.GetBuffer(), e.text) << e.name;
  }
  uint32_t total = 0;
  ASSERT_TRUE(conf.GetDWord("TotalFiles", total));
  EXPECT_EQ(total, 4u);
  EXPECT_EQ(conf.GetType("ShortcutGroup"), 199);
}

TEST_F(UninstallRecordTest, TheShortcutGroupIsRecordedOnlyWhenShortcutsWereMade) {
  OpenPackage("QX Sharpen 2");
  Install({});
  ASSERT_TRUE(WriteConf("", true));
  CQXF_Storage conf;
  ASSERT_TRUE(conf.OpenFile(kConf, CQXF_Storage::kRead));
  CQXF_String group, log, self;
  ASSERT_TRUE(conf.GetString("ShortcutGroup", group));
  EXPECT_STREQ(group.GetBuffer(), "Ornimo Filters");
  ASSERT_TRUE(conf.GetString("PathLog", log));
  EXPECT_TRUE(log.IsEmpty());
  ASSERT_TRUE(conf.GetString("File_0", self));
  EXPECT_STREQ(self.GetBuffer(), kConf);
  uint32_t total = 0;
  ASSERT_TRUE(conf.GetDWord("TotalFiles", total));
  EXPECT_EQ(total, 1u);
}

TEST_F(UninstallRecordTest, ASecondRunReplacesTheConfCompletely) {
  OpenPackage("QX Sharpen 2");
  Install({"C:\\a", "C:\\b", "C:\\c"});
  ASSERT_TRUE(WriteConf("", true));
  Install({"C:\\a"});
  ASSERT_TRUE(WriteConf("", false));
  CQXF_Storage conf;
  ASSERT_TRUE(conf.OpenFile(kConf, CQXF_Storage::kRead));
  EXPECT_EQ(conf.GetType("File_2"), 199);
  EXPECT_EQ(conf.GetType("ShortcutGroup"), 199);
  EXPECT_EQ(conf.GetRecordCount(), 5u);
}

TEST_F(UninstallRecordTest, AConfThatCannotBeCreatedIsNotAnError) {
  OpenPackage("QX Sharpen 2");
  Install({});
  EXPECT_FALSE(CUninstallRecord::WriteUninstallConf(&storage, "C:\\Missing\\", "", plan.GetInstalledFiles(),
                                                    false, "Ornimo"));
  EXPECT_FALSE(IsFolder("C:\\Missing"));
}

TEST_F(UninstallRecordTest, TheRegistryEntryIsMadeOnlyWhenTheUninstallerIsDeployed) {
  OpenPackage("With Uninstaller");
  Install({"C:\\Plug-Ins\\Foo\\Filter.8bf", "C:\\Plug-Ins\\Foo\\qxuninstall.EXE"});
  CUninstallRecord::WriteUninstallRecord(&storage, kDest, "", plan, false, "Ornimo");
  EXPECT_EQ(Value("With Uninstaller", "UninstallString"), "\"C:\\Plug-Ins\\Foo\\QXUninstall.exe\"");

  TestPackage without;
  without.fullProductName = "Without Uninstaller";
  without.files = {{"Filter.8bf", "", "", "f"}, {"QXUninstall.txt", "", "", "u"}};
  CQXF_Storage other;
  Open(other, without);
  CDeploymentPlan otherPlan;
  ASSERT_TRUE(otherPlan.ReadDeploymentPlan(other));
  otherPlan.GetInstalledFiles().Add("C:\\Plug-Ins\\Foo\\Filter.8bf", 0);
  sim.RemoveFile(kConf);
  CUninstallRecord::WriteUninstallRecord(&other, kDest, "", otherPlan, false, "Ornimo");
  EXPECT_FALSE(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine,
                                        std::string(kKey) + "Without Uninstaller"));
  CQXF_Storage conf;
  ASSERT_TRUE(conf.OpenFile(kConf, CQXF_Storage::kRead));
  CQXF_String product;
  ASSERT_TRUE(conf.GetString("Product", product));
  EXPECT_STREQ(product.GetBuffer(), "Without Uninstaller");
}

TEST_F(UninstallRecordTest, ARegistryThatRefusesTheEntryLeavesTheConfInPlace) {
  OpenPackage("Locked");
  sim.Registry().DenyWrites(qxw::RegRoot::LocalMachine, kKey);
  Install({});
  CUninstallRecord::WriteUninstallRecord(&storage, kDest, "", plan, false, "Ornimo");
  EXPECT_FALSE(CUninstallRecord::WriteUninstallRegistry(&storage, kDest));
  EXPECT_FALSE(ReadWholeFile(kConf).empty());
}

}  // namespace
