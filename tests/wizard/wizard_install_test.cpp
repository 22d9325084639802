// The installation run as the user sees it: from "Install" to "Finish".
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "controls/progress.h"
#include "tests/installer/run_fixture.h"
#include "tests/wizard/wizard_fixture.h"

namespace qxtest {
namespace {

using Names = std::set<std::string>;

constexpr uint32_t kAgreement = 4500;
constexpr uint32_t kDestination = 5000;
// A paced run takes a little over five seconds from "Install" at 5.2 s; the
// clock does not move for the user meanwhile.
constexpr uint32_t kAfterRun = 12000;
const char kDest[] = "C:\\Filters\\Sharpen\\";
const char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Test Sharpen 3";

const Names kInstallingShown = {"LCD",       "Header",   "LineTop",
                                "LineBottom", "LineMiddle", "ProgCover", "Progress",
                                "InstStatus"};
const Names kInstallingDimmed = {"EditPlace",     "SetupTxtDest", "SetupTxtSpace",
                                 "SetupTxtAddIcons", "SetupTxtNotes", "AddIcons",
                                 "Browse",         "Finish"};

std::string HostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WizardInstall : public WizardTest {
protected:
  void SetUp() override {
    WizardTest::SetUp();
    // Agree, then a destination of the test's own, then Install.
    At(kAgreement, [&] { Click(CWndMain::kAgree); });
    At(kDestination, [&] { Wizard().SetEditText(kDest); });
    At(kDestination + 200, [&] {
      ASSERT_TRUE(Enabled(CWndMain::kInstall));
      sim.onSleep = [this] { DuringRun(); };
      window = Wizard().GetHwnd();
      Click(CWndMain::kInstall);
    });
  }
  CQXF_CtrlProgress& Progress() {
    return *static_cast<CQXF_CtrlProgress*>(Part(CWndMain::kProgress));
  }
  // Called at every pause of the paced run.
  void DuringRun() {
    if (!Wizard().IsInstalling()) return;
    const double value = Progress().GetValue();
    if (progress.empty() || progress.back() != value) progress.push_back(value);
    if (++m_pauses != 1) return;
    inRun.shown = Page();
    inRun.dimmed = Dimmed();
    inRun.status = Text(CWndMain::kInstStatus);
    inRun.editEnabled = gui.IsWindowEnabled(Wizard().GetEditWindow());
    inRun.progressVisible = Progress().GetLayer().IsVisible();
    // The user clicks where "Finish" will be and presses Escape: that input
    // waits in the queue and must be dropped when the run ends.
    Click(CWndMain::kFinish);
    gui.PressKey(qxw::VK_ESCAPE);
  }
  std::string Contents(const char* path) {
    std::ifstream in(sim.Drives().HostPath(path), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Shot(const char* name) {
    gui.SaveScreenPng((std::string(QX_SCREENSHOT_DIR) + "/" + name + ".png").c_str());
  }

  struct InRun {
    Names shown, dimmed;
    std::string status;
    bool editEnabled = true;
    bool progressVisible = false;
  } inRun;
  std::vector<double> progress;
  double finalProgress = -1;
  qxp::WindowHandle window = nullptr;

private:
  int m_pauses = 0;
};

TEST_F(WizardInstall, ACompleteRunFromInstallToFinish) {
  sim.onSleep = nullptr;
  At(kAfterRun, [&] {
    // The run is over; what queued up meanwhile was dropped, so the
    // wizard still waits for Finish.
    EXPECT_EQ(Wizard().GetLastResult(), CInstallationRun::kComplete);
    EXPECT_EQ(Text(CWndMain::kInstStatus), "Setup complete");
    EXPECT_TRUE(Enabled(CWndMain::kFinish));
    finalProgress = Progress().GetValue();
    Shot("finished");
  });
  At(kAfterRun + 3000, [&] {
    EXPECT_TRUE(gui.IsWindow(Wizard().GetHwnd()));
    EXPECT_TRUE(Enabled(CWndMain::kFinish));
    Click(CWndMain::kFinish);
  });
  At(kAfterRun + 3150, [&] {
    // Closing: nothing of the pages is left, dimmed ones included.
    EXPECT_EQ(Page(), Names{"LCD"});
    EXPECT_EQ(Dimmed(), Names{});
  });
  EXPECT_EQ(Run(), 0);
  // Closing takes about two seconds after Finish.
  EXPECT_LT(Elapsed(), kAfterRun + 3000 + 2500);
  EXPECT_TRUE(sim.MessageBoxes().empty());

  EXPECT_EQ(inRun.shown, kInstallingShown);
  EXPECT_EQ(inRun.dimmed, kInstallingDimmed);
  EXPECT_EQ(inRun.status, "Setup is in progress...");
  EXPECT_FALSE(inRun.editEnabled);
  EXPECT_TRUE(inRun.progressVisible);

  // 40046 bytes in chunks of 401: one percent a step up to 98 while the
  // files are written, 100 at the end.
  ASSERT_GE(progress.size(), 100u);
  EXPECT_DOUBLE_EQ(progress.front(), 401 * 98.0 / 40046);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
  EXPECT_DOUBLE_EQ(progress.back(), 98.0);
  EXPECT_EQ(finalProgress, 100.0);

  const std::string data = QX_WIZARD_DATA;
  EXPECT_EQ(Contents("C:\\Filters\\Sharpen\\Sharpen.8bf"), HostFile(data + "/files/Sharpen.8bf"));
  EXPECT_EQ(Contents("C:\\Filters\\Sharpen\\Docs\\Manual.txt"),
            HostFile(data + "/files/Docs/Manual.txt"));
  EXPECT_EQ(Contents("C:\\Filters\\Sharpen\\QXUninstall.exe"),
            HostFile(data + "/files/QXUninstall.exe"));

  std::optional<qxsim::ShellLinkRecord> link = sim.ReadShellLink(
      "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
      "Test Sharpen\\Test Sharpen Manual.lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, "C:\\Filters\\Sharpen\\Docs\\Manual.txt");
  EXPECT_EQ(link->workingFolder, kDest);

  std::map<std::string, std::string> conf = ReadConf("C:\\Filters\\Sharpen\\Uninstall.conf");
  EXPECT_EQ(conf, (std::map<std::string, std::string>{
                      {"Product", "Test Sharpen 3"},
                      {"PathLog", "C:\\Filters\\\nC:\\Filters\\Sharpen\\\nC:\\Filters\\Sharpen\\Docs\\\n"},
                      {"File_0", "C:\\Filters\\Sharpen\\Sharpen.8bf"},
                      {"File_1", "C:\\Filters\\Sharpen\\Docs\\Manual.txt"},
                      {"File_2", "C:\\Filters\\Sharpen\\QXUninstall.exe"},
                      {"File_3", "C:\\Filters\\Sharpen\\Uninstall.conf"},
                      {"TotalFiles", "4"},
                      {"ShortcutGroup", "Test Sharpen"},
                      {"ProductId", "test-sharpen"}}));
  auto reg = [&](const char* name) {
    return sim.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey, name);
  };
  EXPECT_EQ(reg("DisplayName"), "Test Sharpen 3 (Remove Only)");
  EXPECT_EQ(reg("DisplayIcon"), "\"C:\\Filters\\Sharpen\\QXUninstall.exe\",0");
  EXPECT_EQ(reg("UninstallString"), "\"C:\\Filters\\Sharpen\\QXUninstall.exe\"");
  EXPECT_EQ(reg("QuietUninstallString"), "\"C:\\Filters\\Sharpen\\QXUninstall.exe\" /S");
  // The run made C:\Filters and the product's folder on its way there.
  EXPECT_EQ(reg("CreatedFolders"), "C:\\Filters\\\nC:\\Filters\\Sharpen\\\n");
  EXPECT_EQ(reg("QXProductId"), "test-sharpen");
}

TEST_F(WizardInstall, TheQueuedInputOfTheRunIsDropped) {
  At(kAfterRun + 3000, [&] {
    // Had the click on "Finish" been kept, the window would be gone.
    EXPECT_TRUE(gui.IsWindow(Wizard().GetHwnd()));
    EXPECT_EQ(Text(CWndMain::kInstStatus), "Setup complete");
    gui.PressKey(qxw::VK_RETURN);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_GT(Elapsed(), kAfterRun + 3000);
  // The Escape pressed during the run was dropped too.
  EXPECT_TRUE(sim.Beeps().empty());
}

// Runs that end "aborted": only "Finish" is left.
struct AbortCase {
  const char* name;
  void (*fault)(PacedSystem&);
  const char* box;
  const char* shot;  // each case its own picture, so parallel runs never share one
};

const AbortCase kAborts[] = {
    {"a write fails",
     [](PacedSystem& s) {
       s.Drives().FailWritesAfter(CInstallationRun::PartPath("C:\\Filters\\Sharpen\\Sharpen.8bf").GetBuffer(),
                                  5000);
     },
     "Error!\n\nError writing to file \"C:\\Filters\\Sharpen\\Sharpen.8bf\"", "aborted-write"},
    {"a file cannot be created, Abort",
     [](PacedSystem& s) {
       s.Drives().SetHeldOpen("C:\\Filters\\Sharpen\\Docs\\Manual.txt", true);
       s.QueueMessageBoxAnswer(qxw::kIdAbort);
     },
     "Error!\n\nFile \"C:\\Filters\\Sharpen\\Docs\\Manual.txt\" cannot be created.", "aborted-create"},
};

class WizardAbort : public WizardInstall, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(WizardAbort, EndsAbortedWithOnlyFinish) {
  GetParam().fault(sim);
  At(kAfterRun, [&] {
    EXPECT_EQ(Wizard().GetLastResult(), CInstallationRun::kAborted);
    EXPECT_EQ(Text(CWndMain::kInstStatus), "Setup has been aborted");
    EXPECT_TRUE(Enabled(CWndMain::kFinish));
    EXPECT_FALSE(Enabled(CWndMain::kInstall));
    EXPECT_FALSE(Enabled(CWndMain::kCancel));
    Shot(GetParam().shot);
    gui.PressKey(qxw::VK_RETURN);
  });
  EXPECT_EQ(Run(), CApp::kExitFailed);
  ASSERT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.MessageBoxes()[0].text, GetParam().box);
  EXPECT_EQ(sim.MessageBoxes()[0].owner, window);
  EXPECT_FALSE(sim.PathExists("C:\\Filters\\Sharpen\\Uninstall.conf"));
  EXPECT_FALSE(sim.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey, "DisplayName"));
}

INSTANTIATE_TEST_SUITE_P(Faults, WizardAbort, ::testing::ValuesIn(kAborts),
                         [](const ::testing::TestParamInfo<AbortCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(WizardInstall, IgnoreCompletesWithoutThatFile) {
  sim.Drives().SetHeldOpen("C:\\Filters\\Sharpen\\Docs\\Manual.txt", true);
  sim.QueueMessageBoxAnswer(qxw::kIdIgnore);
  At(kAfterRun, [&] {
    EXPECT_EQ(Text(CWndMain::kInstStatus), "Setup complete");
    gui.PressKey(qxw::VK_RETURN);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_EQ(ReadConf("C:\\Filters\\Sharpen\\Uninstall.conf")["TotalFiles"], "3");
  EXPECT_FALSE(sim.ReadShellLink(
      "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
      "Test Sharpen\\Test Sharpen Manual.lnk"));
}

TEST_F(WizardInstall, AFolderThatCannotBeMadeGivesThePageBackForAnotherTry) {
  sim.Drives().DenyFolderCreation("C:\\Filters\\Sharpen");
  At(kAfterRun, [&] {
    EXPECT_EQ(Wizard().GetLastResult(), CInstallationRun::kError);
    EXPECT_EQ(Page(), (Names{"LCD", "Header", "LineTop", "LineBottom", "Cancel",
                              "EditPlace", "SetupTxtDest", "Browse", "SetupTxtSpace", "AddIcons",
                              "SetupTxtAddIcons", "SetupTxtNotes", "LineMiddle", "ReadMe",
                              "Install"}));
    EXPECT_TRUE(gui.IsWindowEnabled(Wizard().GetEditWindow()));
    EXPECT_FALSE(Progress().GetLayer().IsVisible());
    EXPECT_EQ(Progress().GetValue(), 0.0);
    EXPECT_FALSE(Wizard().IsInstalling());
    Shot("error-page-restored");
    Wizard().SetEditText("C:\\Elsewhere");
  });
  At(kAfterRun + 500, [&] { Click(CWndMain::kInstall); });
  At(2 * kAfterRun, [&] {
    EXPECT_EQ(Text(CWndMain::kInstStatus), "Setup complete");
    Click(CWndMain::kFinish);
  });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.MessageBoxes()[0].text, "Error!\n\nError creating folder \"C:\\Filters\\Sharpen\\\"");
  EXPECT_EQ(sim.MessageBoxes()[0].flags, qxw::kMbIconHand);
  // The parent made before the refusal was removed again.
  EXPECT_FALSE(sim.PathExists("C:\\Filters"));
  EXPECT_TRUE(sim.PathExists("C:\\Elsewhere\\Sharpen.8bf"));
}

// The command line's destination and /NOICONS preset the destination page;
// the log follows the wizard's run as it follows a silent one.
TEST_F(WizardTest, TheCommandLinePresetsThePageAndTheLogFollowsTheRun) {
  sim.SetCommandLine("setup.exe /NOICONS /LOG=C:\\setup.log /D=C:\\Chosen Place\\Sharpen");
  At(kAgreement, [&] { Click(CWndMain::kAgree); });
  At(kDestination, [&] {
    EXPECT_EQ(std::string(Wizard().GetEditText().GetBuffer()), "C:\\Chosen Place\\Sharpen");
    EXPECT_FALSE(Part(CWndMain::kAddIcons)->IsChecked());
    Click(CWndMain::kInstall);
  });
  At(kAfterRun, [&] { Click(CWndMain::kFinish); });
  EXPECT_EQ(Run(), CApp::kExitInstalled);
  EXPECT_TRUE(sim.PathExists("C:\\Chosen Place\\Sharpen\\Docs\\Manual.txt"));
  const std::string log = HostFile(sim.Drives().HostPath("C:\\setup.log"));
  for (const char* line :
       {"\r\nMode: wizard\r\n", "\r\nDestination from /D=: C:\\Chosen Place\\Sharpen\r\n",
        "\r\nWrote C:\\Chosen Place\\Sharpen\\Docs\\Manual.txt (", "\r\nNo Start-menu shortcuts\r\n",
        "\r\nSetup complete\r\n", "\r\nExit code 0 (installed)\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
}

TEST_F(WizardTest, CancelOnTheDestinationPageEndsWithOne) {
  sim.SetCommandLine("setup.exe /LOG=C:\\setup.log");
  At(kAgreement, [&] { Click(CWndMain::kAgree); });
  At(kDestination, [&] { Click(CWndMain::kCancel); });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
  EXPECT_FALSE(sim.PathExists("C:\\Program Files\\Test Sharpen"));
  const std::string log = HostFile(sim.Drives().HostPath("C:\\setup.log"));
  EXPECT_NE(log.find("\r\nExit code 1 (cancelled by the user)\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace qxtest
