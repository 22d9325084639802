// The window services on the real thing, under Wine: a shaped popup with a
// blitted frame read back from the screen, the edit field, the message loop.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/win32/win32_gui.h"

namespace {

class Recorder : public qxp::IWindowHandler {
public:
  explicit Recorder(qxp::IGui& gui) : m_gui(gui) {}
  intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
    seen.push_back(message);
    if (answer) {
      if (std::optional<intptr_t> result = answer(window, message, wParam, lParam)) return *result;
    }
    return next ? next->OnMessage(window, message, wParam, lParam)
                : m_gui.DefaultHandling(window, message, wParam, lParam);
  }
  int Count(uint32_t message) const {
    int n = 0;
    for (uint32_t m : seen) n += m == message;
    return n;
  }

  std::function<std::optional<intptr_t>(qxp::WindowHandle, uint32_t, uintptr_t, intptr_t)> answer;
  qxp::IWindowHandler* next = nullptr;
  std::vector<uint32_t> seen;

private:
  qxp::IGui& m_gui;
};

constexpr char kClass[] = "QX Test Frame";

class Win32Gui : public ::testing::Test {
protected:
  void SetUp() override {
    gui.RegisterWindowClass(kClass, CS_SAVEBITS, true);
    // The frame paints itself only through explicit blits.
    handler.answer = [](qxp::WindowHandle, uint32_t message, uintptr_t,
                        intptr_t) -> std::optional<intptr_t> {
      if (message == WM_ERASEBKGND) return 1;
      return std::nullopt;
    };
    qxp::WindowParams desc;
    desc.className = kClass;
    desc.title = "qx frame";
    desc.style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    desc.x = kLeft;
    desc.y = kTop;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.handler = &handler;
    window = gui.CreateNativeWindow(desc);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    gui.DestroyWindow(window);
    Pump(50);
    gui.UnregisterWindowClass(kClass);
  }

  // Runs the message loop for a while; the X server shows windows a little later.
  // A hidden edit field of the wizard's style and height in the frame.
  qxp::WindowParams EditField(int32_t width) const {
    qxp::WindowParams desc;
    desc.className = "EDIT";
    desc.title = "EditCtrl";
    desc.style = 0x40001480;
    desc.x = 10;
    desc.y = 20;
    desc.width = width;
    desc.height = 19;
    desc.parent = window;
    return desc;
  }
  void Pump(int ms) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    do {
      qxp::Message m;
      while (gui.PeekNextMessage(m, nullptr, 0, 0, true)) {
        gui.TranslateMessage(m);
        gui.DispatchToWindow(m);
      }
      Sleep(10);
    } while (static_cast<int32_t>(GetTickCount() - end) < 0);
  }

  // A pixel of the screen, read back through the screen DC (0x00BBGGRR).
  static COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
  }

  // Waits until the screen shows colour at (x, y); the last colour seen.
  COLORREF WaitForPixel(int x, int y, COLORREF colour) {
    COLORREF seen = CLR_INVALID;
    for (int i = 0; i < 100 && seen != colour; ++i) {
      Pump(20);
      seen = ScreenPixel(x, y);
    }
    return seen;
  }

  static constexpr int kLeft = 300, kTop = 200, kWidth = 120, kHeight = 80;
  qxwin32::Win32Gui gui;
  Recorder handler{gui};
  qxp::WindowHandle window = nullptr;
};

TEST_F(Win32Gui, WineCountsAsASystemWithoutLayeredWindows) {
  EXPECT_TRUE(gui.UnderWine());
  EXPECT_FALSE(gui.LayeredWindowsAvailable());
}

TEST_F(Win32Gui, AShapedPopupShowsItsFrameInsideTheRegionAndTheDesktopOutside) {
  const COLORREF desktop = ScreenPixel(kLeft - 40, kTop + 40);
  // Rows narrowing towards the bottom: a trapezoid outline.
  std::vector<qxp::Rect> rows;
  for (int y = 0; y < kHeight; ++y) rows.push_back({y / 2, y, kWidth - y / 2, y + 1});
  const qxp::RegionHandle outline = gui.CreateRectListRegion(
      rows.data(), static_cast<uint32_t>(rows.size()), {0, 0, kWidth, kHeight});
  ASSERT_NE(outline, nullptr);
  ASSERT_TRUE(gui.SetWindowRegion(window, outline, false));
  gui.ShowWindow(window, SW_SHOW);
  gui.UpdateWindow(window);
  Pump(200);

  qxp::Dib dib;
  ASSERT_EQ(gui.CreateDib(kWidth, kHeight, 24, dib), qxp::GdiResult::kOk);
  EXPECT_EQ(dib.stride, 360u);
  // Top half red, bottom half blue; the section is bottom-up.
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = dib.bits + static_cast<size_t>(kHeight - 1 - y) * dib.stride;
    for (int x = 0; x < kWidth; ++x) {
      row[x * 3 + 0] = y < kHeight / 2 ? 0 : 255;
      row[x * 3 + 1] = 0;
      row[x * 3 + 2] = y < kHeight / 2 ? 255 : 0;
    }
  }
  const qxp::DcHandle dc = gui.GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gui.BlitDib(dc, 0, 0, kWidth, kHeight, dib.handle, 0, 0), qxp::GdiResult::kOk);
  gui.ReleaseDC(window, dc);
  gui.FreeDib(dib.handle);

  EXPECT_EQ(WaitForPixel(kLeft + 60, kTop + 5, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(WaitForPixel(kLeft + 60, kTop + 70, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(ScreenPixel(kLeft + 2, kTop + 3), RGB(255, 0, 0));  // row 3 starts at x = 1
  // Inside the rectangle, outside the region: the desktop shows through.
  EXPECT_EQ(ScreenPixel(kLeft + 1, kTop + kHeight - 2), desktop);
  EXPECT_EQ(ScreenPixel(kLeft + kWidth - 2, kTop + kHeight - 2), desktop);
  EXPECT_EQ(gui.WindowFromPoint({kLeft + 60, kTop + 40}), window);
  EXPECT_NE(gui.WindowFromPoint({kLeft + 1, kTop + kHeight - 2}), window);

  qxp::Rect r;
  ASSERT_TRUE(gui.GetWindowRect(window, r));
  EXPECT_EQ(r.left, kLeft);
  EXPECT_EQ(r.bottom, kTop + kHeight);
  qxp::Rect work;
  ASSERT_TRUE(gui.GetWorkArea(work));
  qxp::Rect nearest;
  ASSERT_TRUE(gui.GetNearestWorkArea({-500, 10, -400, 30}, nearest));
  EXPECT_EQ(nearest.left, work.left);
  EXPECT_EQ(nearest.right, work.right);
}

TEST_F(Win32Gui, TheEditFieldTellsItsParentAndTakesItsColours) {
  const qxp::BrushHandle brush = gui.CreateSolidBrush(RGB(160, 164, 125));
  int changes = 0;
  handler.answer = [&](qxp::WindowHandle, uint32_t message, uintptr_t wParam,
                       intptr_t) -> std::optional<intptr_t> {
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) ++changes;
    if (message == WM_CTLCOLOREDIT) {
      gui.SetDcColours(reinterpret_cast<qxp::DcHandle>(wParam), RGB(160, 164, 125),
                       RGB(16, 16, 12));
      return reinterpret_cast<intptr_t>(brush);
    }
    return std::nullopt;
  };
  const qxp::WindowHandle edit = gui.CreateNativeWindow(EditField(100));
  ASSERT_NE(edit, nullptr);

  // Subclassed, the field still does its own work behind the new handler.
  Recorder hook{gui};
  hook.next = gui.SetWindowHandler(edit, &hook);
  ASSERT_NE(hook.next, nullptr);
  qxp::FontParams font;
  font.height = -13;
  font.weight = FW_BOLD;
  font.charSet = DEFAULT_CHARSET;
  font.quality = ANTIALIASED_QUALITY;
  font.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const qxp::FontHandle editFont = gui.MakeFont(font);
  ASSERT_NE(editFont, nullptr);
  gui.SendWindowMessage(edit, WM_SETFONT, reinterpret_cast<uintptr_t>(editFont), 0);
  ASSERT_TRUE(gui.SetText(edit, "C:\\Program Files\\"));
  EXPECT_EQ(hook.Count(WM_SETTEXT), 1);
  EXPECT_EQ(changes, 1);
  char text[1000];
  EXPECT_EQ(gui.GetText(edit, text, sizeof text), 17);
  EXPECT_STREQ(text, "C:\\Program Files\\");
  char small[4];
  EXPECT_EQ(gui.GetText(edit, small, sizeof small), 3);
  EXPECT_STREQ(small, "C:\\");

  gui.ShowWindow(window, SW_SHOW);
  gui.ShowWindow(edit, SW_SHOW);
  EXPECT_TRUE(gui.IsWindowVisible(edit));
  EXPECT_EQ(WaitForPixel(kLeft + 108, kTop + 37, RGB(160, 164, 125)), RGB(160, 164, 125));
  EXPECT_GT(handler.Count(WM_CTLCOLOREDIT), 0);
  gui.EnableWindow(edit, false);
  EXPECT_FALSE(gui.IsWindowEnabled(edit));
  Pump(100);
  EXPECT_GT(handler.Count(WM_CTLCOLORSTATIC), 0);

  gui.DestroyWindow(edit);
  gui.FreeFont(editFont);
  gui.FreeBrush(brush);
}

// The wizard's destination field: hidden, with the wizard's size, style and
// font, given a path wider than itself, then the caret at the end and the
// caret scrolled into view; it shows the end and leaves the start out.
TEST_F(Win32Gui, AFieldScrolledToItsCaretShowsTheEndOfALongPath) {
  const qxp::WindowHandle edit = gui.CreateNativeWindow(EditField(363));
  ASSERT_NE(edit, nullptr);
  qxp::FontParams font;
  font.height = -13;
  font.weight = FW_BOLD;
  font.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const qxp::FontHandle editFont = gui.MakeFont(font);
  gui.SendWindowMessage(edit, WM_SETFONT, reinterpret_cast<uintptr_t>(editFont), 0);
  const char path[] = "C:\\Program Files\\Adobe\\Photoshop 8.0\\Plug-Ins\\Caf\xE9 \xDC" "ber Glow\\";
  const int last = static_cast<int>(sizeof path) - 2;
  ASSERT_TRUE(gui.SetText(edit, path));
  const auto x = [&](int index) {
    return static_cast<short>(LOWORD(gui.SendWindowMessage(edit, EM_POSFROMCHAR, index, 0)));
  };
  EXPECT_GT(x(last), 363) << "the path should be wider than the field";
  gui.SendWindowMessage(edit, EM_SETSEL, last + 1, last + 1);
  gui.SendWindowMessage(edit, EM_SCROLLCARET, 0, 0);
  EXPECT_GE(x(last), 0);
  EXPECT_LT(x(last), 363) << "the path's end is out of view";
  EXPECT_LT(x(0), 0) << "the field still shows the path's start";
  // Shown afterwards, it still shows the end.
  gui.ShowWindow(window, SW_SHOW);
  gui.ShowWindow(edit, SW_SHOW);
  Pump(50);
  EXPECT_LT(x(last), 363);
  gui.DestroyWindow(edit);
  gui.FreeFont(editFont);
}

TEST_F(Win32Gui, TimersRangesAndQuitGoThroughTheLoop) {
  ASSERT_TRUE(gui.SetTimer(window, 5, 20));
  gui.PostWindowMessage(window, WM_USER + 3, 7, 0);
  qxp::Message m;
  // A ranged peek leaves what lies outside its range.
  EXPECT_FALSE(gui.PeekNextMessage(m, nullptr, WM_MOUSEMOVE, 0x209, true));
  ASSERT_TRUE(gui.PeekNextMessage(m, nullptr, WM_USER, WM_USER + 10, true));
  EXPECT_EQ(m.wParam, 7u);
  do {
    ASSERT_EQ(gui.GetNextMessage(m), 1);
    gui.DispatchToWindow(m);
  } while (m.message != WM_TIMER);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(m.window, window);
  EXPECT_TRUE(gui.KillTimer(window, 5));
  gui.PostQuitMessage(4);
  while (gui.GetNextMessage(m) == 1) gui.DispatchToWindow(m);
  EXPECT_EQ(m.message, static_cast<uint32_t>(WM_QUIT));
  EXPECT_EQ(m.wParam, 4u);
}

TEST_F(Win32Gui, CaptureAndFocusAnswerThePreviousHolder) {
  gui.ShowWindow(window, SW_SHOW);
  Pump(50);
  gui.SetCapture(window);
  EXPECT_EQ(gui.GetCapture(), window);
  EXPECT_TRUE(gui.ReleaseCapture());
  EXPECT_GT(handler.Count(WM_CAPTURECHANGED), 0);
  EXPECT_EQ(gui.GetCapture(), nullptr);
  gui.SetFocus(window);
  EXPECT_EQ(gui.GetFocus(), window);
  EXPECT_EQ(gui.GetKeyState(VK_SHIFT) & 0x8000, 0);
}

}  // namespace
