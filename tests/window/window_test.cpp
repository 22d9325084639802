// The skinned window on the simulated Windows: creation from package
// resources, placement, outline, drop shadow, captions, dragging, painting,
// fonts and destruction.
#include <gtest/gtest.h>

#include "graphics/font.h"
#include "tests/window/window_fixture.h"

namespace qxtest {
namespace {

using Lines = std::vector<std::string>;

constexpr Rgba kRed{200, 0, 0, 255};
constexpr Rgba kGreen{0, 180, 0, 200};
constexpr Rgba kBlue{0, 0, 220, 255};

// The window "Main": a 598 x 447 background whose top-left 10 x 10 corner is
// transparent, an active caption at (474, 30) whose left half is solid
// (alpha 200) and right half transparent, and a blue inactive caption.
SkinPackage MainPackage(bool inactiveCaption = true) {
  SkinPackage p;
  p.Block("UIResources>Windows>Main>Background",
          ImageBlock(0, 0, 598, 447, [](int x, int y) {
            return x < 10 && y < 10 ? Rgba{0, 0, 0, 0} : kRed;
          }));
  p.Block("UIResources>Windows>Main>Caption_Active",
          ImageBlock(474, 30, 100, 20, [](int x, int) {
            return x < 50 ? kGreen : Rgba{0, 0, 0, 0};
          }));
  if (inactiveCaption)
    p.Block("UIResources>Windows>Main>Caption_Inactive", SolidImage(474, 30, 100, 20, kBlue));
  return p;
}

// An opaque layer over another keeps 1 of the colour below, as the layer
// set's blending rounds toward minus infinity.
bool IsAbout(uint32_t pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16}) {
    const int a = (pixel >> shift) & 0xFF, b = (rgb >> shift) & 0xFF;
    if (a - b > 1 || b - a > 1) return false;
  }
  return true;
}

class Window : public WindowTest {
protected:
  TestWindow& Create(const Bytes& package, const char* name = "Main", int32_t x = -32000,
                     int32_t y = -32000) {
    EXPECT_TRUE(app.Open(package));
    window = std::make_unique<TestWindow>();
    created = window->CreateFromResources(x, y, nullptr, name);
    return *window;
  }
  // Composes the whole frame and shows the window, as the application does.
  void ShowAll() {
    window->Compose(-32000, -32000, -32000, -32000);
    window->Show();
    gui.RunPending();
  }
  qxp::Rect RectOf(qxp::WindowHandle w) {
    qxp::Rect r;
    gui.GetWindowRect(w, r);
    return r;
  }
  uint32_t Hit(int32_t screenX, int32_t screenY) {
    return static_cast<uint32_t>(gui.SendWindowMessage(window->GetHwnd(), qxw::WM_NCHITTEST, 0,
                                                       qxw::MakeLParam(screenX, screenY)));
  }

  bool created = false;
};

TEST_F(Window, MainIsCentredOnTheWorkArea) {
  app.shadows = false;
  Create(MainPackage().Build());
  ASSERT_TRUE(created) << window->GetError();
  const qxp::Rect r = RectOf(window->GetHwnd());
  EXPECT_EQ(r.left, 213);
  EXPECT_EQ(r.top, 145);
  EXPECT_EQ(r.right - r.left, 598);
  EXPECT_EQ(r.bottom - r.top, 447);
  EXPECT_EQ(log.Lines(), Lines{"window created 598,447"});
  EXPECT_STREQ(window->GetTitle().GetBuffer(), "Main");
  EXPECT_EQ(gui.Style(window->GetHwnd()), qxw::WS_POPUP | qxw::WS_SYSMENU | qxw::WS_MINIMIZEBOX);
  // Background, active and inactive caption; the background lost its alpha.
  EXPECT_EQ(window->GetLayerSet().GetLayerCount(), 3u);
  EXPECT_EQ(window->GetBackground().GetFormat(), CQXF_Image::kRGB);
}

TEST_F(Window, TheBackgroundsMarginsMakeTheWindowSize) {
  app.shadows = false;
  Create(SkinPackage()
             .Block("UIResources>Windows>W>Background", SolidImage(4, 3, 20, 10, kRed))
             .Build(),
         "W", 0, 0);
  ASSERT_TRUE(created);
  EXPECT_EQ(window->GetWidth(), 28);
  EXPECT_EQ(window->GetHeight(), 16);
  // The outline lies where the background is drawn, inside the margins.
  EXPECT_FALSE(gui.RegionContains(window->GetHwnd(), 3, 3));
  EXPECT_TRUE(gui.RegionContains(window->GetHwnd(), 4, 3));
  EXPECT_TRUE(gui.RegionContains(window->GetHwnd(), 23, 12));
  EXPECT_FALSE(gui.RegionContains(window->GetHwnd(), 24, 12));
}

TEST_F(Window, RequestedPositionsKeepAStripReachable) {
  struct Case {
    int32_t x, y;
    int32_t left, top;
  };
  // A 300 x 200 window on the work area (0, 0)-(1024, 738).
  const Case cases[] = {
      {100, 100, 100, 100},
      {100, -50, 100, 0},     // above the work area: its top
      {-5000, 100, -280, 100},  // far left: 20 pixels stay on it
      {5000, 5000, 1004, 718},
  };
  for (const Case& c : cases) {
    TestWindow w;
    ASSERT_TRUE(w.CreateNative(300, 200, c.x, c.y, nullptr, false, false, "P"));
    const qxp::Rect r = RectOf(w.GetHwnd());
    EXPECT_EQ(r.left, c.left) << c.x << "," << c.y;
    EXPECT_EQ(r.top, c.top) << c.x << "," << c.y;
  }
}

TEST_F(Window, TheOutlineFollowsAlphaAbove128) {
  app.shadows = false;
  // Row 0 of a 4 x 2 background: alpha 128, 129, 255, 0; row 1 solid.
  const uint8_t alpha[2][4] = {{128, 129, 255, 0}, {255, 255, 255, 255}};
  Create(SkinPackage()
             .Block("UIResources>Windows>W>Background",
                    ImageBlock(0, 0, 4, 2,
                               [&](int x, int y) { return Rgba{1, 2, 3, alpha[y][x]}; }))
             .Build(),
         "W", 0, 0);
  ASSERT_TRUE(created);
  const qxp::WindowHandle w = window->GetHwnd();
  EXPECT_FALSE(gui.RegionContains(w, 0, 0));
  EXPECT_TRUE(gui.RegionContains(w, 1, 0));
  EXPECT_TRUE(gui.RegionContains(w, 2, 0));
  EXPECT_FALSE(gui.RegionContains(w, 3, 0));
  EXPECT_TRUE(gui.RegionContains(w, 3, 1));
}

TEST_F(Window, AnOutlineOf4000RectanglesStaysRectangular) {
  app.shadows = false;
  struct Case {
    uint16_t rows;
    bool shaped;
  };
  for (const Case c : {Case{3999, true}, Case{4000, false}}) {
    // One solid pixel in the middle of each row of a 3-pixel-wide background.
    SCOPED_TRACE(c.rows);
    TestApp rowsApp;
    rowsApp.shadows = false;
    ASSERT_TRUE(rowsApp.Open(SkinPackage()
                                 .Block("UIResources>Windows>W>Background",
                                        ImageBlock(0, 0, 3, c.rows,
                                                   [](int x, int) {
                                                     return Rgba{9, 9, 9, uint8_t(x == 1 ? 255 : 0)};
                                                   }))
                                 .Build()));
    TestWindow w;
    ASSERT_TRUE(w.CreateFromResources(0, 0, nullptr, "W"));
    EXPECT_EQ(gui.RegionContains(w.GetHwnd(), 0, 0), !c.shaped);
    EXPECT_TRUE(gui.RegionContains(w.GetHwnd(), 1, c.rows - 2));
    // The rectangular outline leaves out the last column and row.
    EXPECT_FALSE(gui.RegionContains(w.GetHwnd(), 2, 0));
    EXPECT_FALSE(gui.RegionContains(w.GetHwnd(), 1, c.rows - 1) && !c.shaped);
  }
}

TEST_F(Window, TheShadowWindowIsLargerAndBehind) {
  Create(MainPackage().Build());
  ASSERT_TRUE(created) << window->GetError();
  ASSERT_TRUE(window->HasShadow());
  ShowAll();
  const qxp::Rect w = RectOf(window->GetHwnd());
  const qxp::Rect s = RectOf(window->GetShadowHwnd());
  EXPECT_EQ(s.left, w.left - 8);
  EXPECT_EQ(s.top, w.top - 8);
  EXPECT_EQ(s.right - s.left, 598 + 22);
  EXPECT_EQ(s.bottom - s.top, 447 + 22);
  EXPECT_EQ(gui.GetParent(window->GetShadowHwnd()), window->GetHwnd());
  const uint32_t shadowStyle = qxw::WS_EX_NOACTIVATE | qxw::WS_EX_LAYERED |
                               qxw::WS_EX_TRANSPARENT | qxw::WS_EX_NOPARENTNOTIFY;
  EXPECT_EQ(gui.ExStyle(window->GetShadowHwnd()), shadowStyle);
  // Windows keeps an owned window above its owner: the shadow's outline has
  // a hole where the window is, and clicks pass through it.
  EXPECT_TRUE(gui.IsWindowVisible(window->GetShadowHwnd()));
  // The shadow's own outline leaves the window's out.
  EXPECT_FALSE(gui.RegionContains(window->GetShadowHwnd(), 8 + 300, 8 + 200));
  EXPECT_TRUE(gui.RegionContains(window->GetShadowHwnd(), 8 + 598, 8 + 200));
}

TEST_F(Window, TheShadowOnTheScreen) {
  // A solid 200 x 100 background at (300, 300): its outline, drawn 11 pixels
  // into the shadow window that starts at (292, 292), covers the screen's
  // columns 300 to 499.
  Create(SkinPackage()
             .Block("UIResources>Windows>W>Background",
                    SolidImage(0, 0, 200, 100, Rgba{200, 0, 0, 255}))
             .Build(),
         "W", 300, 300);
  ASSERT_TRUE(created) << window->GetError();
  ShowAll();
  // Over white, a black shadow of alpha a shows as 255 - a in every channel.
  const auto alpha = [&](int32_t x, int32_t y) { return 255 - int(gui.ScreenPixel(x, y) & 0xFF); };
  const int32_t mid = 300 + 50;
  // Left of the window only the kernel's last four taps (154, 116, 82, 55)
  // reach into the outline.
  EXPECT_EQ(alpha(299, mid), 200 * 407 / 2397);
  EXPECT_EQ(alpha(292, mid), 0);
  EXPECT_EQ(alpha(291, mid), 0);  // beyond the shadow window
  // Right of the window the outline goes on for 3 pixels: taps 0..9 at the
  // first column, 0..6 where it ends, 0 alone 6 pixels later.
  EXPECT_EQ(alpha(500, mid), 200 * 1798 / 2397);
  EXPECT_EQ(alpha(503, mid), 200 * 1071 / 2397);
  EXPECT_EQ(alpha(509, mid), 200 * 55 / 2397);
  EXPECT_EQ(alpha(510, mid), 0);
  // Below the window likewise, and the corner fades in both directions.
  EXPECT_EQ(alpha(400, 400), 200 * 1798 / 2397);
  EXPECT_LT(alpha(502, 402), alpha(502, 350));
  // Inside the window its own pixels show, untouched by the shadow.
  EXPECT_EQ(gui.ScreenPixel(400, mid), 0xC80000u);
  EXPECT_EQ(gui.ScreenPixel(499, 399), 0xC80000u);
}

TEST_F(Window, TheShadowHidesWhileTheApplicationIsInactiveAndPassesTheFocusOn) {
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  ShowAll();
  const qxp::WindowHandle shadow = window->GetShadowHwnd();
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(gui.IsWindowVisible(shadow));
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(gui.IsWindowVisible(shadow));
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_FALSE(gui.IsWindowVisible(shadow));
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(gui.IsWindowVisible(shadow));
  // The shadow never keeps the keyboard focus and is never hit.
  gui.SendWindowMessage(shadow, qxw::WM_SETFOCUS, 0, 0);
  EXPECT_EQ(gui.GetFocus(), window->GetHwnd());
  EXPECT_EQ(gui.SendWindowMessage(shadow, qxw::WM_NCHITTEST, 0, 0), qxw::HTCLIENT);
  EXPECT_EQ(gui.SendWindowMessage(shadow, qxw::WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(gui.IsWindow(shadow));
}

TEST_F(Window, AWindowWithAParentIsAToolWindowItOwns) {
  app.shadows = false;
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  TestWindow child;
  ASSERT_TRUE(child.CreateNative(100, 50, 10, 10, window.get(), false, true, "Child"));
  EXPECT_EQ(gui.ExStyle(child.GetHwnd()), qxw::WS_EX_TOOLWINDOW);
  EXPECT_EQ(gui.Style(child.GetHwnd()), qxw::WS_POPUP | qxw::WS_CLIPSIBLINGS);
  EXPECT_EQ(gui.GetParent(child.GetHwnd()), window->GetHwnd());
  // Asked to, CreateNative calls OnCreated itself.
  EXPECT_EQ(log.Only("window created").back(), "window created 100,50");
  // Destroying the owner takes the owned window along: neither keeps a
  // dead handle.
  gui.DestroyWindow(window->GetHwnd());
  EXPECT_EQ(window->GetHwnd(), nullptr);
  EXPECT_EQ(child.GetHwnd(), nullptr);
  EXPECT_FALSE(child.SetTimer(1, 10));
}

TEST_F(Window, NoShadowWithoutLayeredWindows) {
  gui.SetLayeredWindowsAvailable(false);
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  EXPECT_FALSE(window->HasShadow());
  EXPECT_EQ(window->GetShadowHwnd(), nullptr);
  // The shadow class was never registered.
  EXPECT_TRUE(gui.RegisterWindowClass(CQXF_Window::kShadowClass, 0, false));
  gui.UnregisterWindowClass(CQXF_Window::kShadowClass);
  ShowAll();
  EXPECT_EQ(gui.ZOrder().size(), 1u);
}

TEST_F(Window, CaptionsFollowActivation) {
  app.shadows = false;
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  ShowAll();
  const qxp::Rect r = RectOf(window->GetHwnd());
  const int32_t x = r.left + 474 + 10, y = r.top + 35;
  // Active: green blended over the red background with alpha 200.
  const uint32_t active = gui.ScreenPixel(x, y);
  EXPECT_NE(active, 0xC80000u);
  EXPECT_NE(active, 0x0000DCu);
  gui.SetForeground(nullptr);
  gui.RunPending();
  EXPECT_TRUE(IsAbout(gui.ScreenPixel(x, y), 0x0000DC));
  gui.SetForeground(window->GetHwnd());
  gui.RunPending();
  EXPECT_EQ(gui.ScreenPixel(x, y), active);
}

TEST_F(Window, AWindowWithOnlyAnActiveCaptionNeverSwitches) {
  app.shadows = false;
  Create(MainPackage(false).AddFolder("UIResources>Buttons>A").Build());
  ASSERT_TRUE(created);
  ShowAll();
  ASSERT_EQ(window->CreateControl(qxctl::kButton, "A"), 0);
  window->GetControl(0)->SetFocused(true);
  const qxp::Rect r = RectOf(window->GetHwnd());
  const uint32_t active = gui.ScreenPixel(r.left + 484, r.top + 35);
  gui.SetForeground(nullptr);
  gui.RunPending();
  EXPECT_EQ(gui.ScreenPixel(r.left + 484, r.top + 35), active);
  EXPECT_EQ(window->GetFocusControl(), -1);
}

TEST_F(Window, DragPointsComeFromTheCaptionAndTheDragArea) {
  app.shadows = false;
  Create(MainPackage()
             .Block("UIResources>Windows>Main>Drag_Area",
                    MaskBlock(560, 30, 20, 10, [](int x, int) { return uint8_t(x < 10 ? 129 : 128); }))
             .Build());
  ASSERT_TRUE(created);
  // Window coordinates: the caption's solid half, its transparent half, the
  // mask's solid and clear parts, and the background.
  EXPECT_TRUE(window->IsDragPoint(474, 30));
  EXPECT_TRUE(window->IsDragPoint(523, 49));
  EXPECT_FALSE(window->IsDragPoint(524, 30));
  EXPECT_FALSE(window->IsDragPoint(550, 35));
  EXPECT_TRUE(window->IsDragPoint(565, 35));  // transparent caption, solid mask
  EXPECT_FALSE(window->IsDragPoint(575, 35));
  EXPECT_TRUE(window->IsDragPoint(579 - 10, 39));
  EXPECT_FALSE(window->IsDragPoint(100, 100));
  // Windows asks in screen coordinates.
  const qxp::Rect r = RectOf(window->GetHwnd());
  EXPECT_EQ(Hit(r.left + 480, r.top + 35), uint32_t(qxw::HTCAPTION));
  EXPECT_EQ(Hit(r.left + 530, r.top + 35), uint32_t(qxw::HTCLIENT));
}

TEST_F(Window, DraggingTheCaptionMovesTheWindowAndItsShadow) {
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  ShowAll();
  const qxp::Rect before = RectOf(window->GetHwnd());
  gui.MoveMouse(before.left + 480, before.top + 35);
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  gui.MoveMouse(before.left + 480 - 100, before.top + 35 + 40);
  gui.RunPending();
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  const qxp::Rect after = RectOf(window->GetHwnd());
  EXPECT_EQ(after.left, before.left - 100);
  EXPECT_EQ(after.top, before.top + 40);
  const qxp::Rect shadow = RectOf(window->GetShadowHwnd());
  EXPECT_EQ(shadow.left, after.left - 8);
  EXPECT_EQ(shadow.top, after.top - 8);
  EXPECT_TRUE(gui.IsWindowVisible(window->GetShadowHwnd()));
  // The press on the caption reached no control and not the window.
  EXPECT_TRUE(log.Only("window down").empty());
}

TEST_F(Window, PaintingThroughEraseAndRedraw) {
  app.shadows = false;
  Create(MainPackage().Build(), "Main", 0, 0);
  ASSERT_TRUE(created);
  ShowAll();
  EXPECT_EQ(gui.ScreenPixel(100, 100), 0xC80000u);
  // The transparent corner is outside the outline: the desktop shows.
  EXPECT_EQ(gui.ScreenPixel(2, 2), 0xFFFFFFu);
  // A changed layer shows after Compose and Redraw of its rectangle only.
  CQXF_Layer patch;
  ASSERT_TRUE(patch.Create(100, 100, 10, 10));
  patch.Fill(0xFF00FF00u, 0x0F, -32000, -32000, -32000, -32000);
  const int32_t index = window->AddLayer(&patch);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(window->ComposeLayer(uint32_t(index)));
  EXPECT_EQ(gui.ScreenPixel(105, 105), 0xC80000u);
  ASSERT_TRUE(window->RedrawLayer(uint32_t(index)));
  EXPECT_TRUE(IsAbout(gui.ScreenPixel(105, 105), 0x00FF00));
  // Once closing, nothing is drawn any more.
  patch.Fill(0xFFFF0000u, 0x0F, -32000, -32000, -32000, -32000);
  window->OnClosing();
  window->Compose(100, 100, 110, 110);
  EXPECT_TRUE(window->Redraw(100, 100, 110, 110));
  EXPECT_TRUE(IsAbout(gui.ScreenPixel(105, 105), 0x00FF00));
  EXPECT_EQ(app.closing, std::vector<CQXF_Window*>{window.get()});
  EXPECT_TRUE(window->IsClosing());
  window.reset();
}

TEST_F(Window, LayerIndicesBeyondTheSet) {
  app.shadows = false;
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  EXPECT_FALSE(window->ComposeLayer(3));
  EXPECT_EQ(window->GetError(), qxerr::kLayerIndex);
  window->ClearError();
  EXPECT_FALSE(window->RedrawLayer(99));
  EXPECT_EQ(window->GetError(), qxerr::kLayerIndex);
}

TEST_F(Window, CreationFailures) {
  app.shadows = false;
  struct Case {
    const char* what;
    SkinPackage package;
    uint16_t error;
  };
  Bytes shortBody = SolidImage(0, 0, 10, 10, kRed);
  shortBody.pop_back();
  const Case cases[] = {
      {"no background", SkinPackage().AddFolder("UIResources>Windows>Main"),
       qxerr::kSkinValueMissing},
      {"background does not unpack",
       SkinPackage().Raw("UIResources>Windows>Main>Background", Bytes{1, 2, 3, 4}),
       qxerr::kSkinValueMissing},
      {"background shorter than its rectangle",
       SkinPackage().Block("UIResources>Windows>Main>Background", shortBody),
       qxerr::kSkinValueMissing},
      {"empty background rectangle",
       SkinPackage().Block("UIResources>Windows>Main>Background", SolidImage(5, 5, 0, 0, kRed)),
       qxerr::kSkinValueMissing},
      {"damaged caption",
       SkinPackage()
           .Block("UIResources>Windows>Main>Background", SolidImage(0, 0, 10, 10, kRed))
           .Raw("UIResources>Windows>Main>Caption_Active", Bytes{9}),
       qxerr::kSkinValueMissing},
  };
  for (const Case& c : cases) {
    TestApp caseApp;
    caseApp.shadows = false;
    ASSERT_TRUE(caseApp.Open(c.package.Build())) << c.what;
    TestWindow w;
    EXPECT_FALSE(w.CreateFromResources(0, 0, nullptr, "Main")) << c.what;
    EXPECT_EQ(w.GetError(), c.error) << c.what;
  }
}

TEST_F(Window, ASecondCreationFails) {
  app.shadows = false;
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  EXPECT_FALSE(window->CreateFromResources(0, 0, nullptr, "Main"));
  EXPECT_EQ(window->GetError(), qxerr::kWindowExists);
  EXPECT_FALSE(window->CreateNative(10, 10, 0, 0, nullptr, false, false, "again"));
  EXPECT_EQ(window->GetError(), qxerr::kWindowExists);
  EXPECT_EQ(window->GetLayerSet().GetLayerCount(), 3u);
}

TEST_F(Window, ClosingAndDestruction) {
  Create(MainPackage().Build());
  ASSERT_TRUE(created);
  ShowAll();
  window->SetQuitOnDestroy(true);
  const qxp::WindowHandle native = window->GetHwnd();
  const qxp::WindowHandle shadow = window->GetShadowHwnd();
  gui.SendWindowMessage(native, qxw::WM_CLOSE, 0, 0);
  gui.RunPending();
  EXPECT_TRUE(window->IsClosing());
  EXPECT_EQ(window->GetHwnd(), nullptr);
  EXPECT_FALSE(gui.IsWindow(native));
  EXPECT_FALSE(gui.IsWindow(shadow));
  EXPECT_TRUE(gui.QuitPosted());
  window.reset();
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
  EXPECT_TRUE(gui.Misuses().empty()) << gui.Misuses().front();
  // Both classes are gone with the window.
  EXPECT_TRUE(gui.RegisterWindowClass(CQXF_Window::kWindowClass, 0, true));
  EXPECT_TRUE(gui.RegisterWindowClass(CQXF_Window::kShadowClass, 0, false));
}

TEST_F(Window, DestroyingALiveWindowCleansUp) {
  Create(MainPackage().AddFolder("UIResources>Buttons>A").Build());
  ASSERT_TRUE(created);
  ShowAll();
  ASSERT_EQ(window->CreateControl(qxctl::kButton, "A"), 0);
  const qxp::WindowHandle native = window->GetHwnd();
  window.reset();
  EXPECT_FALSE(gui.IsWindow(native));
  EXPECT_FALSE(gui.QuitPosted());
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
  EXPECT_TRUE(gui.Misuses().empty()) << gui.Misuses().front();
}

TEST_F(Window, Fonts) {
  app.shadows = false;
  const Bytes font = {'Q', 'X', 'F', '2', 'A', 'A', 0, 1, uint8_t(-5), 2, 2, 255, 255, 255, 255};
  Create(MainPackage()
             .Block("UIResources>Fonts>Small", font)
             .Block("UIResources>Fonts>Bad", Bytes{'Q', 'X', 'F', '1', 'A', 'A'})
             .AddFolder("UIResources>Fonts>Folder")
             .Build());
  ASSERT_TRUE(created);
  EXPECT_EQ(window->LoadFont("Small"), 0);
  EXPECT_EQ(window->LoadFont("Small"), 1);
  ASSERT_NE(window->GetFont(1), nullptr);
  EXPECT_TRUE(window->GetFont(1)->IsLoaded());
  EXPECT_EQ(window->GetFont(2), nullptr);
  struct Case {
    const char* name;
    uint16_t error;
  };
  for (const Case c : {Case{"Missing", qxerr::kInvalidArgument},
                       Case{"Folder", qxerr::kInvalidArgument}, Case{"Bad", qxerr::kFontInvalid}}) {
    window->ClearError();
    EXPECT_EQ(window->LoadFont(c.name), -1) << c.name;
    EXPECT_EQ(window->GetError(), c.error) << c.name;
  }
  TestApp none;
  EXPECT_EQ(window->LoadFont("Small"), -1);
  EXPECT_EQ(window->GetError(), qxerr::kEmptyBuffer);
}

}  // namespace
}  // namespace qxtest
