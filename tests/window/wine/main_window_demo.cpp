// Shows the window "Main" of a package file on real Windows (here Wine):
// centred on the work area and shaped by its outline. Escape closes it.
// With --follow-scale the window takes the display scale of its monitor.
// Prints what a test script checks against the screen:
//   work LEFT TOP RIGHT BOTTOM   the work area
//   window X Y WIDTH HEIGHT      where the window was put
//   dpi N                        the display scale it is drawn at
//   shadow 0|1                   whether it got a drop shadow
//   moved X Y                    each new position after a drag
#include <cstdio>
#include <cstring>

#include "controls/control.h"
#include "controls/control_factory.h"
#include "platform/gui.h"
#include "platform/platform.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_gui.h"
#include "platform/win32/win32_system.h"
#include "platform/win_messages.h"
#include "storage/storage.h"
#include "window/window.h"
#include "window/window_app.h"

namespace {

class DemoApp : public qxwin::IWindowApp {
public:
  bool Open(const char* path) {
    m_open = m_storage.OpenFile(path, CQXF_Storage::kRead);
    return m_open;
  }
  CQXF_Storage* GetStorage() override { return m_open ? &m_storage : nullptr; }
  const qxctl::KindEntry* FindControlKind(uint8_t kind) const override {
    return qxctl::FindKind(kind);
  }
  bool GetShadowsEnabled() const override { return true; }
  uint32_t GetAcceleratorCount() const override { return 0; }
  uint16_t FindAccelerator(uint8_t, bool, bool, bool) const override {
    return qxwin::kNoAcceleratorCommand;
  }
  void OnWindowClosing(CQXF_Window*) override {}
  bool FollowsDisplayScale() const override { return followsScale; }

  bool followsScale = false;

private:
  CQXF_Storage m_storage;
  bool m_open = false;
};

class DemoWindow : public CQXF_Window {
public:
  bool OnKeyDown(uint8_t key, uint8_t modifiers) override {
    if (key != qxctl::kKeyEscape) return false;
    Close();
    return true;
  }
};

// Reports every move: the script waits for the line after its drag.
class MoveReporter : public qxp::IWindowHandler {
public:
  intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
    if (message == qxw::WM_EXITSIZEMOVE) {
      qxp::Rect r;
      qxp::Gui().GetWindowRect(window, r);
      std::printf("moved %d %d\n", int(r.left), int(r.top));
      std::fflush(stdout);
    }
    return next->OnMessage(window, message, wParam, lParam);
  }
  qxp::IWindowHandler* next = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const bool follow = argc == 3 && std::strcmp(argv[1], "--follow-scale") == 0;
  if (argc != 2 && !follow) {
    std::fprintf(stderr, "usage: main_window_demo [--follow-scale] PACKAGE\n");
    return 2;
  }
  const char* package = argv[argc - 1];
  if (follow) qxwin32::DeclareDpiAwareness();
  qxwin32::Win32System system;
  qxwin32::Win32Gui gui;
  qxp::SetSystem(&system);
  qxp::SetGui(&gui);
  int result = 0;
  {
    DemoApp app;
    app.followsScale = follow;
    if (!app.Open(package)) {
      std::fprintf(stderr, "cannot open %s\n", package);
      return 1;
    }
    DemoWindow window;
    if (!window.CreateFromResources(-32000, -32000, nullptr, "Main")) {
      std::fprintf(stderr, "window not created: error %u\n", window.GetError());
      return 1;
    }
    qxp::Rect work;
    gui.GetWorkArea(work);
    qxp::Rect r;
    window.GetWindowRect(r);
    std::printf("work %d %d %d %d\n", int(work.left), int(work.top), int(work.right),
                int(work.bottom));
    std::printf("window %d %d %d %d\n", int(r.left), int(r.top), int(r.right - r.left),
                int(r.bottom - r.top));
    std::printf("dpi %u\n", unsigned(window.GetDpi()));
    std::printf("shadow %d\n", window.HasShadow() ? 1 : 0);
    std::fflush(stdout);
    MoveReporter reporter;
    reporter.next = gui.SetWindowHandler(window.GetHwnd(), &reporter);
    window.SetQuitOnDestroy(true);
    window.Compose(-32000, -32000, -32000, -32000);
    window.Show();
    qxp::Message message;
    while ((result = gui.GetNextMessage(message)) > 0) {
      gui.TranslateMessage(message);
      gui.DispatchToWindow(message);
    }
    result = result < 0 ? 1 : 0;
  }
  qxp::SetGui(nullptr);
  qxp::SetSystem(nullptr);
  return result;
}
