// The opening and closing of the wizard, timed on the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>

#include "controls/static_image.h"
#include "storage/storage.h"
#include "tests/wizard/wizard_fixture.h"

namespace qxtest {
namespace {

using Names = std::set<std::string>;

const Names kAgreementPage = {"Cooler", "LCD",        "Header",         "LineTop",
                              "LineBottom", "BigText", "AgreementScroll", "Agree",
                              "Cancel"};

TEST_F(WizardTest, TheOpeningShowsItsStepsThenTheAgreement) {
  // Each check just after the step it looks at.
  At(690, [&] { EXPECT_EQ(Shown(), Names{}); });
  At(710, [&] { EXPECT_EQ(Shown(), (Names{"LCD", "Logo"})); });
  At(1310, [&] { EXPECT_EQ(Shown(), (Names{"LCD", "Logo", "TestingMsg"})); });
  At(1360, [&] { EXPECT_EQ(Shown(), (Names{"LCD", "Logo"})); });
  At(2160, [&] { EXPECT_EQ(Shown(), (Names{"LCD", "Logo", "StartingMsg"})); });
  At(3640, [&] { EXPECT_EQ(Shown(), (Names{"LCD", "Logo", "StartingMsg"})); });
  At(3660, [&] { EXPECT_EQ(Shown(), (Names{"Cooler", "LCD", "Logo"})); });
  At(3710, [&] {
    auto* logo = static_cast<CQXF_CtrlStaticImage*>(Part(CWndMain::kLogo));
    EXPECT_EQ(logo->GetLayer().GetOpacity(), 235);
  });
  At(4260, [&] {
    auto* logo = static_cast<CQXF_CtrlStaticImage*>(Part(CWndMain::kLogo));
    EXPECT_EQ(logo->GetLayer().GetOpacity(), 15);
    EXPECT_FALSE(Wizard().IsRunning());
  });
  At(4310, [&] { EXPECT_EQ(Shown(), (Names{"Cooler", "LCD"})); });
  At(4410, [&] {
    EXPECT_TRUE(Wizard().IsRunning());
    EXPECT_EQ(Shown(), kAgreementPage);
    EXPECT_EQ(Text(CWndMain::kHeader), "Test Sharpen 3 Setup");
    gui.PostQuitMessage(0);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

TEST_F(WizardTest, CloseRequestsDuringTheOpeningOnlyBeep) {
  At(1000, [&] { gui.PressKey(qxw::VK_ESCAPE); });
  At(2000, [&] { gui.PostWindowMessage(Wizard().GetHwnd(), qxw::WM_CLOSE, 0, 0); });
  At(4410, [&] {
    EXPECT_EQ(sim.Beeps(), (std::vector<uint32_t>{qxw::kBeepSimple, qxw::kBeepSimple}));
    EXPECT_EQ(Shown(), kAgreementPage);
    gui.PostQuitMessage(0);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

TEST_F(WizardTest, EscapeOnTheAgreementClosesTheWizardWithinTwoSeconds) {
  At(5000, [&] { gui.PressKey(qxw::VK_ESCAPE); });
  At(5010, [&] { EXPECT_EQ(Shown(), (Names{"Cooler", "LCD"})); });
  At(5350, [&] { EXPECT_EQ(Shown(), Names{"Cooler"}); });
  At(5750, [&] { EXPECT_EQ(Shown(), Names{}); });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
  EXPECT_GE(Elapsed(), 6700u);
  EXPECT_LE(Elapsed(), 7000u);
  EXPECT_FALSE(gui.IsWindow(Wizard().GetHwnd()));
  EXPECT_TRUE(sim.Beeps().empty());
}

TEST_F(WizardTest, TimersOtherThanTheWizardsAreNotItsOwn) {
  At(5000, [&] {
    EXPECT_FALSE(Wizard().OnTimer(0));
    EXPECT_FALSE(Wizard().OnTimer(9));
    EXPECT_FALSE(Wizard().OnTimer(31999));
    EXPECT_EQ(Shown(), kAgreementPage);
    gui.PostQuitMessage(0);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

}  // namespace
}  // namespace qxtest

namespace qxtest {
namespace {

// The package with one value deleted, as a damaged or incomplete skin.
std::vector<uint8_t> Without(PacedSystem& sim, const char* value) {
  const std::vector<uint8_t> package = ReadHostFile(QX_WIZARD_PACKAGE);
  const char path[] = "C:\\lacking.qxs";
  std::FILE* file = sim.OpenFile(path, "wb");
  std::fwrite(package.data(), 1, package.size(), file);
  std::fclose(file);
  CQXF_Storage storage;
  EXPECT_TRUE(storage.OpenFile(path, CQXF_Storage::kUpdate));
  EXPECT_TRUE(storage.Delete(value));
  EXPECT_TRUE(storage.Close());
  file = sim.OpenFile(path, "rb");
  std::vector<uint8_t> bytes(package.size() + 64);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

TEST_F(WizardTest, ASkinWithoutTheWindowOrAControlIsRefusedAtTheStart) {
  for (const char* value : {"UIResources>Windows>Main", "UIResources>Buttons>Browse"}) {
    SCOPED_TRACE(value);
    sim.SetResource("QXS4", "QXS4", Without(sim, value));
    const size_t boxes = sim.MessageBoxes().size();
    app = std::make_unique<CApp>();
    EXPECT_EQ(Run(), -1);
    ASSERT_EQ(sim.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(sim.MessageBoxes().back().caption, "Corrupt Setup File!");
    EXPECT_EQ(sim.MessageBoxes().back().owner, nullptr);
    // No window is left behind, and no message loop waits for one.
    for (qxp::WindowHandle window : gui.ZOrder()) EXPECT_FALSE(gui.IsWindowVisible(window));
    EXPECT_EQ(app->GetMainWindow(), nullptr);
  }
}

}  // namespace
}  // namespace qxtest
