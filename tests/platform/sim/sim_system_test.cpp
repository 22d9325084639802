#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_system.h"

namespace {

qxp::WindowHandle Owner() { return reinterpret_cast<qxp::WindowHandle>(0x1234); }

TEST(SimMessageBox, AnswersFromTheScriptAndRecordsEachBox) {
  qxsim::SimSystem sim;
  sim.QueueMessageBoxAnswer(qxw::kIdRetry);
  sim.QueueMessageBoxAnswer(qxw::kIdAbort);
  const uint32_t flags = qxw::kMbAbortRetryIgnore | qxw::kMbIconWarning;
  EXPECT_EQ(sim.ShowMessageBox(Owner(), "Error!\n\nFile \"C:\\x\" cannot be created.", "Error!", flags),
            qxw::kIdRetry);
  EXPECT_EQ(sim.ShowMessageBox(Owner(), "again", "Error!", flags), qxw::kIdAbort);
  ASSERT_EQ(sim.MessageBoxes().size(), 2u);
  const qxsim::MessageBoxRecord& first = sim.MessageBoxes()[0];
  EXPECT_EQ(first.owner, Owner());
  EXPECT_EQ(first.text, "Error!\n\nFile \"C:\\x\" cannot be created.");
  EXPECT_EQ(first.caption, "Error!");
  EXPECT_EQ(first.flags, 0x32u);
  EXPECT_EQ(first.answer, qxw::kIdRetry);
  EXPECT_TRUE(sim.ScriptErrors().empty());
}

TEST(SimMessageBox, TheUserCanActWhileTheBoxIsUp) {
  qxsim::SimSystem sim;
  sim.Drives().SetHeldOpen("C:\\busy.dll", true);
  sim.QueueMessageBoxAnswer(qxw::kIdRetry, [&] { sim.Drives().SetHeldOpen("C:\\busy.dll", false); });
  EXPECT_EQ(sim.OpenFile("C:\\busy.dll", "wb"), nullptr);
  ASSERT_EQ(sim.ShowMessageBox(nullptr, "busy", "Error!", qxw::kMbRetryCancel), qxw::kIdRetry);
  std::FILE* f = sim.OpenFile("C:\\busy.dll", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

TEST(SimMessageBox, UnscriptedOrImpossibleAnswersGiveTheDefaultButtonAndAnError) {
  struct Case {
    uint32_t flags;
    int scripted;  // 0: none
    int answer;
  };
  const Case cases[] = {
      {qxw::kMbOk | qxw::kMbIconHand, 0, qxw::kIdOk},
      {qxw::kMbYesNoCancel | qxw::kMbDefButton2, 0, qxw::kIdNo},
      {qxw::kMbYesNo | qxw::kMbDefButton4, 0, qxw::kIdYes},
      {qxw::kMbOk, qxw::kIdRetry, qxw::kIdOk},
      {qxw::kMbAbortRetryIgnore | qxw::kMbDefButton3, qxw::kIdYes, qxw::kIdIgnore},
      {0xE, qxw::kIdOk, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    qxsim::SimSystem sim;
    if (c.scripted) sim.QueueMessageBoxAnswer(c.scripted);
    EXPECT_EQ(sim.ShowMessageBox(nullptr, "text", "Caption", c.flags), c.answer);
    EXPECT_EQ(sim.ScriptErrors().size(), 1u);
    ASSERT_EQ(sim.MessageBoxes().size(), 1u);
    EXPECT_EQ(sim.MessageBoxes()[0].answer, c.answer);
  }
}

TEST(SimMessageBox, ABoxWithoutCaptionIsTitledError) {
  qxsim::SimSystem sim;
  sim.QueueMessageBoxAnswer(qxw::kIdOk);
  sim.ShowMessageBox(nullptr, nullptr, nullptr, qxw::kMbOk);
  EXPECT_EQ(sim.MessageBoxes()[0].caption, "Error");
  EXPECT_EQ(sim.MessageBoxes()[0].text, "");
}

// The portable side of the folder browser as the installer builds it:
// preselect a folder, show the selected path as the status text.
class PreselectingClient : public qxp::IFolderDialogClient {
public:
  explicit PreselectingClient(std::string initial) : m_initial(std::move(initial)) {}
  void OnInitialized(qxp::IFolderDialog& dialog) override {
    window = dialog.Window();
    dialog.SetSelection(m_initial.c_str());
    dialog.SetStatusText(m_initial.c_str());
  }
  void OnSelChanged(qxp::IFolderDialog& dialog, const char* path) override {
    changes.push_back(path);
    dialog.SetStatusText(path);
  }
  qxp::WindowHandle window = nullptr;
  std::vector<std::string> changes;

private:
  std::string m_initial;
};

class SimFolderDialog : public ::testing::Test {
protected:
  void SetUp() override {
    sim.Drives().AddDrive('D');
    ASSERT_EQ(sim.MakeDirectory("D:\\Tools"), qxw::kErrorSuccess);
    ASSERT_EQ(sim.MakeDirectory("D:\\Tools\\Foo"), qxw::kErrorSuccess);
  }
  bool Browse(qxp::IFolderDialogClient* client, std::string* path) {
    qxp::FolderDialogRequest request;
    request.owner = Owner();
    request.title = "Please, choose destination folder...";
    request.flags = qxw::kBifReturnOnlyFsDirs | qxw::kBifDontGoBelowDomain | qxw::kBifStatusText;
    request.client = client;
    return sim.BrowseForFolder(request, path);
  }
  qxsim::SimSystem sim;
};

TEST_F(SimFolderDialog, PreselectsAnExistingFolderAndReturnsTheClickedOne) {
  sim.QueueFolderDialog({{"d:\\tools"}, false});
  PreselectingClient client("d:\\tools\\foo\\");
  std::string path;
  ASSERT_TRUE(Browse(&client, &path));
  EXPECT_EQ(path, "D:\\Tools");
  EXPECT_EQ(client.changes, (std::vector<std::string>{"D:\\Tools\\Foo", "D:\\Tools"}));
  ASSERT_EQ(sim.FolderDialogs().size(), 1u);
  const qxsim::FolderDialogRecord& record = sim.FolderDialogs()[0];
  EXPECT_EQ(record.owner, Owner());
  EXPECT_EQ(record.title, "Please, choose destination folder...");
  EXPECT_EQ(record.flags, 7u);
  EXPECT_EQ(record.statusTexts,
            (std::vector<std::string>{"D:\\Tools\\Foo", "d:\\tools\\foo\\", "D:\\Tools"}));
  EXPECT_NE(client.window, nullptr);
  EXPECT_TRUE(sim.ScriptErrors().empty());
}

TEST_F(SimFolderDialog, AMissingInitialFolderLeavesNoSelection) {
  sim.QueueFolderDialog({{}, false});
  PreselectingClient client("C:\\No Such Folder\\");
  std::string path = "unchanged";
  EXPECT_FALSE(Browse(&client, &path));
  EXPECT_EQ(path, "unchanged");
  EXPECT_TRUE(client.changes.empty());
  EXPECT_EQ(sim.FolderDialogs()[0].statusTexts, (std::vector<std::string>{"C:\\No Such Folder\\"}));
}

TEST_F(SimFolderDialog, CancelAndPathlessItemsChooseNothing) {
  sim.QueueFolderDialog({{"D:\\Tools"}, true});
  sim.QueueFolderDialog({{"D:\\Tools", ""}, false});
  PreselectingClient client("");
  std::string path;
  EXPECT_FALSE(Browse(&client, &path));
  EXPECT_FALSE(Browse(&client, &path));
  EXPECT_EQ(client.changes.back(), "");
  EXPECT_FALSE(sim.FolderDialogs()[1].chosen);
  EXPECT_TRUE(sim.ScriptErrors().empty());
}

TEST_F(SimFolderDialog, ScriptMistakesAreReported) {
  std::string path;
  EXPECT_FALSE(Browse(nullptr, &path));
  sim.QueueFolderDialog({{"D:\\Missing"}, false});
  EXPECT_FALSE(Browse(nullptr, &path));
  EXPECT_EQ(sim.ScriptErrors().size(), 2u);
}

TEST(SimShellLink, LinksAreFilesThatRecordTargetAndFolder) {
  qxsim::SimSystem sim;
  std::string programs;
  ASSERT_TRUE(sim.GetProgramsFolder(&programs));
  ASSERT_EQ(sim.MakeDirectory((programs + "\\Product").c_str()), qxw::kErrorSuccess);
  std::string link = programs + "\\Product\\Read Me.lnk";
  ASSERT_TRUE(sim.WriteShellLink(link.c_str(), "C:\\Prod\\ReadMe.txt", "C:\\Prod\\"));
  auto read = sim.ReadShellLink(link);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->target, "C:\\Prod\\ReadMe.txt");
  EXPECT_EQ(read->workingFolder, "C:\\Prod\\");

  EXPECT_FALSE(sim.ReadShellLink(programs + "\\Product\\Missing.lnk").has_value());
  std::string longLink = programs + "\\" + std::string(259 - programs.size(), 'x');
  EXPECT_FALSE(sim.WriteShellLink(longLink.c_str(), "C:\\a", "C:\\"));
  sim.Drives().SetReadOnly('C', true);
  EXPECT_FALSE(sim.WriteShellLink(link.c_str(), "C:\\Prod\\Other.txt", "C:\\Prod\\"));
  EXPECT_EQ(sim.ReadShellLink(link)->target, "C:\\Prod\\ReadMe.txt");
}

TEST(SimShellLink, TheProgramsFolderCanMoveOrBeMissing) {
  qxsim::SimSystem sim;
  sim.Drives().AddDrive('D');
  sim.SetProgramsFolder("D:\\Start\\Programs");
  std::string programs;
  ASSERT_TRUE(sim.GetProgramsFolder(&programs));
  EXPECT_EQ(programs, "D:\\Start\\Programs");
  EXPECT_TRUE(sim.PathExists("D:\\Start\\Programs"));
  sim.SetProgramsFolder("");
  EXPECT_FALSE(sim.GetProgramsFolder(&programs));
}

TEST(SimClipboard, ABusyClipboardRefusesEveryCall) {
  qxsim::SimSystem sim;
  ASSERT_TRUE(sim.SetClipboardText("before"));
  sim.SetClipboardBusy(true);
  std::string text;
  EXPECT_FALSE(sim.SetClipboardText("after"));
  EXPECT_FALSE(sim.GetClipboardText(&text));
  EXPECT_TRUE(sim.IsClipboardTextAvailable());
  sim.SetClipboardBusy(false);
  ASSERT_TRUE(sim.GetClipboardText(&text));
  EXPECT_EQ(text, "before");
}

TEST(SimClipboard, StartsWithoutText) {
  qxsim::SimSystem sim;
  std::string text;
  EXPECT_FALSE(sim.IsClipboardTextAvailable());
  EXPECT_FALSE(sim.GetClipboardText(&text));
}

TEST(SimClock, SleepAdvancesTheVirtualClockAndCanShareIt) {
  qxsim::VirtualClock clock;
  clock.Advance(1000);
  qxsim::SimSystem sim(clock);
  EXPECT_EQ(sim.Milliseconds(), 1000u);
  sim.Sleep(1);
  sim.Sleep(49);
  EXPECT_EQ(clock.Now(), 1050u);
  EXPECT_EQ(&sim.Clock(), &clock);
  EXPECT_EQ(sim.SleepCount(), 2u);
  clock.Advance(5);
  EXPECT_EQ(sim.Milliseconds(), 1055u);

  qxsim::SimSystem own;
  own.Sleep(7);
  EXPECT_EQ(own.Milliseconds(), 7u);
  EXPECT_EQ(clock.Now(), 1055u);
}

TEST(SimSystemMisc, BeepsAndInputTimesAreRecordedAndSettable) {
  qxsim::SimSystem sim;
  sim.Beep(qxw::kBeepSimple);
  EXPECT_EQ(sim.Beeps(), (std::vector<uint32_t>{0xFFFFFFFF}));
  sim.SetDoubleClickTime(300);
  sim.SetCaretBlinkTime(250);
  EXPECT_EQ(sim.DoubleClickTime(), 300u);
  EXPECT_EQ(sim.CaretBlinkTime(), 250u);
}

TEST(SimSystemMisc, ResourcesWithoutBytesAreNotFound) {
  qxsim::SimSystem sim;
  sim.SetResource("QXS4", "QXS4", {});
  EXPECT_TRUE(sim.FindResourceBytes("QXS4", "QXS4").empty());
  EXPECT_TRUE(sim.FindResourceBytes(nullptr, "QXS4").empty());
}

TEST(SimSystemMisc, ATypicalWindowsHasItsProgramFilesFolder) {
  qxsim::SimSystem sim;
  EXPECT_FALSE(sim.PathExists("C:\\Program Files"));
  sim.SetUpTypicalWindows();
  auto folder = sim.Registry().GetString(qxw::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                         "ProgramFilesDir");
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(sim.PathExists(folder->c_str()));
  EXPECT_TRUE(sim.Registry().KeyExists(qxw::RegRoot::CurrentUser, "Software"));
}

}  // namespace

namespace {

TEST(SimProcesses, StartsAreRecordedAndRunUntilTheTestEndsThem) {
  qxsim::SimSystem sim;
  sim.MakeDirectory("C:\\Temp");
  std::fclose(sim.OpenFile("C:\\Temp\\copy.exe", "wb"));
  uint32_t id = 0;
  ASSERT_TRUE(sim.StartProcess("C:\\Temp\\copy.exe", "\"C:\\Temp\\copy.exe\" --x 1", "C:\\Temp", &id));
  ASSERT_EQ(sim.StartedProcesses().size(), 1u);
  EXPECT_EQ(sim.StartedProcesses()[0].program, "C:\\Temp\\copy.exe");
  EXPECT_EQ(sim.StartedProcesses()[0].commandLine, "\"C:\\Temp\\copy.exe\" --x 1");
  EXPECT_EQ(sim.StartedProcesses()[0].workingFolder, "C:\\Temp");
  EXPECT_EQ(sim.StartedProcesses()[0].processId, id);
  EXPECT_NE(id, sim.CurrentProcessId());

  uint32_t before = sim.Milliseconds();
  EXPECT_FALSE(sim.WaitForProcessEnd(id, 5000));
  EXPECT_EQ(sim.Milliseconds() - before, 5000u);
  sim.SetProcessRunning(id, false);
  EXPECT_TRUE(sim.WaitForProcessEnd(id, 5000));
  EXPECT_TRUE(sim.WaitForProcessEnd(777, 5000));
  EXPECT_EQ(sim.ProcessWaits(), (std::vector<uint32_t>{id, id, 777}));

  sim.FailProcessStarts(true);
  EXPECT_FALSE(sim.StartProcess("C:\\Temp\\copy.exe", "copy.exe", "C:\\Temp", &id));
  EXPECT_EQ(sim.StartedProcesses().size(), 1u);
}

TEST(SimProcesses, OwnPathTempFolderAndRestartDeletesAreTheTestsToSet) {
  qxsim::SimSystem sim;
  std::string path;
  EXPECT_FALSE(sim.GetOwnPath(&path));
  sim.SetOwnPath("C:\\Program Files\\X\\QXUninstall.exe");
  ASSERT_TRUE(sim.GetOwnPath(&path));
  EXPECT_EQ(path, "C:\\Program Files\\X\\QXUninstall.exe");

  sim.SetTempFolder("D:\\Temp");
  EXPECT_FALSE(sim.GetTempFolder(&path) && sim.PathExists(path.c_str()));
  sim.Drives().AddDrive('D');
  sim.SetTempFolder("D:\\Temp");
  ASSERT_TRUE(sim.GetTempFolder(&path));
  EXPECT_TRUE(sim.PathExists("D:\\Temp"));
  sim.SetTempFolder("");
  EXPECT_FALSE(sim.GetTempFolder(&path));

  std::fclose(sim.OpenFile("C:\\later.txt", "wb"));
  EXPECT_TRUE(sim.DeleteAtRestart("C:\\later.txt"));
  EXPECT_TRUE(sim.DeleteAtRestart("C:\\Users"));
  EXPECT_FALSE(sim.DeleteAtRestart("C:\\none.txt"));
  EXPECT_EQ(sim.RestartDeletes(), (std::vector<std::string>{"C:\\later.txt", "C:\\Users"}));
}

TEST(SimDrivesCopy, AHeldFileOrAFullDriveStopsTheCopy) {
  qxsim::SimSystem sim;
  std::FILE* f = sim.OpenFile("C:\\a.bin", "wb");
  std::fputs("12345", f);
  std::fclose(f);
  sim.Drives().SetHeldOpen("C:\\a.bin", true);
  EXPECT_FALSE(sim.CopyFileTo("C:\\a.bin", "C:\\b.bin"));
  sim.Drives().SetHeldOpen("C:\\a.bin", false);
  sim.Drives().SetFreeBytes('C', 4);
  EXPECT_FALSE(sim.CopyFileTo("C:\\a.bin", "C:\\b.bin"));
  EXPECT_FALSE(sim.PathExists("C:\\b.bin"));
  sim.Drives().SetFreeBytes('C', 5);
  EXPECT_TRUE(sim.CopyFileTo("C:\\a.bin", "C:\\b.bin"));
  uint64_t left = 1;
  ASSERT_TRUE(sim.FreeDiskBytes("C:\\", &left));
  EXPECT_EQ(left, 0u);
}

}  // namespace
