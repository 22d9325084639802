#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/uninstall/installation_fixture.h"
#include "uninstall/uninstall_app.h"

namespace {

const char kEntry[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample Filters";
const char kTempCopy[] = "C:\\Users\\User\\AppData\\Local\\Temp\\QXUninstall-1000\\QXUninstall.exe";
const char kTempFolder[] = "C:\\Users\\User\\AppData\\Local\\Temp\\QXUninstall-1000";

class Uninstall : public InstallationTest {
protected:
  bool EntryExists() { return sim.Registry().KeyExists(qxw::RegRoot::LocalMachine, kEntry); }
  std::string Group() { return Programs() + "\\" + kGroup; }
};

TEST_F(Uninstall, TheCopyInTheTemporaryFolderRemovesEverythingInstalled) {
  Install();
  ASSERT_TRUE(EntryExists());
  ASSERT_TRUE(Exists(Group() + "\\Read Me.lnk"));

  EXPECT_EQ(RunFirst(), CUninstallApp::kRemoved);
  ASSERT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.MessageBoxes()[0].text, "Do you want to remove \"Sample Filters\" from this computer?");
  EXPECT_EQ(sim.MessageBoxes()[0].flags & qxw::kMbTypeMask, qxw::kMbYesNo);
  // The first process only prepared the copy.
  EXPECT_TRUE(Exists(In("Filter.8bf")));
  ASSERT_EQ(sim.StartedProcesses().size(), 1u);
  EXPECT_EQ(sim.StartedProcesses()[0].program, kTempCopy);
  EXPECT_EQ(sim.StartedProcesses()[0].commandLine,
            std::string(kTempCopy) +
                " --from-temp 1000 \"C:\\Program Files\\Ornimo\\Sample Filters\\QXUninstall.exe\"");
  // Not in the installation folder, which it is going to remove.
  EXPECT_EQ(sim.StartedProcesses()[0].workingFolder, kTempFolder);
  EXPECT_TRUE(Exists(kTempCopy));

  EXPECT_EQ(RunCopy(), CUninstallApp::kRemoved);
  EXPECT_EQ(sim.ProcessWaits(), (std::vector<uint32_t>{kFirstProcess}));
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_FALSE(Exists(kConf));
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists("C:\\Program Files\\Ornimo"));
  EXPECT_TRUE(Exists("C:\\Program Files"));
  EXPECT_FALSE(Exists(Group()));
  EXPECT_FALSE(EntryExists());
  EXPECT_TRUE(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine,
                                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  // The running copy cannot delete itself: Windows does it at the restart.
  EXPECT_EQ(sim.RestartDeletes(), (std::vector<std::string>{kTempCopy, kTempFolder}));
  ASSERT_EQ(sim.MessageBoxes().size(), 2u);
  EXPECT_EQ(LastBoxText(), "\"Sample Filters\" was removed from this computer.");
  EXPECT_EQ(sim.MessageBoxes().back().caption, "Uninstall Sample Filters");
  EXPECT_TRUE(sim.ScriptErrors().empty());
}

TEST_F(Uninstall, AnswerNoChangesNothing) {
  Install();
  std::string before = Snapshot();
  EXPECT_EQ(RunFirst(qxw::kIdNo), CUninstallApp::kNothingDone);
  EXPECT_TRUE(sim.StartedProcesses().empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Uninstall, PathsOutsideTheFolderAreSkippedAndReported) {
  WriteFile("C:\\boot.ini");
  const std::vector<std::string> outside = {
      "C:\\boot.ini",
      "C:\\Program Files\\Ornimo\\Sample Filters\\..\\..\\..\\boot.ini",
      "C:\\Program Files\\Ornimo\\Sample Filters Extra\\x.dll",
      "c:/boot.ini",
      "\\\\server\\share\\x.dll",
      "boot.ini",
      "C:\\Program Files\\Ornimo\\Sample Filters\\. .\\..\\x.dll",
      "C:\\Program Files\\Ornimo\\Sample Filters\\Filter.8bf:stream",
  };
  sim.MakeDirectory("C:\\Windows");
  sim.MakeDirectory("C:\\Windows\\Empty");
  Install(outside, "C:\\Windows\\Empty\\\nC:\\\n");
  sim.MakeDirectory("C:\\Program Files\\Ornimo\\Sample Filters Extra");
  WriteFile("C:\\Program Files\\Ornimo\\Sample Filters Extra\\x.dll");

  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  EXPECT_TRUE(Exists("C:\\boot.ini"));
  EXPECT_TRUE(Exists("C:\\Program Files\\Ornimo\\Sample Filters Extra\\x.dll"));
  EXPECT_TRUE(Exists("C:\\Windows\\Empty"));
  // What lay inside went as usual.
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(EntryExists());

  std::string text = LastBoxText();
  EXPECT_NE(text.find("could not be removed completely"), std::string::npos) << text;
  for (const std::string& path : outside) {
    EXPECT_NE(text.find(path + ": outside the installation folder, not removed"), std::string::npos) << path;
  }
  EXPECT_NE(text.find("C:\\Windows\\Empty: not a folder of this installation"), std::string::npos) << text;
}

TEST_F(Uninstall, FilesTheUserAddedStayWithTheirFolders) {
  Install();
  WriteFile(In("My Notes.txt"), "mine");
  WriteFile(In("Data\\mine.dat"), "mine");
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kRemoved);
  EXPECT_TRUE(Exists(In("My Notes.txt")));
  EXPECT_TRUE(Exists(In("Data\\mine.dat")));
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_FALSE(Exists(kConf));
  EXPECT_FALSE(EntryExists());
  std::string text = LastBoxText();
  EXPECT_NE(text.find("was removed"), std::string::npos) << text;
  EXPECT_NE(text.find("kept because they are not empty:\n" + In("Data") + "\n" + kFolder + "\n" +
                      "C:\\Program Files\\Ornimo"),
            std::string::npos)
      << text;
}

TEST_F(Uninstall, AFileInUseIsReportedAndTheRecordStaysForAnotherRun) {
  Install();
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  sim.Drives().SetHeldOpen(In("Filter.8bf"), true);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  std::string text = LastBoxText();
  EXPECT_NE(text.find(In("Filter.8bf") + ": in use or access denied"), std::string::npos) << text;
  EXPECT_NE(text.find("run the uninstaller again"), std::string::npos) << text;
  EXPECT_FALSE(Exists(In("Read Me.txt")));
  EXPECT_TRUE(Exists(In("Filter.8bf")));
  EXPECT_TRUE(Exists(kUninstaller));
  EXPECT_TRUE(Exists(kConf));
  EXPECT_TRUE(EntryExists());

  // Once the file is free, the next run finishes.
  sim.Drives().SetHeldOpen(In("Filter.8bf"), false);
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kRemoved);
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(EntryExists());
}

TEST_F(Uninstall, TheUninstallerWhoseProcessIsSlowToLetGoIsRetried) {
  Install();
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  sim.Drives().SetHeldOpen(kUninstaller, true);
  // The first process's file is let go a moment after the copy began.
  uint64_t sleeps = sim.SleepCount();
  sim.OnSleep([&] {
    if (sim.SleepCount() - sleeps == 5) sim.Drives().SetHeldOpen(kUninstaller, false);
  });
  EXPECT_EQ(RunCopy(), CUninstallApp::kRemoved);
  EXPECT_EQ(sim.SleepCount() - sleeps, 5u);
  EXPECT_FALSE(Exists(kUninstaller));
  EXPECT_FALSE(Exists(kFolder));
}

struct Damage {
  const char* what;
  void (*damage)(InstallationTest& t);
  const char* message;
};

void Rewrite(InstallationTest& t, std::string bytes) { t.WriteFile(InstallationTest::kConf, bytes); }

std::string ConfBytes() {
  std::vector<uint8_t> bytes = ReadWholeFile(InstallationTest::kConf);
  return std::string(bytes.begin(), bytes.end());
}

void EditConf(void (*edit)(CQXF_Storage&)) {
  CQXF_Storage conf;
  ASSERT_TRUE(conf.OpenFile(InstallationTest::kConf, CQXF_Storage::kUpdate));
  edit(conf);
  ASSERT_TRUE(conf.Close());
}

const Damage kDamages[] = {
    {"missing", [](InstallationTest& t) { t.sim.RemoveFile(InstallationTest::kConf); },
     "was not found beside the uninstaller"},
    {"flipped byte",
     [](InstallationTest& t) {
       std::string bytes = ConfBytes();
       bytes[bytes.size() / 2] ^= 0x20;
       Rewrite(t, bytes);
     },
     "is damaged"},
    {"cut short", [](InstallationTest& t) { Rewrite(t, ConfBytes().substr(0, 60)); }, "is damaged"},
    {"empty", [](InstallationTest& t) { Rewrite(t, ""); }, "is damaged"},
    {"not a container", [](InstallationTest& t) { Rewrite(t, std::string(100, 'Q')); }, "is damaged"},
    {"no file count",
     [](InstallationTest&) { EditConf([](CQXF_Storage& c) { ASSERT_TRUE(c.Delete("TotalFiles")); }); },
     "is damaged"},
    {"more files counted than listed",
     [](InstallationTest&) { EditConf([](CQXF_Storage& c) { ASSERT_TRUE(c.SetDWord("TotalFiles", 9)); }); },
     "is damaged"},
    {"no product", [](InstallationTest&) { EditConf([](CQXF_Storage& c) { ASSERT_TRUE(c.Delete("Product")); }); },
     "is damaged"},
    {"a folder in its place",
     [](InstallationTest& t) {
       t.sim.RemoveFile(InstallationTest::kConf);
       t.sim.MakeDirectory(InstallationTest::kConf);
     },
     "is damaged"},
};

class DamagedRecord : public InstallationTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRecord, ChangesNothing) {
  Install();
  GetParam().damage(*this);
  std::string before = Snapshot();
  EXPECT_EQ(RunFirst(), CUninstallApp::kNothingDone);
  ASSERT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_NE(LastBoxText().find(GetParam().message), std::string::npos) << LastBoxText();
  EXPECT_NE(LastBoxText().find("Nothing was changed."), std::string::npos);
  EXPECT_TRUE(sim.StartedProcesses().empty());
  EXPECT_EQ(Snapshot(), before);
}

std::string CaseName(const char* what);

INSTANTIATE_TEST_SUITE_P(Uninstall, DamagedRecord, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return CaseName(info.param.what); });

TEST_F(Uninstall, ARecordDamagedBeforeTheCopyRunsChangesNothingEither) {
  Install();
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  WriteFile(kConf, "no longer a record");
  EXPECT_EQ(RunCopy(), CUninstallApp::kNothingDone);
  EXPECT_NE(LastBoxText().find("is damaged"), std::string::npos);
  for (const std::string& file : productFiles) EXPECT_TRUE(Exists(file)) << file;
  EXPECT_TRUE(EntryExists());
  EXPECT_TRUE(Exists(Group() + "\\Read Me.lnk"));
  EXPECT_EQ(sim.RestartDeletes(), (std::vector<std::string>{kTempCopy, kTempFolder}));
}

TEST_F(Uninstall, TheCopyDeletesNothingWhileTheFirstProcessRuns) {
  Install();
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  sim.SetProcessRunning(kFirstProcess, true);
  std::string before = Snapshot();
  uint32_t start = sim.Milliseconds();
  EXPECT_EQ(RunCopy(), CUninstallApp::kNothingDone);
  EXPECT_EQ(sim.Milliseconds() - start, CUninstallApp::kWaitForFirstMs);
  EXPECT_NE(LastBoxText().find("did not end"), std::string::npos) << LastBoxText();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Uninstall, WithoutACopyNothingIsDone) {
  Install();
  std::string before = Snapshot();
  sim.FailProcessStarts(true);
  EXPECT_EQ(RunFirst(), CUninstallApp::kNothingDone);
  EXPECT_NE(LastBoxText().find("could not start its copy"), std::string::npos);
  // The copy prepared for it is gone again.
  EXPECT_EQ(Snapshot(), before);

  sim.FailProcessStarts(false);
  sim.SetTempFolder("");
  EXPECT_EQ(RunFirst(), CUninstallApp::kNothingDone);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Uninstall, TheCopysFolderIsNewEvenWhenItsNameIsTaken) {
  Install();
  sim.MakeDirectory(kTempFolder);
  WriteFile(kTempCopy, "planted");
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  ASSERT_EQ(sim.StartedProcesses().size(), 1u);
  EXPECT_EQ(sim.StartedProcesses()[0].program,
            "C:\\Users\\User\\AppData\\Local\\Temp\\QXUninstall-1000-1\\QXUninstall.exe");
  std::vector<uint8_t> planted = ReadWholeFile(kTempCopy);
  EXPECT_EQ(std::string(planted.begin(), planted.end()), "planted");
}

TEST_F(Uninstall, ABadCopyCommandLineDoesNothing) {
  Install();
  std::string before = Snapshot();
  const std::vector<std::vector<std::string>> lines = {
      {"--from-temp"},
      {"--from-temp", "1000"},
      {"--from-temp", "x1", kUninstaller},
      {"--from-temp", "-1", kUninstaller},
      {"--from-temp", "99999999999", kUninstaller},
      {"--from-temp", "1000", ""},
      {"--from-temp", "1000", kUninstaller, "extra"},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.size() > 1 ? line[1] : "");
    sim.QueueMessageBoxAnswer(qxw::kIdOk);
    EXPECT_EQ(CUninstallApp().Run(line), CUninstallApp::kNothingDone);
    EXPECT_NE(LastBoxText().find("invalid command line"), std::string::npos);
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Uninstall, AnEntryTakenOverByAnotherInstallationStays) {
  Install();
  LoadRegistry(R"([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Sample Filters]
"UninstallString"="D:\Elsewhere\QXUninstall.exe"
)");
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  EXPECT_TRUE(EntryExists());
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_FALSE(Exists(In("Data")));
  // Without an entry of its own nothing vouches for the folders the record
  // says the installation made on its way: they stay, empty.
  EXPECT_TRUE(Exists(kFolder));
  EXPECT_NE(LastBoxText().find("belongs to another installation"), std::string::npos) << LastBoxText();
  EXPECT_NE(LastBoxText().find(std::string(kFolder) + ": not created by this installation"), std::string::npos)
      << LastBoxText();
}

// What the entry's command is decides whether the entry is this
// installation's: only one that starts this very uninstaller is removed.
struct EntryCase {
  const char* what;
  const char* values;  // the entry's values in the registry fixture's form
  bool removed;
};

const EntryCase kEntryCases[] = {
    {"quoted", R"("UninstallString"=""C:\Program Files\Ornimo\Sample Filters\QXUninstall.exe"")", true},
    {"unquoted as written before", R"("UninstallString"="C:\Program Files\Ornimo\Sample Filters\QXUninstall.exe")",
     true},
    {"other case and slashes", R"("UninstallString"=""c:/program files/ornimo/sample filters/qxuninstall.exe"")",
     true},
    {"expandable naming this one", R"("UninstallString"=expand:""C:\Program Files\Ornimo\Sample Filters\QXUninstall.exe"")",
     true},
    {"expandable of another product", R"("UninstallString"=expand:"MsiExec.exe /X{8A1C3B7E-0000-4000-8000-00AA00BB00CC}")",
     false},
    {"expandable with a variable", R"("UninstallString"=expand:"%ProgramFiles%\Ornimo\Sample Filters\QXUninstall.exe")",
     false},
    {"no command", R"("DisplayName"="Sample Filters")", false},
    {"a number for a command", R"("UninstallString"=dword:00000001)", false},
    {"another uninstaller", R"("UninstallString"=""D:\Elsewhere\QXUninstall.exe"")", false},
    {"an unclosed quote", R"("UninstallString"=""C:\Program Files\Ornimo\Sample Filters\QXUninstall.exe")", false},
};

class EntryOwnership : public InstallationTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryOwnership, OnlyAnEntryThatStartsThisUninstallerIsRemoved) {
  Install();
  ASSERT_TRUE(sim.Registry().DeleteKey(qxw::RegRoot::LocalMachine, kEntry));
  LoadRegistry((std::string("[HKEY_LOCAL_MACHINE\\") + kEntry + "]\n" + GetParam().values + "\n").c_str());
  ASSERT_TRUE(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine, kEntry));
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  RunCopy();
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_EQ(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine, kEntry), !GetParam().removed);
  EXPECT_EQ(LastBoxText().find("belongs to another installation") != std::string::npos, !GetParam().removed)
      << LastBoxText();
}

std::string CaseName(const char* what) {
  std::string name;
  for (const char* c = what; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Uninstall, EntryOwnership, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return CaseName(info.param.what); });

TEST_F(Uninstall, FoldersOnTheWayThatTheInstallationDidNotCreateStay) {
  // A record that claims the Program Files folder (and a folder elsewhere
  // that happens to be empty) as its own.
  sim.MakeDirectory("C:\\Hosts");
  Install({}, "C:\\Program Files\\\nC:\\Hosts\\\n");
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  // What the installation made went, up to the folder it created first.
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists("C:\\Program Files\\Ornimo"));
  EXPECT_TRUE(Exists("C:\\Program Files"));
  EXPECT_TRUE(Exists("C:\\Hosts"));
  EXPECT_NE(LastBoxText().find("C:\\Program Files: not created by this installation, not removed"),
            std::string::npos)
      << LastBoxText();
}

TEST_F(Uninstall, AnEntryThatVouchesForNoFolderKeepsTheFoldersOnTheWay) {
  // An installation into folders that were there already: its record may
  // still claim them.
  Install();
  sim.Registry().SetValue(qxw::RegRoot::LocalMachine, kEntry, "CreatedFolders", qxsim::SimRegValue{qxw::kRegSz, {0}});
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  // Below the installation folder the record is believed.
  EXPECT_FALSE(Exists(In("Data")));
  EXPECT_TRUE(Exists(kFolder));
  EXPECT_TRUE(Exists("C:\\Program Files\\Ornimo"));
  EXPECT_FALSE(EntryExists());
}

// A junction or symbolic link below the installation folder leads out of
// it: nothing is removed through it, and the link itself goes only as a
// link.
class LinkedInstallation : public Uninstall {
protected:
  void SetUp() override {
    Uninstall::SetUp();
    sim.MakeDirectory("C:\\Other");
    sim.MakeDirectory("C:\\Other\\Sub");
    WriteFile("C:\\Other\\victim.txt", "victim");
  }
  std::string Victim() {
    std::vector<uint8_t> bytes = ReadWholeFile("C:\\Other\\victim.txt");
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(LinkedInstallation, NothingIsRemovedThroughALinkBelowTheFolder) {
  Install({In("Linked\\victim.txt"), In("Data\\Linked\\victim.txt")},
          In("Linked\\Sub\\") + "\n");
  ASSERT_TRUE(sim.Drives().MakeDirectoryLink(In("Linked"), "C:\\Other"));
  ASSERT_TRUE(sim.Drives().MakeDirectoryLink(In("Data\\Linked"), "C:\\Other"));
  ASSERT_EQ(sim.FileAttributes(In("Linked").c_str()),
            qxw::kFileAttributeDirectory | qxw::kFileAttributeReparsePoint);
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  EXPECT_EQ(Victim(), "victim");
  EXPECT_TRUE(Exists("C:\\Other\\Sub"));
  // Unlisted, the links stay, and so do the folders that hold them.
  EXPECT_TRUE(Exists(In("Linked\\victim.txt")));
  EXPECT_TRUE(Exists(In("Data\\Linked")));
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  std::string text = LastBoxText();
  for (const std::string& path : {In("Linked\\victim.txt"), In("Data\\Linked\\victim.txt"), In("Linked\\Sub")}) {
    EXPECT_NE(text.find(path + ": reached through a link that leads out of the installation folder"),
              std::string::npos)
        << path << "\n" << text;
  }
  EXPECT_NE(text.find("kept because they are not empty:\n" + In("Data")), std::string::npos) << text;
}

TEST_F(LinkedInstallation, ALinkInPlaceOfAnInstalledFolderGoesAsALink) {
  // Data, made by the installation, replaced by a link to a folder with
  // files of its own; its listed file is then reached through the link.
  Install();
  sim.RemoveFile(In("Data\\Presets.dat").c_str());
  ASSERT_TRUE(sim.DeleteDirectory(In("Data").c_str()));
  ASSERT_TRUE(sim.Drives().MakeDirectoryLink(In("Data"), "C:\\Other"));
  WriteFile("C:\\Other\\Presets.dat", "someone else's");
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  EXPECT_FALSE(Exists(In("Data")));
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_EQ(Victim(), "victim");
  std::vector<uint8_t> presets = ReadWholeFile("C:\\Other\\Presets.dat");
  EXPECT_EQ(std::string(presets.begin(), presets.end()), "someone else's");
}

TEST_F(LinkedInstallation, AListedPathThatIsALinkGoesAsALink) {
  Install({In("Tools")});
  ASSERT_TRUE(sim.Drives().MakeDirectoryLink(In("Tools"), "C:\\Other"));
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kRemoved);
  EXPECT_FALSE(Exists(In("Tools")));
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_EQ(Victim(), "victim");
}

TEST_F(LinkedInstallation, AShortcutGroupThatIsALinkIsNotListed) {
  Install();
  std::string group = Group();
  for (const char* link : {"\\Read Me.lnk", "\\Filter.lnk"}) sim.RemoveFile((group + link).c_str());
  ASSERT_TRUE(sim.DeleteDirectory(group.c_str()));
  ASSERT_TRUE(sim.WriteShellLink("C:\\Other\\Filter.lnk", In("Filter.8bf").c_str(), "C:\\"));
  ASSERT_TRUE(sim.Drives().MakeDirectoryLink(group, "C:\\Other"));
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  EXPECT_TRUE(Exists("C:\\Other\\Filter.lnk"));
  EXPECT_NE(LastBoxText().find(group + ": reached through a link"), std::string::npos) << LastBoxText();
}

TEST_F(Uninstall, ARefusedEntryDeletionIsReported) {
  Install();
  sim.Registry().DenyWrites(qxw::RegRoot::LocalMachine, kEntry);
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  EXPECT_TRUE(EntryExists());
  EXPECT_NE(LastBoxText().find("could not be removed"), std::string::npos) << LastBoxText();
}

TEST_F(Uninstall, OnlyTheProductsLinksLeaveTheGroup) {
  Install();
  WriteFile("C:\\Other.exe");
  ASSERT_TRUE(sim.WriteShellLink((Group() + "\\Other.lnk").c_str(), "C:\\Other.exe", "C:\\"));
  WriteFile(Group() + "\\notes.txt");
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kRemoved);
  EXPECT_FALSE(Exists(Group() + "\\Read Me.lnk"));
  EXPECT_FALSE(Exists(Group() + "\\Filter.lnk"));
  EXPECT_TRUE(Exists(Group() + "\\Other.lnk"));
  EXPECT_TRUE(Exists(Group() + "\\notes.txt"));
}

TEST_F(Uninstall, AGroupThatClimbsOutOfTheProgramsFolderIsNotTouched) {
  // A group one level up: its "links" are the Start menu's own.
  std::string startMenu = Programs().substr(0, Programs().find_last_of('\\'));
  Install({}, "", "..");
  ASSERT_TRUE(sim.WriteShellLink((startMenu + "\\Filter.lnk").c_str(), In("Filter.8bf").c_str(), "C:\\"));
  ASSERT_EQ(RunFirst(), CUninstallApp::kRemoved);
  EXPECT_EQ(RunCopy(), CUninstallApp::kSomethingLeft);
  EXPECT_TRUE(Exists(startMenu + "\\Filter.lnk"));
  EXPECT_NE(LastBoxText().find("..: the Start-menu group is not below the Programs folder"), std::string::npos)
      << LastBoxText();
}

}  // namespace
