// The wizard on a display at 150 % and 200 %: its window, its native edit
// field and its font at the scale, and the user's clicks at the controls'
// scaled shapes taking it from the agreement to the end of an installation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "graphics/display_scale.h"
#include "tests/wizard/wizard_fixture.h"

namespace qxtest {
namespace {

constexpr uint32_t kAgreement = 4500;
constexpr uint32_t kDestination = 5000;
constexpr uint32_t kAfterRun = 12000;

class WizardScale : public WizardTest, public ::testing::WithParamInterface<uint32_t> {
protected:
  void SetUp() override {
    WizardTest::SetUp();
    gui.SetDisplayDpi(GetParam());
  }
  int32_t S(int32_t value) const { return qxgfx::ScaleCoord(value, GetParam()); }
  void Shot(const std::string& page) {
    gui.SaveScreenPng((std::string(QX_SCREENSHOT_DIR) + "/" + page + "-" +
                       std::to_string(GetParam()) + "dpi.png")
                          .c_str());
  }
};

TEST_P(WizardScale, TheWindowTheEditFieldAndItsFontScale) {
  At(kAgreement, [&] {
    CWndMain& wizard = Wizard();
    EXPECT_EQ(wizard.GetDpi(), GetParam());
    // The 600 × 460 window keeps its size in inches.
    const double scale = GetParam() / 96.0;
    EXPECT_LE(std::abs(wizard.GetWidth() - 600 * scale), 1.0) << wizard.GetWidth();
    EXPECT_LE(std::abs(wizard.GetHeight() - 460 * scale), 1.0) << wizard.GetHeight();
    Shot("agreement");
    Click(CWndMain::kAgree);
  });
  At(kDestination, [&] {
    CWndMain& wizard = Wizard();
    ASSERT_TRUE(wizard.IsEditShown());
    qxp::Rect frame, edit;
    gui.GetWindowRect(wizard.GetHwnd(), frame);
    gui.GetWindowRect(wizard.GetEditWindow(), edit);
    // The 100 % field spans (56, 106)-(419, 125): each edge scaled.
    EXPECT_EQ(edit.left - frame.left, S(56));
    EXPECT_EQ(edit.top - frame.top, S(106));
    EXPECT_EQ(edit.right - frame.left, S(419));
    EXPECT_EQ(edit.bottom - frame.top, S(125));
    const QXRect place = wizard.GetEditRect();
    EXPECT_EQ(place, (QXRect{edit.left - frame.left, edit.top - frame.top,
                             edit.right - frame.left, edit.bottom - frame.top}));
    const qxp::FontSpec* font = gui.FontSpecOf(gui.EditFont(wizard.GetEditWindow()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->height, -S(13));
    Shot("destination");
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

TEST_P(WizardScale, ClicksAtTheScaledShapesInstallToTheEnd) {
  const char kDest[] = "C:\\Filters\\Scaled\\";
  At(kAgreement, [&] { Click(CWndMain::kAgree); });
  At(kDestination, [&] { Wizard().SetEditText(kDest); });
  At(kDestination + 200, [&] {
    ASSERT_TRUE(Enabled(CWndMain::kInstall));
    Click(CWndMain::kInstall);
  });
  At(kAfterRun, [&] {
    EXPECT_EQ(Wizard().GetLastResult(), CInstallationRun::kComplete);
    EXPECT_TRUE(Enabled(CWndMain::kFinish));
    Shot("finished");
    Click(CWndMain::kFinish);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_TRUE(std::filesystem::exists(sim.Drives().HostPath("C:\\Filters\\Scaled\\Sharpen.8bf")));
}

INSTANTIATE_TEST_SUITE_P(Scales, WizardScale, ::testing::Values(144u, 192u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

}  // namespace
}  // namespace qxtest
