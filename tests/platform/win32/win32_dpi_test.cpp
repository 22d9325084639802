// The display scale on the real thing, under Wine: the process declares
// per-monitor awareness at run time and then sees the scale the prefix is set
// to (QX_EXPECTED_DPI, 96 when unset) for its windows and their monitor.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_gui.h"

namespace {

constexpr char kClass[] = "QX Dpi Frame";

class Handler : public qxp::IWindowHandler {
public:
  explicit Handler(qxp::IGui& gui) : m_gui(gui) {}
  intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
    return m_gui.DefaultHandling(window, message, wParam, lParam);
  }

private:
  qxp::IGui& m_gui;
};

uint32_t ExpectedDpi() {
  const char* value = std::getenv("QX_EXPECTED_DPI");
  return value ? static_cast<uint32_t>(std::atoi(value)) : 96u;
}

TEST(Win32Dpi, AnAwareProcessSeesTheScaleOfItsMonitor) {
  qxwin32::DeclareDpiAwareness();
  qxwin32::DeclareDpiAwareness();  // a second declaration changes nothing
  qxwin32::Win32Gui gui;
  Handler handler{gui};
  ASSERT_TRUE(gui.RegisterWindowClass(kClass, 0, true));
  qxp::WindowParams desc;
  desc.className = kClass;
  desc.title = "qx dpi";
  desc.style = WS_POPUP;
  desc.x = 40;
  desc.y = 40;
  desc.width = 120;
  desc.height = 80;
  desc.handler = &handler;
  const qxp::WindowHandle window = gui.CreateNativeWindow(desc);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(gui.GetWindowDpi(window), ExpectedDpi());
  EXPECT_EQ(gui.GetNearestDpi({40, 40, 160, 120}), ExpectedDpi());
  EXPECT_EQ(gui.GetNearestDpi({-5000, 40, -4900, 120}), ExpectedDpi()) << "off-screen: nearest";
  // An aware process gets its rectangles unscaled, in the monitor's pixels.
  qxp::Rect r;
  ASSERT_TRUE(gui.GetWindowRect(window, r));
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_TRUE(gui.DestroyWindow(window));
  EXPECT_EQ(gui.GetWindowDpi(window), 0u);
  gui.UnregisterWindowClass(kClass);
}

}  // namespace
