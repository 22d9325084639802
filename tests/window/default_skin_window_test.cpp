// The default skin's window "Main" on the simulated Windows, read from the
// sample package the build makes: placed, shaped, shadowed and dragged as
// the installer will show it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "graphics/display_scale.h"
#include "platform/sim/sim_screen.h"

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
                                           // between 100 and 125 %: the nearer supported scale
                                           ScaleCase{110, true, 120, 750, 575, 5, 10},
                                           ScaleCase{192, true, 192, 1200, 920, 8, 16},
                                           // an application that does not follow the scale
                                           ScaleCase{192, false, 96, 600, 460, 4, 8}));

// The window at 100, 150 and 200 % as Wine shows it: without the layered
// shadow, its outline over the white desktop. The picture is what the Wine
// test compares its screenshot of the same window with, pixel for pixel.
class DefaultSkinAsWineShowsIt : public DefaultSkin, public ::testing::WithParamInterface<uint32_t> {
protected:
  void SetUp() override {
    gui.SetLayeredWindowsAvailable(false);
    DefaultSkin::SetUp();
  }
  uint32_t Dpi() const override { return GetParam(); }
  bool Follows() const override { return true; }
};

TEST_P(DefaultSkinAsWineShowsIt, SavesTheWindowAsTheScreenShowsIt) {
  ASSERT_FALSE(window->HasShadow());
  const uint16_t w = window->GetWidth(), h = window->GetHeight();
  ASSERT_EQ(w, qxgfx::ScaleCoord(600, GetParam()));
  const qxp::WindowHandle native = window->GetHwnd();
  qxsim::SimScreen picture(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      picture.SetPixel(x, y, gui.RegionContains(native, x, y) ? gui.SurfacePixel(native, x, y)
                                                              : 0xFFFFFFu);
    }
  }
  EXPECT_EQ(picture.Pixel(0, 0), 0xFFFFFFu) << "the corner lies outside the outline";
  EXPECT_NE(picture.Pixel(w / 2, h / 2), 0xFFFFFFu);
  // Where the screen shows the whole window, it shows these pixels.
  const qxp::Rect r = Frame();
  if (r.right <= 1024 && r.bottom <= 768) {
    int32_t differ = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        differ += gui.ScreenPixel(r.left + x, r.top + y) != picture.Pixel(x, y);
    EXPECT_EQ(differ, 0);
  }
  const std::string path =
      std::string(QX_SCREENSHOT_DIR) + "/main-window-sim-" + std::to_string(GetParam()) + ".png";
  EXPECT_TRUE(picture.SavePng(path.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Scales, DefaultSkinAsWineShowsIt, ::testing::Values(96u, 144u, 192u));

// The window moving between a monitor at 100 % (the screen's left half)
// and one at another scale (the right half): each WM_DPICHANGED re-renders it
// at the new scale, exactly as if it had been made there.
class DefaultSkinAcrossMonitors : public DefaultSkin {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    app.followsScale = true;
    gui.SetMonitors({{{0, 0, 512, 768}, 96}, {{512, 0, 1024, 768}, 192}});
    const Bytes package = ReadFile(QX_SAMPLE_PACKAGE);
    ASSERT_TRUE(app.Open(package));
    window = Made(-32000, -32000);
    ASSERT_TRUE(window);
  }
  // Main made, composed and shown at (x, y) (both -32000: centred).
  std::unique_ptr<TestWindow> Made(int32_t x, int32_t y) {
    auto made = std::make_unique<TestWindow>();
    if (!made->CreateFromResources(x, y, nullptr, "Main")) {
      ADD_FAILURE() << made->GetError();
      return nullptr;
    }
    made->Compose(-32000, -32000, -32000, -32000);
    made->Show();
    gui.RunPending();
    return made;
  }
  static Bytes FrameBytes(TestWindow& w) {
    CQXF_Image* frame = w.GetLayerSet().GetImage();
    const uint8_t* start = frame->GetPlane(0);
    return Bytes(start, start + size_t{frame->GetPlaneCount()} * frame->GetPlaneSize());
  }
  void MoveTo(int32_t x, int32_t y) {
    gui.SetWindowPos(window->GetHwnd(), nullptr, x, y, 0, 0,
                     qxw::SWP_NOSIZE | qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE);
    gui.RunPending();
  }
  // Everything a scale decides, compared with a window made at that scale:
  // the size, the composed frame byte for byte, the outline where its
  // rounded corners lie, the drag area and the shadow.
  void ExpectSameAs(TestWindow& fresh) {
    ASSERT_EQ(window->GetDpi(), fresh.GetDpi());
    ASSERT_EQ(window->GetWidth(), fresh.GetWidth());
    ASSERT_EQ(window->GetHeight(), fresh.GetHeight());
    const qxp::Rect r = Frame();
    EXPECT_EQ(r.right - r.left, window->GetWidth());
    EXPECT_EQ(r.bottom - r.top, window->GetHeight());
    // The fresh window was shown last and is active: its frame is taken
    // before the first one is active again and shows its active caption.
    const Bytes theirs = FrameBytes(fresh);
    gui.SetForeground(window->GetHwnd());
    gui.RunPending();
    EXPECT_TRUE(FrameBytes(*window) == theirs)
        << "the frame differs from one composed at " << fresh.GetDpi() << " DPI";
    const int32_t w = window->GetWidth(), h = window->GetHeight();
    const int32_t band = qxgfx::ScaleCoord(40, window->GetDpi());
    int32_t outlineDiffers = 0, dragDiffers = 0;
    for (int32_t y = 0; y < h; ++y) {
      const bool edge = y < band || y >= h - band;
      for (int32_t x = 0; x < w; ++x) {
        if (edge && gui.RegionContains(window->GetHwnd(), x, y) !=
                        gui.RegionContains(fresh.GetHwnd(), x, y)) {
          ++outlineDiffers;
        }
        if (window->IsDragPoint(x, y) != fresh.IsDragPoint(x, y)) ++dragDiffers;
      }
    }
    EXPECT_EQ(outlineDiffers, 0);
    EXPECT_EQ(dragDiffers, 0);
    EXPECT_EQ(window->GetShadowOffsetX(), fresh.GetShadowOffsetX());
    EXPECT_EQ(window->GetShadowWidth(), fresh.GetShadowWidth());
    EXPECT_EQ(window->GetShadowHeight(), fresh.GetShadowHeight());
    qxp::Rect shadow;
    gui.GetWindowRect(window->GetShadowHwnd(), shadow);
    EXPECT_EQ(shadow.left, r.left - window->GetShadowOffsetX());
    EXPECT_EQ(shadow.right - shadow.left, window->GetShadowWidth());
  }
};

TEST_F(DefaultSkinAcrossMonitors, MovingAcrossRendersTheWindowAtEachMonitorsScale) {
  ASSERT_EQ(window->GetDpi(), 96u) << "centred, it lies on both halves alike: the first counts";
  const size_t gdiBefore = gui.LiveGdiObjects();
  MoveTo(500, 10);
  EXPECT_EQ(window->GetDpi(), 192u);
  EXPECT_EQ(gui.GetWindowDpi(window->GetHwnd()), 192u);
  // The suggested place: the top-left kept.
  EXPECT_EQ(Frame().left, 500);
  EXPECT_EQ(Frame().top, 10);
  std::unique_ptr<TestWindow> fresh = Made(600, 20);
  ASSERT_TRUE(fresh);
  ExpectSameAs(*fresh);
  fresh.reset();
  // Back on the left: the 100 % window again, nothing lost on the way.
  MoveTo(-100, 10);
  EXPECT_EQ(window->GetDpi(), 96u);
  std::unique_ptr<TestWindow> original = Made(-200, 100);
  ASSERT_TRUE(original);
  ASSERT_EQ(original->GetDpi(), 96u);
  ExpectSameAs(*original);
  original.reset();
  EXPECT_EQ(gui.LiveGdiObjects(), gdiBefore) << "each scale's regions and sections are freed";
  EXPECT_TRUE(gui.Misuses().empty()) << gui.Misuses().front();
}

TEST_F(DefaultSkinAcrossMonitors, AChangeOfTheMonitorsScaleReRendersTheWindowInPlace) {
  const qxp::Rect before = Frame();
  gui.SetDisplayDpi(144);
  gui.RunPending();
  EXPECT_EQ(window->GetDpi(), 144u);
  EXPECT_EQ(Frame().left, before.left);
  std::unique_ptr<TestWindow> fresh = Made(0, 0);
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh->GetDpi(), 144u);
  ExpectSameAs(*fresh);
  // The screen shows the new frame: the window's middle is its frame's middle.
  const qxp::Rect r = Frame();
  CQXF_Image* frame = window->GetLayerSet().GetImage();
  const uint32_t mx = frame->GetWidth() / 2, my = frame->GetHeight() / 2;
  const uint32_t at = my * frame->GetWidth() + mx;
  const uint32_t rgb = uint32_t{frame->GetPlane(0)[at]} << 16 | uint32_t{frame->GetPlane(1)[at]} << 8 |
                       frame->GetPlane(2)[at];
  fresh.reset();
  EXPECT_EQ(gui.ScreenPixel(r.left + int32_t(mx), r.top + int32_t(my)), rgb);
}

TEST_F(DefaultSkinAcrossMonitors, DraggedByItsCaptionOntoTheOtherMonitorItTakesItsScale) {
  const qxp::Rect before = Frame();
  gui.MoveMouse(before.left + 512, before.top + 49);
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  gui.MoveMouse(before.left + 512 + 200, before.top + 49);
  gui.RunPending();
  EXPECT_EQ(window->GetDpi(), 192u);
  EXPECT_EQ(window->GetWidth(), 1200);
  gui.MoveMouse(before.left + 512 + 220, before.top + 49 + 10);
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  const qxp::Rect after = Frame();
  EXPECT_EQ(after.left, before.left + 220) << "the drag goes on at the new size";
  EXPECT_EQ(after.right - after.left, 1200);
  qxp::Rect shadow;
  gui.GetWindowRect(window->GetShadowHwnd(), shadow);
  EXPECT_EQ(shadow.left, after.left - 16);
  EXPECT_EQ(shadow.top, after.top - 16);
}

TEST_F(DefaultSkinAcrossMonitors, AnApplicationThatDoesNotFollowTheScaleKeepsItsWindow) {
  app.followsScale = false;
  MoveTo(500, 10);
  EXPECT_EQ(gui.GetWindowDpi(window->GetHwnd()), 192u);
  EXPECT_EQ(window->GetDpi(), 96u);
  EXPECT_EQ(window->GetWidth(), 600);
  EXPECT_EQ(Frame().right - Frame().left, 600);
}

// With the larger scale on the left, a window grown at its top-left would
// lie mostly on the right again: it takes the place the system suggests
// around its centre and stays on the monitor it moved to.
TEST_F(DefaultSkinAcrossMonitors, ItStaysOnTheMonitorWhoseScaleItTook) {
  MoveTo(450, 10);
  ASSERT_EQ(window->GetDpi(), 192u);
  EXPECT_EQ(Frame().left, 450);
  gui.SetMonitors({{{0, 0, 512, 768}, 192}, {{512, 0, 1024, 768}, 96}});
  EXPECT_EQ(window->GetDpi(), 96u);
  EXPECT_EQ(gui.GetWindowDpi(window->GetHwnd()), 96u);
  EXPECT_EQ(Frame().left, 450);
  MoveTo(200, 10);
  EXPECT_EQ(window->GetDpi(), 192u);
  EXPECT_EQ(gui.GetWindowDpi(window->GetHwnd()), 192u);
  const qxp::Rect r = Frame();
  EXPECT_EQ(r.right - r.left, 1200);
  EXPECT_EQ(r.left, 200 - 300);
  EXPECT_TRUE(gui.Misuses().empty()) << gui.Misuses().front();
}

// A window that re-scales what it built itself hears of the change once the
// window's own parts are at the new scale, before the frame is composed.
TEST_F(DefaultSkinAcrossMonitors, TheDerivedWindowHearsOfTheNewScaleOnce) {
  struct Listening : TestWindow {
    bool OnDpiChanged(uint32_t previousDpi) override {
      seen.push_back({previousDpi, GetDpi(), GetWidth()});
      return true;
    }
    struct Seen {
      uint32_t previous, now;
      uint16_t width;
    };
    std::vector<Seen> seen;
  };
  auto listening = std::make_unique<Listening>();
  ASSERT_TRUE(listening->CreateFromResources(0, 0, nullptr, "Main"));
  listening->Show();
  gui.RunPending();
  gui.SetWindowPos(listening->GetHwnd(), nullptr, 500, 0, 0, 0,
                   qxw::SWP_NOSIZE | qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE);
  gui.RunPending();
  ASSERT_EQ(listening->seen.size(), 1u);
  EXPECT_EQ(listening->seen[0].previous, 96u);
  EXPECT_EQ(listening->seen[0].now, 192u);
  EXPECT_EQ(listening->seen[0].width, 1200);
}

}  // namespace
}  // namespace qxtest
