// The sample setup's wizard at 100, 150 and 200 % as Wine shows it, without
// the layered shadow: the picture of its agreement page, the middles of the
// hit shapes of the buttons that take it to the end and the place of the
// blinking cooler, which the end-to-end test under Wine compares its
// screenshot with, clicks at and leaves out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sim/sim_screen.h"
#include "tests/wizard/wizard_fixture.h"

namespace qxtest {
namespace {

constexpr uint32_t kAgreement = 4500;

class SampleAtScale : public WizardTest, public ::testing::WithParamInterface<uint32_t> {
protected:
  void SetUp() override {
    gui.SetLayeredWindowsAvailable(false);
    WizardTest::SetUp();
    gui.SetDisplayDpi(GetParam());
  }
  const char* PackageFile() const override { return QX_SAMPLE_PACKAGE; }
  std::string Output(const char* what, const char* ending) const {
    return std::string(QX_SCREENSHOT_DIR) + "/sample-" + what + "-" + std::to_string(GetParam()) +
           ending;
  }
  // The mean of the points of the part's hit shape, in window coordinates;
  // false when that point is not on the shape itself.
  bool ShapeMiddle(CWndMain::Part part, int32_t& x, int32_t& y) {
    CQXF_Control* control = Part(part);
    if (!control) return false;
    const QXRect r = control->GetRect();
    int64_t sx = 0, sy = 0, n = 0;
    for (int32_t j = r.y0; j < r.y1; ++j)
      for (int32_t i = r.x0; i < r.x1; ++i)
        if (control->HitTestShape(i, j)) sx += i, sy += j, ++n;
    if (n == 0) return false;
    x = static_cast<int32_t>(sx / n);
    y = static_cast<int32_t>(sy / n);
    return control->HitTestShape(x, y);
  }
};

TEST_P(SampleAtScale, TheAgreementPageAndTheButtonsMiddlesAsTheScreenShowsThem) {
  At(kAgreement, [&] {
    CWndMain& wizard = Wizard();
    ASSERT_EQ(wizard.GetDpi(), GetParam());
    ASSERT_FALSE(wizard.HasShadow());
    const qxp::WindowHandle native = wizard.GetHwnd();
    const int32_t w = wizard.GetWidth(), h = wizard.GetHeight();
    qxsim::SimScreen picture(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        picture.SetPixel(x, y, gui.RegionContains(native, x, y) ? gui.SurfacePixel(native, x, y)
                                                                : 0xFFFFFFu);
    EXPECT_TRUE(picture.SavePng(Output("agreement", ".png").c_str()));

    std::FILE* out = std::fopen(Output("clicks", ".txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    // Install and Finish share a place; Finish is shown only at the end.
    for (const auto& [part, name] : {std::pair{CWndMain::kAgree, "agree"},
                                     std::pair{CWndMain::kInstall, "install"},
                                     std::pair{CWndMain::kCancel, "cancel"}}) {
      int32_t x = 0, y = 0;
      EXPECT_TRUE(ShapeMiddle(part, x, y)) << name;
      std::fprintf(out, "%s %d %d\n", name, int(x), int(y));
    }
    // The cooler blinks while the pages are up: a screenshot leaves it out.
    const QXRect cooler = Part(CWndMain::kCooler)->GetRect();
    std::fprintf(out, "cooler %d %d %d %d\n", int(cooler.x0), int(cooler.y0), int(cooler.x1),
                 int(cooler.y1));
    std::fclose(out);
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

INSTANTIATE_TEST_SUITE_P(Scales, SampleAtScale, ::testing::Values(96u, 144u, 192u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

}  // namespace
}  // namespace qxtest
