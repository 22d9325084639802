#include "installer/installation_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/string_array.h"
#include "tests/foundation/failing_allocation.h"
#include "tests/installer/run_fixture.h"

namespace qxtest {
namespace {

const char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QX Sharpen 2";

TestDeployFile Deploy(std::string name, std::string folder, std::string icon,
                      std::string contents) {
  TestDeployFile file;
  file.name = std::move(name);
  file.folder = std::move(folder);
  file.icon = std::move(icon);
  file.contents = std::move(contents);
  return file;
}

TestPackage ThreeFiles() {
  TestPackage package;
  package.fullProductName = "QX Sharpen 2";
  package.files = {Deploy("Sharpen.8bf", "", "", std::string(3000, 'S')),
                   Deploy("ReadMe.txt", "", "Read Me", "read me\r\n"),
                   Deploy("Soft.txt", "Presets", "", "preset"),
                   Deploy("QXUninstall.exe", "", "", "MZ uninstaller")};
  return package;
}

std::vector<std::string> Installed(const CDeploymentPlan& plan) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < plan.GetInstalledFiles().GetCount(); ++i)
    out.push_back(plan.GetInstalledFiles().GetString(i).GetBuffer());
  return out;
}

TEST_F(RunTest, ACompleteRunWritesEveryFileItsShortcutsAndTheUninstallRecord) {
  sim.SetUpTypicalWindows();
  Load(ThreeFiles());
  const uint32_t start = sim.Clock().Now();
  ASSERT_EQ(Run("C:\\Program Files\\Sharpen", true), CInstallationRun::kComplete);
  EXPECT_TRUE(Boxes().empty());

  EXPECT_EQ(Contents("C:\\Program Files\\Sharpen\\Sharpen.8bf"), std::string(3000, 'S'));
  EXPECT_EQ(Contents("C:\\Program Files\\Sharpen\\ReadMe.txt"), "read me\r\n");
  EXPECT_EQ(Contents("C:\\Program Files\\Sharpen\\Presets\\Soft.txt"), "preset");
  EXPECT_EQ(Contents("C:\\Program Files\\Sharpen\\QXUninstall.exe"), "MZ uninstaller");
  EXPECT_EQ(run->GetDestination().GetBuffer(), std::string("C:\\Program Files\\Sharpen\\"));

  // 3029 bytes in chunks of 31: 98 chunks for the first file, one each for
  // the others; the bar climbs to 98 with the files, then 99 and 100.
  const std::vector<double>& values = progress.values;
  ASSERT_EQ(values.size(), 97u + 1 + 1 + 1 + 2);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]) << i;
  EXPECT_DOUBLE_EQ(values[0], 31 * 98.0 / 3029);
  EXPECT_DOUBLE_EQ(values[values.size() - 3], 98.0);
  EXPECT_EQ(values[values.size() - 2], 99.0);
  EXPECT_EQ(values.back(), 100.0);
  // Every chunk took its 50 ms.
  EXPECT_GE(sim.Clock().Now() - start, 100u * CInstallationRun::kChunkMs);

  const std::string link =
      "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
      "Ornimo Filters\\Read Me.lnk";
  std::optional<qxsim::ShellLinkRecord> shortcut = sim.ReadShellLink(link);
  ASSERT_TRUE(shortcut);
  EXPECT_EQ(shortcut->target, "C:\\Program Files\\Sharpen\\ReadMe.txt");
  EXPECT_EQ(shortcut->workingFolder, "C:\\Program Files\\Sharpen\\");

  EXPECT_EQ(sim.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey, "UninstallString"),
            "\"C:\\Program Files\\Sharpen\\QXUninstall.exe\"");
  std::map<std::string, std::string> conf = ReadConf("C:\\Program Files\\Sharpen\\Uninstall.conf");
  EXPECT_EQ(conf["Product"], "QX Sharpen 2");
  EXPECT_EQ(conf["PathLog"], "C:\\Program Files\\Sharpen\\\nC:\\Program Files\\Sharpen\\Presets\\\n");
  EXPECT_EQ(conf["File_0"], "C:\\Program Files\\Sharpen\\Sharpen.8bf");
  EXPECT_EQ(conf["File_2"], "C:\\Program Files\\Sharpen\\Presets\\Soft.txt");
  EXPECT_EQ(conf["File_4"], "C:\\Program Files\\Sharpen\\Uninstall.conf");
  EXPECT_EQ(conf["TotalFiles"], "5");
  EXPECT_EQ(conf["ShortcutGroup"], "Ornimo Filters");
  EXPECT_EQ(sim.Drives().OpenStreamCount(), 0);
}

TEST_F(RunTest, ATypedPathIsNormalisedByTheFolderCreation) {
  TestPackage package;
  package.files = {Deploy("a.txt", "", "", "a")};
  Load(package);
  ASSERT_EQ(Run("c:\\ my dir \\\\sub"), CInstallationRun::kComplete);
  EXPECT_EQ(Contents("C:\\my dir\\sub\\a.txt"), "a");
  std::map<std::string, std::string> conf = ReadConf("C:\\my dir\\sub\\Uninstall.conf");
  EXPECT_EQ(conf["PathLog"], "C:\\my dir\\\nC:\\my dir\\sub\\\n");
  EXPECT_EQ(conf["File_0"], "C:\\my dir\\sub\\a.txt");
  // No shortcuts without the check box: no group is recorded.
  EXPECT_EQ(conf.count("ShortcutGroup"), 0u);
}

TEST_F(RunTest, APlanWithoutFilesStillCompletes) {
  Load(TestPackage{});
  ASSERT_EQ(Run("C:\\Empty"), CInstallationRun::kComplete);
  EXPECT_EQ(progress.values, (std::vector<double>{99, 100}));
  EXPECT_EQ(ReadConf("C:\\Empty\\Uninstall.conf")["TotalFiles"], "1");
}

TEST_F(RunTest, AnEmptyFileCostsOneChunk) {
  TestPackage empty;
  empty.files = {Deploy("empty.dat", "", "", "")};
  Load(empty);
  const uint32_t start = sim.Clock().Now();
  ASSERT_EQ(Run("C:\\Empty"), CInstallationRun::kComplete);
  EXPECT_EQ(Contents("C:\\Empty\\empty.dat"), "");
  // One chunk for the empty file; with no bytes in all the bar shows 0.
  EXPECT_EQ(progress.values, (std::vector<double>{0, 99, 100}));
  EXPECT_GE(sim.Clock().Now() - start, CInstallationRun::kChunkMs);
  EXPECT_LT(sim.Clock().Now() - start, 2 * CInstallationRun::kChunkMs);
}

// A run of its own over a package image, for cases that each need a fresh
// simulated Windows.
struct ThreeFilesRun {
  ThreeFilesRun(std::vector<uint8_t> bytes, qxp::WindowHandle owner) : image(std::move(bytes)) {
    EXPECT_TRUE(package.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
    EXPECT_TRUE(plan.ReadDeploymentPlan(package));
    run = std::make_unique<CInstallationRun>(&package, plan, progress, owner);
  }
  uint8_t Run(const char* destination, bool addIcons) { return run->RunInstallation(destination, addIcons, "G"); }

  std::vector<uint8_t> image;
  CQXF_Storage package;
  CDeploymentPlan plan;
  ProgressLog progress;
  std::unique_ptr<CInstallationRun> run;
};

// Failures that give the destination page back (2) or end the run (0), with
// the box the user sees.
struct FailureCase {
  const char* name;
  const char* destination;
  void (*fault)(qxsim::SimSystem&);
  uint8_t result;
  const char* box;
};

const FailureCase kFailures[] = {
    {"missing drive", "Q:\\Plug-Ins", [](qxsim::SimSystem&) {}, CInstallationRun::kError,
     "Error!|Error!\n\nError creating folder \"Q:\\Plug-Ins\\\""},
    {"sub-folder refused", "C:\\Dest",
     [](qxsim::SimSystem& s) { s.Drives().DenyFolderCreation("C:\\Dest\\Presets\\"); },
     CInstallationRun::kError, "Error!|Error!\n\nError creating folder \"C:\\Dest\\Presets\\\""},
    {"disk full", "C:\\Dest",
     [](qxsim::SimSystem& s) {
       s.Drives().FailWritesAfter(CInstallationRun::PartPath("C:\\Dest\\Sharpen.8bf").GetBuffer(), 100);
     },
     CInstallationRun::kAborted, "Error!|Error!\n\nError writing to file \"C:\\Dest\\Sharpen.8bf\""},
};

TEST_F(RunTest, FailuresShowTheirBoxAndLeaveNoUninstallRecord) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    qxsim::SimSystem fresh;
    qxp::SetSystem(&fresh);
    c.fault(fresh);
    ThreeFilesRun caseRun(Build(ThreeFiles()), kOwner);
    EXPECT_EQ(caseRun.Run(c.destination, true), c.result);
    ASSERT_EQ(fresh.MessageBoxes().size(), 1u);
    const qxsim::MessageBoxRecord& box = fresh.MessageBoxes()[0];
    EXPECT_EQ(box.caption + "|" + box.text, c.box);
    EXPECT_EQ(box.flags, qxw::kMbIconHand);
    EXPECT_EQ(box.owner, kOwner);
    EXPECT_FALSE(fresh.PathExists("C:\\Dest\\Uninstall.conf"));
    EXPECT_FALSE(fresh.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey,
                                            "DisplayName"));
    EXPECT_EQ(fresh.Drives().OpenStreamCount(), 0);
    qxp::SetSystem(&sim);
  }
}

// A block that cannot give what the plan says: the internal error, before
// the destination folder or any file is written.
struct BlockFault {
  const char* name;
  void (*change)(TestPackage& package, std::map<std::string, std::vector<uint8_t>>& blocks);
  const char* dropBlock;
};

std::vector<uint8_t> ReadMeBlock(uint32_t stated, size_t cut = 0) {
  std::vector<uint8_t> block = PackedZeros(9, stated);
  block.resize(block.size() - cut);
  return block;
}

const BlockFault kBlockFaults[] = {
    {"missing", [](TestPackage&, std::map<std::string, std::vector<uint8_t>>&) {},
     "Product>Deploy>file_02"},
    {"declared size smaller than the block's",
     [](TestPackage& p, std::map<std::string, std::vector<uint8_t>>&) { p.files[0].size = 1000; },
     nullptr},
    {"declared size larger than the block's",
     [](TestPackage& p, std::map<std::string, std::vector<uint8_t>>&) { p.files[3].size = 15; },
     nullptr},
    {"header states more than the stream holds",
     [](TestPackage& p, std::map<std::string, std::vector<uint8_t>>& b) {
       p.files[1].size = 10;
       b["Product>Deploy>file_02"] = ReadMeBlock(10);
     },
     nullptr},
    {"header states less than the stream holds",
     [](TestPackage& p, std::map<std::string, std::vector<uint8_t>>& b) {
       p.files[1].size = 8;
       b["Product>Deploy>file_02"] = ReadMeBlock(8);
     },
     nullptr},
    {"stream cut short",
     [](TestPackage& p, std::map<std::string, std::vector<uint8_t>>& b) {
       p.files[1].size = 9;
       std::vector<uint8_t> block = ReadMeBlock(9, 3);
       qxfmt::PutU32(block.data() + qxfmt::kBlockPackedSizeOffset,
                     static_cast<uint32_t>(block.size() - qxfmt::kBlockHeaderSize));
       b["Product>Deploy>file_02"] = block;
     },
     nullptr},
    {"no packed block",
     [](TestPackage&, std::map<std::string, std::vector<uint8_t>>& b) {
       b["Product>Deploy>file_03"] = {'p', 'r', 'e', 's', 'e', 't'};
     },
     nullptr},
};

class BlockFaults : public RunTest, public testing::WithParamInterface<BlockFault> {};

TEST_P(BlockFaults, AreAnInternalErrorBeforeAnythingIsWritten) {
  TestPackage package = ThreeFiles();
  std::map<std::string, std::vector<uint8_t>> blocks;
  GetParam().change(package, blocks);
  Load(package, GetParam().dropBlock, blocks);
  EXPECT_EQ(Run("C:\\Dest"), CInstallationRun::kAborted);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Internal Error|Internal Error. Please, report to Ornimo."}));
  EXPECT_FALSE(Exists("C:\\Dest"));
  EXPECT_TRUE(progress.values.empty());
}

INSTANTIATE_TEST_SUITE_P(Packages, BlockFaults, testing::ValuesIn(kBlockFaults),
                         [](const testing::TestParamInfo<BlockFault>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(RunTest, AFileLargerThanAnyBlockOfMemoryInstalls) {
  // A fixed pattern that packs small but is no run of one byte.
  std::string big(24u << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7) ^ (i >> 12));
  TestPackage package;
  package.files = {Deploy("Big.bin", "", "", big), Deploy("Small.txt", "", "", "small")};
  Load(package);
  {
    // Neither the packed nor the unpacked file fits into one block of memory.
    AllocationSizeLimit limit(8u << 20);
    ASSERT_EQ(Run("C:\\Dest"), CInstallationRun::kComplete);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Contents("C:\\Dest\\Big.bin") == big);
  EXPECT_EQ(Contents("C:\\Dest\\Small.txt"), "small");
}

TEST_F(RunTest, AChunkIsNeverLargerThanFiveMillionBytes) {
  // 600 MB in all would make chunks of 6,000,001 bytes without the cap. The
  // disk takes exactly one chunk.
  const uint32_t kSize = 600000000;
  TestPackage package;
  package.files = {Deploy("Big.bin", "", "", "x")};
  package.files[0].size = kSize;
  Load(package, nullptr, {{"Product>Deploy>file_01", PackedZeros(kSize, kSize)}});
  sim.Drives().FailWritesAfter(CInstallationRun::PartPath("C:\\Dest\\Big.bin").GetBuffer(),
                               CInstallationRun::kMaxStepBytes);
  EXPECT_EQ(Run("C:\\Dest"), CInstallationRun::kAborted);
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Error!|Error!\n\nError writing to file \"C:\\Dest\\Big.bin\""});
  // The first chunk went to disk whole, the second met the full disk.
  ASSERT_EQ(progress.values.size(), 1u);
  EXPECT_DOUBLE_EQ(progress.values[0], 5000000.0 * 98 / kSize);
  // Nothing cut short is left, under the file's name or its part's.
  EXPECT_FALSE(Exists("C:\\Dest\\Big.bin"));
  EXPECT_FALSE(Exists(CInstallationRun::PartPath("C:\\Dest\\Big.bin").GetBuffer()));
}

TEST_F(RunTest, WithoutTheUninstallerTheRunLeavesNoEntry) {
  TestPackage package = ThreeFiles();
  package.files.pop_back();
  Load(package);
  ASSERT_EQ(Run("C:\\Dest"), CInstallationRun::kComplete);
  EXPECT_EQ(ReadConf("C:\\Dest\\Uninstall.conf")["TotalFiles"], "4");
  EXPECT_FALSE(sim.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey, "DisplayName"));
  EXPECT_FALSE(sim.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey, "UninstallString"));
}

TEST_F(RunTest, AFileThatCannotBeCreatedAsksAbortRetryIgnore) {
  const char kBlocked[] = "C:\\Dest\\ReadMe.txt";
  const std::string kBox = "Error!|Error!\n\nFile \"C:\\Dest\\ReadMe.txt\" cannot be created.";
  Load(ThreeFiles());
  sim.Drives().SetHeldOpen(kBlocked, true);

  sim.QueueMessageBoxAnswer(qxw::kIdAbort);
  EXPECT_EQ(Run("C:\\Dest", true), CInstallationRun::kAborted);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kBox});
  EXPECT_EQ(sim.MessageBoxes()[0].flags, qxw::kMbAbortRetryIgnore | qxw::kMbIconWarning);
  EXPECT_EQ(sim.MessageBoxes()[0].owner, kOwner);
  EXPECT_FALSE(Exists("C:\\Dest\\Uninstall.conf"));

  // Retry asks again while the file stays blocked; once the other program
  // lets go, the next Retry writes it and the run completes.
  sim.QueueMessageBoxAnswer(qxw::kIdRetry);
  sim.QueueMessageBoxAnswer(qxw::kIdRetry, [&] { sim.Drives().SetHeldOpen(kBlocked, false); });
  EXPECT_EQ(Run("C:\\Dest", true), CInstallationRun::kComplete);
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Contents(kBlocked), "read me\r\n");
  EXPECT_EQ(ReadConf("C:\\Dest\\Uninstall.conf")["TotalFiles"], "5");
}

TEST_F(RunTest, IgnoreLeavesTheFileOutAndGoesOn) {
  const char kBlocked[] = "C:\\Dest\\ReadMe.txt";
  Load(ThreeFiles());
  sim.Drives().SetHeldOpen(kBlocked, true);
  sim.QueueMessageBoxAnswer(qxw::kIdIgnore);
  ASSERT_EQ(Run("C:\\Dest", true), CInstallationRun::kComplete);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Contents("C:\\Dest\\Presets\\Soft.txt"), "preset");
  // Not ours, so neither listed for the uninstaller nor given its shortcut.
  EXPECT_EQ(Installed(plan), (std::vector<std::string>{"C:\\Dest\\Sharpen.8bf",
                                                       "C:\\Dest\\Presets\\Soft.txt",
                                                       "C:\\Dest\\QXUninstall.exe"}));
  EXPECT_FALSE(run->GetShortcutsMade());
  std::map<std::string, std::string> conf = ReadConf("C:\\Dest\\Uninstall.conf");
  EXPECT_EQ(conf["TotalFiles"], "4");
  EXPECT_EQ(conf.count("ShortcutGroup"), 0u);
  // The bar still counts the left-out file's bytes.
  EXPECT_DOUBLE_EQ(progress.values[progress.values.size() - 3], 98.0);
}

TEST_F(RunTest, PathsLongerThanWindowsTakesGiveThePageBack) {
  TestPackage package;
  package.files = {Deploy(std::string(60, 'n') + ".txt", "", "", "x")};
  Load(package);
  const std::string longFolder = "C:\\" + std::string(200, 'd');
  EXPECT_EQ(Run(longFolder.c_str()), CInstallationRun::kError);
  ASSERT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_NE(sim.MessageBoxes()[0].text.find("cannot be created."), std::string::npos);
  EXPECT_EQ(sim.MessageBoxes()[0].flags, qxw::kMbIconHand);

  const std::string tooLong = "C:\\" + std::string(300, 'd');
  EXPECT_EQ(Run(tooLong.c_str()), CInstallationRun::kError);
  ASSERT_EQ(sim.MessageBoxes().size(), 2u);
  EXPECT_EQ(sim.MessageBoxes()[1].text.rfind("Error!\n\nError creating folder", 0), 0u);
  EXPECT_FALSE(Exists(tooLong.substr(0, 250).c_str()));
}

// The files of ThreeFiles with their contents.
const std::vector<std::pair<std::string, std::string>> kThreeFilesOnDisk = {
    {"C:\\Dest\\Sharpen.8bf", std::string(3000, 'S')},
    {"C:\\Dest\\ReadMe.txt", "read me\r\n"},
    {"C:\\Dest\\Presets\\Soft.txt", "preset"},
    {"C:\\Dest\\QXUninstall.exe", "MZ uninstaller"},
};

TEST_F(RunTest, AFileHasItsNameOnlyOnceItIsWhole) {
  Load(ThreeFiles());
  // A run killed at any of its pauses would leave what is on disk then.
  std::vector<std::string> cut;
  sim.OnSleep([&] {
    for (const auto& [path, contents] : kThreeFilesOnDisk) {
      std::string now = Contents(path.c_str());
      if (now != "<missing>" && now != contents) cut.push_back(path + ": " + std::to_string(now.size()));
    }
  });
  ASSERT_EQ(Run("C:\\Dest"), CInstallationRun::kComplete);
  sim.OnSleep({});
  EXPECT_EQ(cut, std::vector<std::string>{});
  for (const auto& [path, contents] : kThreeFilesOnDisk) {
    EXPECT_EQ(Contents(path.c_str()), contents);
    EXPECT_FALSE(Exists(CInstallationRun::PartPath(path.c_str()).GetBuffer())) << path;
  }
  EXPECT_FALSE(Exists("C:\\Dest\\Uninstall.conf~"));
}

TEST_F(RunTest, FilesTakenAwayDuringTheRunEndItAsAborted) {
  Load(ThreeFiles());
  // While the last file is written, another program deletes the others
  // and their folder.
  sim.OnSleep([&] {
    if (!Exists(CInstallationRun::PartPath("C:\\Dest\\QXUninstall.exe").GetBuffer())) return;
    sim.RemoveFile("C:\\Dest\\Presets\\Soft.txt");
    sim.DeleteDirectory("C:\\Dest\\Presets");
    sim.RemoveFile("C:\\Dest\\Sharpen.8bf");
  });
  EXPECT_EQ(Run("C:\\Dest"), CInstallationRun::kAborted);
  sim.OnSleep({});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error!|Error!\n\nError writing to file \"C:\\Dest\\Sharpen.8bf\""});
  EXPECT_FALSE(Exists("C:\\Dest\\Uninstall.conf"));
  EXPECT_FALSE(sim.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey, "DisplayName"));
}

TEST_F(RunTest, ADiskThatFillsAtTheRecordFailsTheRunAndLeavesNoEntry) {
  Load(ThreeFiles());
  const std::string kBox = "Error!|Error!\n\nError writing to file \"C:\\Dest\\Uninstall.conf\"";
  // Room for the files and not a byte more.
  sim.Drives().SetFreeBytes('C', plan.GetTotalBytes());
  EXPECT_EQ(Run("C:\\Dest"), CInstallationRun::kAborted);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kBox});
  for (const auto& [path, contents] : kThreeFilesOnDisk) EXPECT_EQ(Contents(path.c_str()), contents);
  EXPECT_FALSE(Exists("C:\\Dest\\Uninstall.conf"));
  EXPECT_FALSE(Exists("C:\\Dest\\Uninstall.conf~"));
  EXPECT_FALSE(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine, kUninstallKey));
  EXPECT_EQ(sim.Drives().OpenStreamCount(), 0);

  // The record of an earlier run stays whole when the next one meets a full
  // disk at that moment.
  sim.Drives().SetFreeBytes('C', 1u << 30);
  ASSERT_EQ(Run("C:\\Dest"), CInstallationRun::kComplete);
  const std::map<std::string, std::string> earlier = ReadConf("C:\\Dest\\Uninstall.conf");
  ASSERT_EQ(earlier.at("TotalFiles"), "5");
  sim.Drives().SetFreeBytes('C', plan.GetTotalBytes());
  EXPECT_EQ(Run("C:\\Dest"), CInstallationRun::kAborted);
  EXPECT_EQ(Boxes().back(), kBox);
  EXPECT_EQ(ReadConf("C:\\Dest\\Uninstall.conf"), earlier);
  EXPECT_FALSE(Exists("C:\\Dest\\Uninstall.conf~"));
}

// Where the run creates its folders, and which of them it gives the
// permissions of the Program Files folder.
struct ProtectionCase {
  const char* name;
  const char* destination;
  const char* existing;  // a folder there before the run, or null
  std::vector<std::string> protectedFolders;
  bool protectedAfter;  // the installed uninstaller holds those permissions
};

const ProtectionCase kProtectionCases[] = {
    {"new folders below C:", "C:\\Hosts\\Sample", nullptr, {"C:\\Hosts"}, true},
    {"a new folder in an existing one", "c:\\hosts\\ Sample ", "C:\\Hosts", {"C:\\Hosts\\Sample"}, true},
    {"below Program Files", "C:\\Program Files\\Ornimo\\Sample", nullptr, {}, true},
    {"into an existing folder", "C:\\Hosts", "C:\\Hosts", {}, false},
    {"a drive without permissions", "D:\\Plug-Ins\\Sample", nullptr, {}, false},
};

TEST_F(RunTest, FoldersTheRunCreatesOutsideProgramFilesGetItsPermissions) {
  for (const ProtectionCase& c : kProtectionCases) {
    SCOPED_TRACE(c.name);
    qxsim::SimSystem fresh;
    fresh.SetUpTypicalWindows();
    fresh.Drives().AddDrive('D');
    fresh.SetWithoutPermissions('D', true);
    if (c.existing) ASSERT_EQ(fresh.MakeDirectory(c.existing), qxw::kErrorSuccess);
    qxp::SetSystem(&fresh);
    ThreeFilesRun caseRun(Build(ThreeFiles()), kOwner);
    EXPECT_EQ(caseRun.Run(c.destination, false), CInstallationRun::kComplete);
    EXPECT_EQ(fresh.ProtectedFolders(), c.protectedFolders);
    std::string uninstaller = std::string(caseRun.run->GetDestination().GetBuffer()) + "QXUninstall.exe";
    EXPECT_TRUE(fresh.PathExists(uninstaller.c_str())) << uninstaller;
    EXPECT_EQ(fresh.HasProtectedPermissions(uninstaller), c.protectedAfter);
    qxp::SetSystem(&sim);
  }
}

TEST_F(RunTest, TheFolderLogStopsAtItsSizeButEveryFolderIsMade) {
  // 130 sub-folders of about 230 characters each overflow the 26000 bytes.
  const std::string base = "C:\\" + std::string(220, 'b');
  TestPackage package;
  for (int i = 0; i < 130; ++i) {
    char folder[8];
    std::snprintf(folder, sizeof folder, "F%03d", i);
    package.files.push_back(Deploy("f.txt", folder, "", "x"));
  }
  Load(package);
  ASSERT_EQ(Run(base.c_str()), CInstallationRun::kComplete);
  EXPECT_TRUE(Exists((base + "\\F129\\f.txt").c_str()));
  const std::string log = run->GetFolderLog();
  EXPECT_LT(log.size(), CInstallationRun::kFolderLogSize);
  EXPECT_GT(log.size(), CInstallationRun::kFolderLogSize - 300);
  EXPECT_EQ(log.back(), '\n');
  EXPECT_EQ(log.find(base + "\\F129\\"), std::string::npos);
  EXPECT_EQ(ReadConf((base + "\\Uninstall.conf").c_str())["PathLog"], log);
}

}  // namespace
}  // namespace qxtest
