// The agreement, destination and read-me pages, driven as a user would.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/scroll_bar.h"
#include "tests/wizard/wizard_fixture.h"

namespace qxtest {
namespace {

using Names = std::set<std::string>;

// The agreement page is up at 4.4 s; after "Agree" the destination page.
constexpr uint32_t kAgreement = 4500;
constexpr uint32_t kDestination = 5000;
const char kProposed[] = "C:\\Program Files\\Adobe\\Photoshop 7.0\\Plug-Ins\\Test Sharpen\\";

const Names kDestinationPage = {"Cooler",       "LCD",           "Header",          "LineTop",
                                "LineBottom",   "Cancel",        "EditPlace",       "SetupTxtDest",
                                "Browse",       "SetupTxtSpace", "AddIcons",        "SetupTxtAddIcons",
                                "SetupTxtNotes", "LineMiddle",   "ReadMe",          "Install"};

class WizardPages : public WizardTest {
protected:
  void SetUp() override {
    WizardTest::SetUp();
    RegisterPhotoshop("7.0");
    sim.Drives().SetFreeBytes('C', 5u << 20);
  }
  CQXF_CtrlScrollBar& Scroll() {
    return *static_cast<CQXF_CtrlScrollBar*>(Part(CWndMain::kAgreementScroll));
  }
  // The text area shows the text from this line on.
  std::string LineText(uint32_t line) { return Wizard().GetLines().TextFrom(line); }
  void Finish() {
    At(60000, [&] { gui.PostQuitMessage(0); });
    EXPECT_EQ(Run(), CApp::kExitCancelled);
  }
  void Shot(const char* name) {
    gui.SaveScreenPng((std::string(QX_SCREENSHOT_DIR) + "/" + name + ".png").c_str());
  }
  // Where the screen shows the window's native edit field, while it is hidden,
  // it shows what a repaint of the whole window draws there.
  void ExpectNoTraceOfTheField(const char* page) {
    qxp::Rect frame;
    gui.GetWindowRect(Wizard().GetHwnd(), frame);
    const int32_t x0 = frame.left + 56, y0 = frame.top + 106, x1 = x0 + 363, y1 = y0 + 19;
    std::vector<uint32_t> shown;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) shown.push_back(gui.ScreenPixel(x, y));
    Wizard().Compose(-32000, -32000, -32000, -32000);
    Wizard().Redraw(0, 0, Wizard().GetWidth(), Wizard().GetHeight());
    size_t i = 0, differing = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) differing += shown[i++] != gui.ScreenPixel(x, y);
    EXPECT_EQ(differing, 0u) << page << ": pixels of the field stayed on the screen";
  }
};

TEST_F(WizardPages, TheAgreementScrollsByWheelKeysAndDragThenAgree) {
  At(kAgreement, [&] {
    Shot("agreement");
    // 147 lines, 21 in view: positions 0 to 126.
    EXPECT_EQ(Wizard().GetLines().GetLastLine(), 146u);
    EXPECT_EQ(Scroll().GetRange(), 147u);
    EXPECT_EQ(Scroll().GetPage(), 21u);
    EXPECT_EQ(Text(CWndMain::kBigText), LineText(0));
    EXPECT_EQ(LineText(146), "147. The licensee may use the filter on any computer.\r\n");
    // The wheel scrolls wherever the pointer is: here over the header.
    const qxp::Point header = PointOn(CWndMain::kHeader);
    gui.MoveMouse(header.x, header.y);
    gui.Wheel(-2 * qxw::WHEEL_DELTA);
  });
  At(kAgreement + 100, [&] {
    EXPECT_EQ(Scroll().GetPosition(), 2u);
    EXPECT_EQ(Text(CWndMain::kBigText), LineText(2));
    gui.PressKey(qxw::VK_NEXT);
    gui.PressKey(qxw::VK_DOWN);
  });
  At(kAgreement + 200, [&] {
    // A page keeps one line of the last in view.
    EXPECT_EQ(Scroll().GetPosition(), 23u);
    EXPECT_EQ(Text(CWndMain::kBigText), LineText(23));
    gui.PressKey(qxw::VK_UP);
    gui.PressKey(qxw::VK_PRIOR);
  });
  At(kAgreement + 300, [&] {
    EXPECT_EQ(Scroll().GetPosition(), 2u);
    // Drag the thumb far past the end of its track: the last lines come into view.
    qxp::Rect frame;
    gui.GetWindowRect(Wizard().GetHwnd(), frame);
    const QXRect thumb = Scroll().GetThumbRect();
    const int32_t x = frame.left + (thumb.x0 + thumb.x1) / 2;
    const int32_t y = frame.top + (thumb.y0 + thumb.y1) / 2;
    gui.MoveMouse(x, y);
    gui.PressButton(qxsim::MouseButton::kLeft);
    gui.MoveMouse(x, y + 100);
    gui.MoveMouse(x, y + 400);
    gui.ReleaseButton(qxsim::MouseButton::kLeft);
  });
  At(kAgreement + 400, [&] {
    EXPECT_EQ(Scroll().GetPosition(), 126u);
    EXPECT_EQ(Text(CWndMain::kBigText), LineText(126));
    Shot("agreement-end");
    Click(CWndMain::kAgree);
  });
  At(kAgreement + 500, [&] {
    EXPECT_EQ(Shown(), kDestinationPage);
    EXPECT_TRUE(Wizard().IsEditShown());
    EXPECT_TRUE(gui.IsWindowVisible(Wizard().GetEditWindow()));
  });
  Finish();
}

TEST_F(WizardPages, TheDestinationPageProposesTheHostsPluginFolder) {
  At(kAgreement, [&] { gui.PressKey(qxw::VK_RETURN); });
  At(kDestination, [&] {
    EXPECT_EQ(Shown(), kDestinationPage);
    EXPECT_EQ(Wizard().GetEditText().GetBuffer(), std::string(kProposed));
    // The proposal is wider than the field: it shows its end, the product's folder.
    EXPECT_GT(gui.EditScroll(Wizard().GetEditWindow()), 0);
    EXPECT_EQ(WindowText(Wizard().GetHwnd()), "Test Sharpen 3 Setup");
    // 40046 bytes: 39 KB on a drive with 5 MB free.
    EXPECT_EQ(Text(CWndMain::kSetupTxtSpace), "Space Required: 39 KB\nSpace Available: 5 MB");
    EXPECT_EQ(Text(CWndMain::kSetupTxtDest), "Destination Folder:");
    EXPECT_EQ(Text(CWndMain::kSetupTxtNotes), "Installs the Test Sharpen filter.");
    EXPECT_TRUE(Part(CWndMain::kAddIcons)->IsChecked());
    Shot("destination");
    // Enter leads nowhere here: neither "Agree" nor "Finish" is enabled.
    gui.PressKey(qxw::VK_RETURN);
  });
  At(kDestination + 200, [&] {
    EXPECT_EQ(Shown(), kDestinationPage);
    // A drive that does not exist: unknown space, "Install" dimmed.
    gui.SetFocus(Wizard().GetEditWindow());
    gui.SetText(Wizard().GetEditWindow(), "Q:\\Filters");
    EXPECT_TRUE(Wizard().IsPathChanged());
  });
  At(kDestination + 310, [&] {
    EXPECT_FALSE(Wizard().IsPathChanged());
    EXPECT_EQ(Text(CWndMain::kSetupTxtSpace), "Space Required: 39 KB\nSpace Available: ???");
    EXPECT_FALSE(Enabled(CWndMain::kInstall));
    EXPECT_EQ(Dimmed().count("Install"), 1u);
    // A click in the display area takes the keys back from the edit field.
    ASSERT_EQ(gui.GetFocus(), Wizard().GetEditWindow());
    const qxp::Point notes = PointOn(CWndMain::kSetupTxtNotes);
    gui.Click(notes.x, notes.y);
  });
  At(kDestination + 400, [&] {
    EXPECT_EQ(gui.GetFocus(), Wizard().GetHwnd());
    gui.PressKey(qxw::VK_ESCAPE);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
  EXPECT_LT(Elapsed(), kDestination + 3000);
}

TEST_F(WizardPages, AFullDriveDimsInstallAndBackFromTheReadMeKeepsItSo) {
  sim.Drives().SetFull('C');
  At(kAgreement, [&] { Click(CWndMain::kAgree); });
  At(kDestination, [&] {
    EXPECT_EQ(Text(CWndMain::kSetupTxtSpace), "Space Required: 39 KB\nSpace Available: 0 MB");
    EXPECT_EQ(Dimmed(), Names{"Install"});
    Click(CWndMain::kReadMe);
  });
  At(kDestination + 100, [&] {
    EXPECT_EQ(Shown(), (Names{"Cooler", "LCD", "Header", "LineTop", "LineBottom", "Cancel",
                              "BigText", "AgreementScroll", "Back"}));
    EXPECT_FALSE(Wizard().IsEditShown());
    EXPECT_EQ(Text(CWndMain::kBigText), "Test Sharpen\r\n\r\nA filter for the wizard's tests.\r\n");
    EXPECT_EQ(Scroll().GetPosition(), 0u);
    Shot("readme");
    gui.PressKey(qxw::VK_BACK);
  });
  At(kDestination + 200, [&] {
    EXPECT_EQ(Dimmed(), Names{"Install"});
    sim.Drives().SetFreeBytes('C', 1u << 20);
    // The space line follows a new folder; "Install" comes with the room.
    Wizard().SetEditText("C:\\Filters");
  });
  At(kDestination + 300, [&] {
    EXPECT_TRUE(Enabled(CWndMain::kInstall));
    Click(CWndMain::kReadMe);
  });
  At(kDestination + 400, [&] { Click(CWndMain::kBack); });
  At(kDestination + 500, [&] {
    EXPECT_EQ(Shown(), kDestinationPage);
    EXPECT_TRUE(Wizard().IsEditShown());
  });
  Finish();
}

// "Back" held on the read-me page while Backspace goes back: the release
// leaves the destination page as going back without the mouse shows it,
// with "ReadMe" in the place the two share.
TEST_F(WizardPages, BackHeldThroughBackspaceIsGoneOnRelease) {
  qxp::Point held{};
  std::vector<uint32_t> released;
  QXRect place{};
  const auto screen = [&] {
    qxp::Rect frame;
    gui.GetWindowRect(Wizard().GetHwnd(), frame);
    std::vector<uint32_t> pixels;
    for (int32_t y = place.y0; y < place.y1; ++y)
      for (int32_t x = place.x0; x < place.x1; ++x)
        pixels.push_back(gui.ScreenPixel(frame.left + x, frame.top + y));
    return pixels;
  };
  At(kAgreement, [&] { Click(CWndMain::kAgree); });
  At(kDestination, [&] { Click(CWndMain::kReadMe); });
  At(kDestination + 100, [&] {
    const QXRect back = Part(CWndMain::kBack)->GetRect();
    const QXRect readMe = Part(CWndMain::kReadMe)->GetRect();
    place = QXRect{std::min(back.x0, readMe.x0), std::min(back.y0, readMe.y0),
                   std::max(back.x1, readMe.x1), std::max(back.y1, readMe.y1)};
    held = PointOn(CWndMain::kBack);
    gui.MoveMouse(held.x, held.y);
    gui.PressButton(qxsim::MouseButton::kLeft);
    gui.PressKey(qxw::VK_BACK);
  });
  At(kDestination + 200, [&] {
    EXPECT_EQ(Shown(), kDestinationPage);
    gui.ReleaseButton(qxsim::MouseButton::kLeft);
  });
  At(kDestination + 300, [&] {
    EXPECT_EQ(Shown(), kDestinationPage);
    released = screen();
    gui.Click(held.x, held.y);
  });
  At(kDestination + 400, [&] {
    EXPECT_TRUE(Enabled(CWndMain::kBack));
    gui.PressKey(qxw::VK_BACK);
  });
  At(kDestination + 500, [&] {
    EXPECT_EQ(Shown(), kDestinationPage);
    const std::vector<uint32_t> normal = screen();
    ASSERT_EQ(normal.size(), released.size());
    size_t differing = 0;
    for (size_t i = 0; i < normal.size(); ++i) differing += normal[i] != released[i];
    EXPECT_EQ(differing, 0u) << "pixels of \"Back\" stayed over \"ReadMe\"";
  });
  Finish();
}

TEST_F(WizardPages, AnAcceleratorActsLikeTheControlWithItsCommandId) {
  At(kAgreement, [&] {
    ASSERT_EQ(Wizard().GetPartId(CWndMain::kAgree), 8);
    gui.KeyDown(qxw::VK_CONTROL);
    gui.PressKey('I');
    gui.KeyUp(qxw::VK_CONTROL);
  });
  At(kAgreement + 100, [&] { EXPECT_EQ(Shown(), kDestinationPage); });
  Finish();
}

TEST_F(WizardPages, BrowseJoinsTheAdditionalFolderOnce) {
  sim.Drives().AddDrive('D');
  sim.Drives().MakeDirectory("D:\\Tools");
  sim.Drives().MakeDirectory("D:\\Tools\\Test Sharpen");
  sim.QueueFolderDialog({{"D:\\Tools"}, false});
  sim.QueueFolderDialog({{"D:\\Tools\\Test Sharpen"}, false});
  sim.QueueFolderDialog({{"C:\\"}, true});
  const char kDeep[] = "D:\\Tools\\Image Editors\\Filters of Every Kind\\Third Parties";
  sim.Drives().MakeDirectory("D:\\Tools\\Image Editors");
  sim.Drives().MakeDirectory("D:\\Tools\\Image Editors\\Filters of Every Kind");
  sim.Drives().MakeDirectory(kDeep);
  sim.QueueFolderDialog({{kDeep}, false});
  At(kAgreement, [&] { Click(CWndMain::kAgree); });
  At(kDestination, [&] { Click(CWndMain::kBrowse); });
  At(kDestination + 100, [&] {
    EXPECT_EQ(Wizard().GetEditText().GetBuffer(), std::string("D:\\Tools\\Test Sharpen\\"));
    // A folder that fits shows whole.
    EXPECT_EQ(gui.EditScroll(Wizard().GetEditWindow()), 0);
    Click(CWndMain::kBrowse);
  });
  At(kDestination + 200, [&] {
    EXPECT_EQ(Wizard().GetEditText().GetBuffer(), std::string("D:\\Tools\\Test Sharpen\\"));
    Click(CWndMain::kBrowse);
  });
  At(kDestination + 300, [&] {
    // Cancelled: the field keeps its folder.
    EXPECT_EQ(Wizard().GetEditText().GetBuffer(), std::string("D:\\Tools\\Test Sharpen\\"));
    Click(CWndMain::kBrowse);
  });
  At(kDestination + 400, [&] {
    EXPECT_EQ(Wizard().GetEditText().GetBuffer(), std::string(kDeep) + "\\Test Sharpen\\");
    EXPECT_GT(gui.EditScroll(Wizard().GetEditWindow()), 0) << "the chosen folder's end is hidden";
    Shot("destination-browsed");
  });
  Finish();
  ASSERT_EQ(sim.FolderDialogs().size(), 4u);
  const qxsim::FolderDialogRecord& first = sim.FolderDialogs()[0];
  EXPECT_EQ(first.owner, Wizard().GetHwnd());
  EXPECT_EQ(first.title, "Please, choose destination folder...");
  EXPECT_EQ(first.flags, qxw::kBifReturnOnlyFsDirs | qxw::kBifDontGoBelowDomain |
                             qxw::kBifStatusText);
  // The proposal does not exist yet: no preselection, its text as the
  // status until the selection moves.
  ASSERT_GE(first.statusTexts.size(), 2u);
  EXPECT_EQ(first.statusTexts[0], kProposed);
  EXPECT_EQ(first.statusTexts.back(), "D:\\Tools");
  EXPECT_TRUE(sim.ScriptErrors().empty());
}

TEST_F(WizardPages, NoPageKeepsATraceOfTheHiddenField) {
  At(kAgreement, [&] {
    ExpectNoTraceOfTheField("agreement");
    Click(CWndMain::kAgree);
  });
  At(kDestination, [&] { Click(CWndMain::kReadMe); });
  At(kDestination + 100, [&] {
    ExpectNoTraceOfTheField("read-me");
    Shot("readme-after-destination");
    Click(CWndMain::kBack);
  });
  At(kDestination + 200, [&] { Click(CWndMain::kReadMe); });
  At(kDestination + 300, [&] {
    ExpectNoTraceOfTheField("read-me again");
    gui.PressKey(qxw::VK_ESCAPE);
  });
  At(kDestination + 500, [&] { ExpectNoTraceOfTheField("closing"); });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

class UntitledWizard : public WizardTest {
protected:
  const char* PackageFile() const override { return QX_UNTITLED_PACKAGE; }
};

TEST_F(UntitledWizard, WithoutASetupNameTheWindowKeepsItsResourceName) {
  At(kAgreement, [&] {
    EXPECT_EQ(WindowText(Wizard().GetHwnd()), "Main");
    EXPECT_EQ(Text(CWndMain::kHeader), "");
    gui.PressKey(qxw::VK_ESCAPE);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

}  // namespace
}  // namespace qxtest
