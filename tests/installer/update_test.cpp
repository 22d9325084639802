// A product installed over an earlier version of itself, on the simulated
// Windows: the installer's run finds the earlier installation, updates it and
// leaves one installation that its uninstaller removes whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/string_array.h"
#include "installer/deployment_plan.h"
#include "installer/installation_run.h"
#include "installer/installed_copy.h"
#include "installer/uninstall_record.h"
#include "shell/registry.h"
#include "tests/installer/package_fixture.h"
#include "tests/uninstall/installation_fixture.h"
#include "tests/installer/run_fixture.h"
#include "uninstall/uninstall_app.h"

namespace {

const char kHost[] = "C:\\Hosts\\Plug-Ins";
const char kDest[] = "C:\\Hosts\\Plug-Ins\\Sample Glow\\";
const char kMoved[] = "C:\\Filters\\Sample Glow\\";
const char kList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const qxp::WindowHandle kOwner = reinterpret_cast<qxp::WindowHandle>(0x4242);
const char kPrograms[] = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";

TestPackage Product(const char* version, std::vector<TestDeployFile> files, bool identity = true) {
  TestPackage package;
  package.fullProductName = std::string("Sample Glow ") + version;
  package.shortcutGroup = "Sample Glow";
  package.files = std::move(files);
  package.strings = {{"Product>Version", version}};
  if (identity) package.strings.push_back({"Product>Id", "sample-glow"});
  return package;
}

// 2.0.1: the plug-in, a read-me with a link, two presets (one with a link)
// and the uninstaller.
TestPackage First(bool identity = true) {
  return Product("2.0.1",
                 {Deploy("SampleGlow.8bf", "", "", "glow 2.0.1"), Deploy("ReadMe.txt", "", "Read Me", "read me"),
                  Deploy("Old Glow.nlp", "Presets", "Old Glow", "old preset"),
                  Deploy("Glow.txt", "Presets", "", "preset"), Deploy("QXUninstall.exe", "", "", "MZ 2.0.1")},
                 identity);
}

// 2.0.2: the plug-in changed, "Old Glow.nlp" dropped, "Soft Glow.nlp" added.
TestPackage Second(bool identity = true) {
  return Product("2.0.2",
                 {Deploy("SampleGlow.8bf", "", "", "glow 2.0.2"), Deploy("ReadMe.txt", "", "Read Me", "read me"),
                  Deploy("Glow.txt", "Presets", "", "preset"), Deploy("Soft Glow.nlp", "Presets", "", "soft"),
                  Deploy("QXUninstall.exe", "", "", "MZ 2.0.2")},
                 identity);
}

class Update : public PackageTest {
public:
  // Open to the tables of cases that change the first installation.
  using PackageTest::Build;
  using PackageTest::sim;

protected:
  void SetUp() override {
    PackageTest::SetUp();
    sim.SetUpTypicalWindows();
    MakeFolder(kHost);
  }

  // One setup program: its package, its plan, and what it found at start.
  struct Setup {
    std::vector<uint8_t> image;
    CQXF_Storage storage;
    CDeploymentPlan plan;
    CInstalledCopy installed;
  };

  Setup& Start(const TestPackage& package) {
    setups.push_back(std::make_unique<Setup>());
    Setup& setup = *setups.back();
    setup.image = Build(package);
    EXPECT_TRUE(setup.storage.OpenMemory(setup.image.data(), static_cast<uint32_t>(setup.image.size())));
    EXPECT_TRUE(setup.plan.ReadDeploymentPlan(setup.storage));
    setup.installed.Find(&setup.storage);
    return setup;
  }
  // Installs as the wizard does: over what the start found, into the given folder.
  uint8_t Install(Setup& setup, const char* destination, bool addIcons = true) {
    CInstallationRun run(&setup.storage, setup.plan, progress, kOwner);
    if (setup.installed.IsFound()) run.SetEarlierInstallation(&setup.installed);
    return run.RunInstallation(destination, addIcons, "Sample Glow");
  }
  uint8_t Install(const TestPackage& package, const char* destination, bool addIcons = true) {
    return Install(Start(package), destination, addIcons);
  }

public:
  std::string At(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (path.back() != '\\') path += "\\";
    return path + name;
  }
  std::string Contents(const std::string& path) {
    std::ifstream in(sim.Drives().HostPath(path), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(const std::string& path, const std::string& contents) {
    std::FILE* f = sim.OpenFile(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
protected:
  // Every file and folder below a Windows folder, relative to it, with the
  // contents of each file.
  std::map<std::string, std::string> Tree(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    const fs::path root = sim.Drives().HostPath(folder);
    if (!fs::exists(root)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      std::string name = entry.path().lexically_relative(root).string();
      std::replace(name.begin(), name.end(), '/', '\\');
      tree[name] = entry.is_directory() ? "<folder>" : Contents(At(folder, name));
    }
    return tree;
  }
  // The entries of the list of installed programs.
  std::vector<std::string> Entries() { return sim.Registry().Subkeys(qxw::RegRoot::LocalMachine, kList); }
  std::string Entry(const std::string& key, const char* value) {
    return sim.Registry()
        .GetString(qxw::RegRoot::LocalMachine, std::string(kList) + "\\" + key, value)
        .value_or("<missing>");
  }
  std::vector<std::string> Listed(const std::string& folder) {
    std::map<std::string, std::string> conf = qxtest::ReadConf(At(folder, "Uninstall.conf").c_str());
    std::vector<std::string> files;
    for (int i = 0; conf.count("File_" + std::to_string(i)); ++i) files.push_back(conf["File_" + std::to_string(i)]);
    return files;
  }
  std::vector<std::string> Links() {
    std::vector<std::string> names;
    for (const auto& [name, contents] : Tree(std::string(kPrograms) + "\\Sample Glow")) names.push_back(name);
    return names;
  }
  // The uninstaller that the list of installed programs starts, both its processes.
  int Uninstall(const std::string& folder) {
    const std::string uninstaller = At(folder, "QXUninstall.exe");
    int first = RunUninstallerAsUser(sim, uninstaller, 1000, qxw::kIdYes);
    if (first != CUninstallApp::kRemoved) return first;
    return RunUninstallerCopy(sim, uninstaller, 1000);
  }

  qxtest::ProgressLog progress;
  std::vector<std::unique_ptr<Setup>> setups;
};

const std::map<std::string, std::string> kSecondTree = {
    {"SampleGlow.8bf", "glow 2.0.2"}, {"ReadMe.txt", "read me"},    {"Presets", "<folder>"},
    {"Presets\\Glow.txt", "preset"},  {"Presets\\Soft Glow.nlp", "soft"}, {"QXUninstall.exe", "MZ 2.0.2"},
};

std::map<std::string, std::string> With(std::map<std::string, std::string> tree,
                                        const std::map<std::string, std::string>& more) {
  for (const auto& [name, contents] : more) tree[name] = contents;
  return tree;
}

TEST_F(Update, TheNewVersionReplacesTheEarlierOneAndKeepsTheUsersFiles) {
  ASSERT_EQ(Install(First(), kDest), CInstallationRun::kComplete);
  Write(At(kDest, "My Notes.txt"), "mine");
  Write(At(kDest, "Presets\\Mine.nlp"), "my preset");

  Setup& second = Start(Second());
  ASSERT_TRUE(second.installed.IsFound());
  EXPECT_STREQ(second.installed.GetFolder().GetBuffer(), kDest);
  EXPECT_STREQ(second.installed.GetVersion().GetBuffer(), "2.0.1");
  EXPECT_EQ(second.installed.GetChange(), CInstalledCopy::Change::kUpdate);
  ASSERT_EQ(Install(second, kDest), CInstallationRun::kComplete);

  // The dropped preset is gone, the added one there, the changed plug-in new.
  std::map<std::string, std::string> tree = Tree(kDest);
  tree.erase("Uninstall.conf");
  EXPECT_EQ(tree, With(kSecondTree, {{"My Notes.txt", "mine"}, {"Presets\\Mine.nlp", "my preset"}}));
  // One entry, the new one, and a record of what is installed now.
  EXPECT_EQ(Entries(), std::vector<std::string>{"Sample Glow 2.0.2"});
  EXPECT_EQ(Entry("Sample Glow 2.0.2", "DisplayVersion"), "2.0.2");
  EXPECT_EQ(Entry("Sample Glow 2.0.2", "QXProductId"), "sample-glow");
  const std::string d = kDest;
  // The folder the first installation created is this one's to remove.
  EXPECT_EQ(Entry("Sample Glow 2.0.2", "CreatedFolders"), d + "\n");
  EXPECT_EQ(Listed(kDest), (std::vector<std::string>{d + "SampleGlow.8bf", d + "ReadMe.txt", d + "Presets\\Glow.txt",
                                                     d + "Presets\\Soft Glow.nlp", d + "QXUninstall.exe",
                                                     d + "Uninstall.conf"}));
  std::map<std::string, std::string> conf = qxtest::ReadConf(At(kDest, "Uninstall.conf").c_str());
  EXPECT_EQ(conf["Product"], "Sample Glow 2.0.2");
  EXPECT_EQ(conf["ProductId"], "sample-glow");
  // The folders the first installation made are still this one's to remove.
  EXPECT_EQ(conf["PathLog"], d + "\n" + d + "Presets\\\n");
  // The dropped preset's link went with it.
  EXPECT_EQ(Links(), std::vector<std::string>{"Read Me.lnk"});

  EXPECT_EQ(Uninstall(kDest), CUninstallApp::kRemoved);
  EXPECT_EQ(Tree(kDest), (std::map<std::string, std::string>{
                             {"My Notes.txt", "mine"}, {"Presets", "<folder>"}, {"Presets\\Mine.nlp", "my preset"}}));
  EXPECT_TRUE(Entries().empty());
  EXPECT_FALSE(sim.PathExists((std::string(kPrograms) + "\\Sample Glow").c_str()));
}

// Whether the entry's name changes with the version or not.
class Move : public Update, public ::testing::WithParamInterface<bool> {};

TEST_P(Move, AnotherFolderMovesTheProduct) {
  const bool sameName = GetParam();
  TestPackage first = First(), second = Second();
  if (sameName) first.fullProductName = second.fullProductName = "Sample Glow";
  const std::string entry = sameName ? "Sample Glow" : "Sample Glow 2.0.2";
  ASSERT_EQ(Install(first, kDest), CInstallationRun::kComplete);
  Write(At(kDest, "My Notes.txt"), "mine");

  ASSERT_EQ(Install(second, kMoved), CInstallationRun::kComplete);
  std::map<std::string, std::string> tree = Tree(kMoved);
  tree.erase("Uninstall.conf");
  EXPECT_EQ(tree, kSecondTree);
  // Of the earlier installation only the user's file is left, in its folder.
  EXPECT_EQ(Tree(kDest), (std::map<std::string, std::string>{{"My Notes.txt", "mine"}}));
  EXPECT_EQ(Entries(), std::vector<std::string>{entry});
  EXPECT_EQ(Entry(entry, "UninstallString"), "\"" + At(kMoved, "QXUninstall.exe") + "\"");
  std::optional<qxsim::ShellLinkRecord> link =
      sim.ReadShellLink((std::string(kPrograms) + "\\Sample Glow\\Read Me.lnk").c_str());
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, At(kMoved, "ReadMe.txt"));
  EXPECT_EQ(Links(), std::vector<std::string>{"Read Me.lnk"});

  EXPECT_EQ(Uninstall(kMoved), CUninstallApp::kRemoved);
  EXPECT_FALSE(sim.PathExists("C:\\Filters"));
  EXPECT_TRUE(Entries().empty());
}

TEST_P(Move, LeavesNoEmptyFolderBehind) {
  TestPackage first = First(), second = Second();
  if (GetParam()) first.fullProductName = second.fullProductName = "Sample Glow";
  ASSERT_EQ(Install(first, kDest), CInstallationRun::kComplete);
  ASSERT_EQ(Install(second, kMoved), CInstallationRun::kComplete);
  // The folder the first installation created is gone; the host's stays.
  EXPECT_FALSE(sim.PathExists("C:\\Hosts\\Plug-Ins\\Sample Glow"));
  EXPECT_TRUE(sim.PathExists(kHost));
  // The created folders now recorded are the new installation's.
  EXPECT_EQ(Entry(GetParam() ? "Sample Glow" : "Sample Glow 2.0.2", "CreatedFolders"), "C:\\Filters\\\nC:\\Filters\\Sample Glow\\\n");
}

INSTANTIATE_TEST_SUITE_P(Names, Move, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "samename" : "newname");
                         });

TEST_F(Update, TheSameVersionAgainWritesEveryFileAgain) {
  ASSERT_EQ(Install(First(), kDest), CInstallationRun::kComplete);
  const std::map<std::string, std::string> installed = Tree(kDest);
  const std::map<std::string, std::string> record = qxtest::ReadConf(At(kDest, "Uninstall.conf").c_str());
  Write(At(kDest, "SampleGlow.8bf"), "damaged");
  sim.RemoveFile(At(kDest, "Presets\\Glow.txt").c_str());

  Setup& again = Start(First());
  EXPECT_EQ(again.installed.GetChange(), CInstalledCopy::Change::kRepair);
  ASSERT_EQ(Install(again, kDest), CInstallationRun::kComplete);
  EXPECT_EQ(Tree(kDest), installed);
  EXPECT_EQ(qxtest::ReadConf(At(kDest, "Uninstall.conf").c_str()), record);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Sample Glow 2.0.1"});
}

TEST_F(Update, ReadOnlyAndHiddenFilesInTheWayAreReplaced) {
  ASSERT_EQ(Install(First(), kDest), CInstallationRun::kComplete);
  ASSERT_TRUE(sim.ChangeFileAttributes(At(kDest, "SampleGlow.8bf").c_str(), qxw::kFileAttributeReadOnly));
  ASSERT_TRUE(sim.ChangeFileAttributes(At(kDest, "ReadMe.txt").c_str(), qxw::kFileAttributeHidden));
  ASSERT_TRUE(sim.ChangeFileAttributes(At(kDest, "Presets\\Glow.txt").c_str(),
                                       qxw::kFileAttributeReadOnly | qxw::kFileAttributeHidden));
  // A plain write would be refused: this is what stood in the way.
  EXPECT_EQ(sim.OpenFile(At(kDest, "ReadMe.txt").c_str(), "wb"), nullptr);

  ASSERT_EQ(Install(Second(), kDest), CInstallationRun::kComplete);
  std::map<std::string, std::string> tree = Tree(kDest);
  tree.erase("Uninstall.conf");
  EXPECT_EQ(tree, kSecondTree);
  for (const char* name : {"SampleGlow.8bf", "ReadMe.txt", "Presets\\Glow.txt"})
    EXPECT_EQ(sim.FileAttributes(At(kDest, name).c_str()) & (qxw::kFileAttributeReadOnly | qxw::kFileAttributeHidden),
              0u)
        << name;
  EXPECT_TRUE(sim.MessageBoxes().empty());
}

// A version that the user stops, or that fails, before all its files are in
// place leaves the earlier one as it was: whole, recorded and removable.
struct StoppedCase {
  const char* name;
  std::function<void(TestPackage&)> change;
  std::function<void(qxsim::SimSystem&)> fault;
  std::vector<int> answers;
  const char* caption;
};

class StoppedUpdate : public Update, public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(StoppedUpdate, LeavesTheEarlierVersionWorking) {
  const StoppedCase& c = GetParam();
  ASSERT_EQ(Install(First(), kDest), CInstallationRun::kComplete);
  const std::map<std::string, std::string> before = Tree(kDest);
  const std::string registry = sim.Registry().Dump();
  const std::vector<std::string> links = Links();

  TestPackage package = Second();
  c.change(package);
  Setup& second = Start(package);
  c.fault(sim);
  for (int answer : c.answers) sim.QueueMessageBoxAnswer(answer);
  EXPECT_EQ(Install(second, kDest), CInstallationRun::kAborted);
  ASSERT_FALSE(sim.MessageBoxes().empty());
  EXPECT_EQ(sim.MessageBoxes().back().caption, c.caption);
  sim.Drives().SetHeldOpen(At(kDest, "ReadMe.txt"), false);
  sim.Drives().SetFreeBytes('C', uint64_t{1} << 30);

  EXPECT_EQ(Tree(kDest), before);
  EXPECT_EQ(sim.Registry().Dump(), registry);
  EXPECT_EQ(Links(), links);
  EXPECT_EQ(Uninstall(kDest), CUninstallApp::kRemoved);
  EXPECT_FALSE(sim.PathExists("C:\\Hosts\\Plug-Ins\\Sample Glow"));
  EXPECT_TRUE(Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoppedUpdate,
    ::testing::Values(
        // A damaged package: the fourth file's block is missing (the test
        // package leaves the block of an empty file out).
        StoppedCase{"missingblock", [](TestPackage& p) { p.files[3].contents = ""; }, [](qxsim::SimSystem&) {},
                    {qxw::kIdOk}, "Internal Error"},
        // The disk fills while the fourth file is written.
        StoppedCase{"diskfull", [](TestPackage&) {}, [](qxsim::SimSystem& sim) { sim.Drives().SetFreeBytes('C', 25); },
                    {qxw::kIdOk}, "Error!"},
        // Every file is written, but one earlier file is in use and the user
        // gives up: what was already put in place goes back.
        StoppedCase{"inuseabort", [](TestPackage&) {},
                    [](qxsim::SimSystem& sim) {
                      sim.Drives().SetHeldOpen("C:\\Hosts\\Plug-Ins\\Sample Glow\\ReadMe.txt", true);
                    },
                    {qxw::kIdAbort}, "Error!"}),
    [](const ::testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

TEST_F(Update, AFileInUseIsRetriedOrLeftAsItIs) {
  const std::string readMe = At(kDest, "ReadMe.txt");
  ASSERT_EQ(Install(First(), kDest), CInstallationRun::kComplete);
  Write(readMe, "read me 2.0.1");
  sim.Drives().SetHeldOpen(readMe, true);
  // Retry once the program that held it let it go.
  sim.QueueMessageBoxAnswer(qxw::kIdRetry, [&] { sim.Drives().SetHeldOpen(readMe, false); });
  ASSERT_EQ(Install(Second(), kDest), CInstallationRun::kComplete);
  ASSERT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.MessageBoxes()[0].text, "Error!\n\nFile \"" + readMe + "\" cannot be created.");
  EXPECT_EQ(sim.MessageBoxes()[0].flags, qxw::kMbAbortRetryIgnore | qxw::kMbIconWarning);
  EXPECT_EQ(Contents(readMe), "read me");

  // Ignore: the file in use stays as it is, still on record, and goes with
  // the product later.
  Write(readMe, "read me 2.0.2");
  sim.Drives().SetHeldOpen(readMe, true);
  sim.QueueMessageBoxAnswer(qxw::kIdIgnore);
  ASSERT_EQ(Install(Second(), kDest), CInstallationRun::kComplete);
  sim.Drives().SetHeldOpen(readMe, false);
  EXPECT_EQ(Contents(readMe), "read me 2.0.2");
  std::vector<std::string> listed = Listed(kDest);
  EXPECT_NE(std::find(listed.begin(), listed.end(), readMe), listed.end());
  EXPECT_EQ(Uninstall(kDest), CUninstallApp::kRemoved);
  EXPECT_FALSE(sim.PathExists("C:\\Hosts\\Plug-Ins\\Sample Glow"));
}

TEST_F(Update, APackageWithoutAnIdentityInstallsAsAFirstInstallation) {
  ASSERT_EQ(Install(First(false), kDest), CInstallationRun::kComplete);
  Setup& second = Start(Second(false));
  EXPECT_FALSE(second.installed.IsFound());
  ASSERT_EQ(Install(second, kDest), CInstallationRun::kComplete);
  // Nothing of the earlier installation is removed, and both entries stay.
  EXPECT_EQ(Contents(At(kDest, "Presets\\Old Glow.nlp")), "old preset");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Sample Glow 2.0.1", "Sample Glow 2.0.2"}));
  EXPECT_EQ(Entry("Sample Glow 2.0.2", "QXProductId"), "<missing>");
  EXPECT_EQ(qxtest::ReadConf(At(kDest, "Uninstall.conf").c_str()).count("ProductId"), 0u);
}

// Which entries count as the same product installed.
struct FindCase {
  const char* name;
  std::function<void(Update&)> change;  // applied to the first installation
  bool found;
};

class FindInstalled : public Update, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindInstalled, OnlyAnEntryOfTheSameIdentityWithItsRecord) {
  ASSERT_EQ(Install(First(), kDest), CInstallationRun::kComplete);
  GetParam().change(*this);
  Setup& second = Start(Second());
  EXPECT_EQ(second.installed.IsFound(), GetParam().found);
  // Nothing found: a first installation, which removes nothing.
  ASSERT_EQ(Install(second, kMoved), CInstallationRun::kComplete);
  EXPECT_EQ(sim.PathExists(At(kDest, "ReadMe.txt").c_str()), !GetParam().found);
}

const char kFirstKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample Glow 2.0.1";

INSTANTIATE_TEST_SUITE_P(
    Entries, FindInstalled,
    ::testing::Values(
        FindCase{"same", [](Update&) {}, true},
        FindCase{"quoted",
                 [](Update& t) {
                   ASSERT_TRUE(WriteRegistryString((std::string(kFirstKey) + "\\UninstallString").c_str(),
                                                   ("\"" + t.At(kDest, "QXUninstall.exe") + "\"").c_str()));
                 },
                 true},
        FindCase{"otheridentity",
                 [](Update&) {
                   ASSERT_TRUE(WriteRegistryString((std::string(kFirstKey) + "\\QXProductId").c_str(), "other"));
                 },
                 false},
        FindCase{"norecord", [](Update& t) { t.sim.RemoveFile(t.At(kDest, "Uninstall.conf").c_str()); }, false},
        FindCase{"damagedrecord", [](Update& t) { t.Write(t.At(kDest, "Uninstall.conf"), "QXS damaged"); }, false},
        FindCase{"recordofanother",
                 [](Update& t) {
                   TestPackage other = First();
                   other.strings.back().second = "other";
                   CQXF_Storage storage;
                   std::vector<uint8_t> image = t.Build(other);
                   ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
                   CQXF_StringArray files;
                   ASSERT_TRUE(CUninstallRecord::WriteUninstallConf(&storage, kDest, "", files, false, ""));
                 },
                 false},
        FindCase{"notanuninstaller",
                 [](Update& t) {
                   ASSERT_TRUE(WriteRegistryString((std::string(kFirstKey) + "\\UninstallString").c_str(),
                                                   t.At(kDest, "SampleGlow.8bf").c_str()));
                 },
                 false}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(InstalledCopyVersions, CompareAsDottedNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool comparable;
    int order;
  };
  const Case cases[] = {
      {"2.0.1", "2.0.2", true, -1}, {"2.0.10", "2.0.9", true, 1}, {"1.0", "1.0.0.0", true, 0},
      {"10", "9.9", true, 1},       {"2", "2.0.0.1", true, -1},  {"", "1.0", false, 0},
      {"1.0b", "1.0", false, 0},    {"1..0", "1.0", false, 0},   {"1.0.0.0.0", "1", false, 0},
      {"1.", "1", false, 0},        {"99999999999", "1", false, 0},
  };
  for (const Case& c : cases) {
    int order = 7;
    EXPECT_EQ(CInstalledCopy::CompareVersions(c.a, c.b, &order), c.comparable) << c.a << " " << c.b;
    if (c.comparable) EXPECT_EQ(order, c.order) << c.a << " " << c.b;
  }
}

}  // namespace
