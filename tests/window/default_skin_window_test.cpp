// The default skin's window "Main" on the simulated Windows, read from the
// sample package the build makes: placed, shaped, shadowed and dragged as
// the installer will show it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/window/window_fixture.h"

namespace qxtest {
namespace {

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DefaultSkin : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    gui.SetDisplayDpi(Dpi());
    app.followsScale = Follows();
    const Bytes package = ReadFile(QX_SAMPLE_PACKAGE);
    ASSERT_FALSE(package.empty()) << QX_SAMPLE_PACKAGE;
    ASSERT_TRUE(app.Open(package));
    window = std::make_unique<TestWindow>();
    ASSERT_TRUE(window->CreateFromResources(-32000, -32000, nullptr, "Main"))
        << window->GetError();
    window->Compose(-32000, -32000, -32000, -32000);
    window->Show();
    gui.RunPending();
  }
  virtual uint32_t Dpi() const { return 96; }
  virtual bool Follows() const { return false; }
  qxp::Rect Frame() {
    qxp::Rect r;
    gui.GetWindowRect(window->GetHwnd(), r);
    return r;
  }
};

TEST_F(DefaultSkin, MainIsCentredShapedAndShadowed) {
  const uint16_t w = window->GetWidth(), h = window->GetHeight();
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 460);
  const qxp::Rect r = Frame();
  EXPECT_EQ(r.left, (1024 - w) / 2);
  EXPECT_EQ(r.top, (738 - h) / 2);
  // The body's rounded corners lie outside the outline; its middle inside.
  const qxp::WindowHandle native = window->GetHwnd();
  EXPECT_FALSE(gui.RegionContains(native, 0, 0));
  EXPECT_FALSE(gui.RegionContains(native, w - 1, h - 1));
  EXPECT_TRUE(gui.RegionContains(native, w / 2, h / 2));
  // The desktop shows through the corner, past the shadow's faint edge.
  ASSERT_TRUE(window->HasShadow());
  EXPECT_EQ(window->GetShadowWidth(), w + 22);
  EXPECT_EQ(window->GetShadowHeight(), h + 22);
  EXPECT_NE(gui.ScreenPixel(r.left + w / 2, r.top + h / 2), 0xFFFFFFu);
  // The shadow darkens the desktop just right of and below the window.
  EXPECT_LT(gui.ScreenPixel(r.right + 1, r.top + h / 2) & 0xFF, 0xFFu);
  EXPECT_LT(gui.ScreenPixel(r.left + w / 2, r.bottom + 1) & 0xFF, 0xFFu);
  EXPECT_EQ(gui.ScreenPixel(r.right + 20, r.top + h / 2), 0xFFFFFFu);
  gui.SaveScreenPng(QX_SCREENSHOT_DIR "/default-main-sim.png");
}

TEST_F(DefaultSkin, MainIsDraggedByItsCaption) {
  const qxp::Rect before = Frame();
  // The active caption's middle (its picture lies at (474, 30)-(550, 68)).
  ASSERT_TRUE(window->IsDragPoint(512, 49));
  EXPECT_FALSE(window->IsDragPoint(300, 300));
  gui.MoveMouse(before.left + 512, before.top + 49);
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  gui.MoveMouse(before.left + 512 - 150, before.top + 49 + 60);
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  const qxp::Rect after = Frame();
  EXPECT_EQ(after.left, before.left - 150);
  EXPECT_EQ(after.top, before.top + 60);
  qxp::Rect shadow;
  gui.GetWindowRect(window->GetShadowHwnd(), shadow);
  EXPECT_EQ(shadow.left, after.left - 8);
  EXPECT_EQ(shadow.top, after.top - 8);
}

// The same window on a monitor at 150 % and at 200 %: the same size in
// inches, its outline, caption drag and shadow at the monitor's scale.
struct ScaleCase {
  uint32_t monitorDpi;
  bool follows;
  uint32_t dpi;  // the window's
  uint16_t width, height;
  uint16_t blur, offset;
};

class DefaultSkinAtScale : public DefaultSkin, public ::testing::WithParamInterface<ScaleCase> {
protected:
  uint32_t Dpi() const override { return GetParam().monitorDpi; }
  bool Follows() const override { return GetParam().follows; }
};

TEST_P(DefaultSkinAtScale, MainKeepsItsSizeInInches) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(window->GetDpi(), c.dpi);
  const uint16_t w = window->GetWidth(), h = window->GetHeight();
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  const qxp::Rect r = Frame();
  EXPECT_EQ(r.right - r.left, w);
  EXPECT_EQ(r.left, (1024 - w) / 2);
  const qxp::WindowHandle native = window->GetHwnd();
  EXPECT_FALSE(gui.RegionContains(native, 0, 0));
  EXPECT_FALSE(gui.RegionContains(native, w - 1, h - 1));
  EXPECT_TRUE(gui.RegionContains(native, w / 2, h / 2));
  // The caption's middle, where it lies at 100 %, scaled.
  EXPECT_TRUE(window->IsDragPoint(512 * c.dpi / 96, 49 * c.dpi / 96));
  EXPECT_FALSE(window->IsDragPoint(300 * c.dpi / 96, 300 * c.dpi / 96));
  ASSERT_TRUE(window->HasShadow());
  EXPECT_EQ(window->GetShadowOffsetX(), c.offset);
  EXPECT_EQ(window->GetShadowWidth(), w + 4 * c.blur + 6);
  qxp::Rect shadow;
  gui.GetWindowRect(window->GetShadowHwnd(), shadow);
  EXPECT_EQ(shadow.left, r.left - c.offset);
  // The shadow darkens the desktop beside the window where the screen shows it.
  if (r.right + 1 < 1024) EXPECT_LT(gui.ScreenPixel(r.right + 1, r.top + h / 2) & 0xFF, 0xFFu);
}

INSTANTIATE_TEST_SUITE_P(Scales, DefaultSkinAtScale,
                         ::testing::Values(ScaleCase{144, true, 144, 900, 690, 6, 12},
                                           ScaleCase{192, true, 192, 1200, 920, 8, 16},
                                           // an application that does not follow the scale
                                           ScaleCase{192, false, 96, 600, 460, 4, 8}));

}  // namespace
}  // namespace qxtest
