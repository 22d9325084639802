#include "platform/win32/win32_gui.h"

#include <cstddef>

#include "platform/win32/win32_gui_handles.h"
#include "platform/win32/win32_libraries.h"

namespace qxwin32 {
namespace {

// WM_WINDOWPOSCHANGED hands its WINDOWPOS to code above the boundary as a
// qxp::WindowPos.
static_assert(sizeof(qxp::WindowPos) == sizeof(WINDOWPOS));
static_assert(offsetof(qxp::WindowPos, x) == offsetof(WINDOWPOS, x));
static_assert(offsetof(qxp::WindowPos, cy) == offsetof(WINDOWPOS, cy));
static_assert(offsetof(qxp::WindowPos, flags) == offsetof(WINDOWPOS, flags));
// WM_DPICHANGED's suggested rectangle arrives as a qxp::Rect.
static_assert(sizeof(qxp::Rect) == sizeof(RECT));
static_assert(offsetof(qxp::Rect, bottom) == offsetof(RECT, bottom));

using DpiForWindowFn = UINT(WINAPI*)(HWND);
using DpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

uint32_t ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return USER_DEFAULT_SCREEN_DPI;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<uint32_t>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

qxp::IWindowHandler* HandlerOf(HWND hwnd) {
  return reinterpret_cast<qxp::IWindowHandler*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// The previous procedure of a window of another class (the system's "EDIT")
// that got a handler: messages the handler does not take go back to it.
class NativeProcedure final : public qxp::IWindowHandler {
public:
  explicit NativeProcedure(WNDPROC previous) : m_previous(previous) {}
  intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
    return CallWindowProcA(m_previous, ToHwnd(window), message, wParam, lParam);
  }

private:
  WNDPROC m_previous;
};

const char kNativeProperty[] = "qx.native";

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  qxp::IWindowHandler* handler = HandlerOf(hwnd);
  LRESULT result = handler ? handler->OnMessage(FromHwnd(hwnd), message, wParam, lParam)
                           : DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    if (auto* native = static_cast<NativeProcedure*>(GetPropA(hwnd, kNativeProperty))) {
      RemovePropA(hwnd, kNativeProperty);
      delete native;
    }
  }
  return result;
}

MSG ToMSG(const qxp::Message& m) {
  MSG msg{};
  msg.hwnd = ToHwnd(m.window);
  msg.message = m.message;
  msg.wParam = m.wParam;
  msg.lParam = m.lParam;
  msg.time = m.time;
  msg.pt = {m.pt.x, m.pt.y};
  return msg;
}

qxp::Message FromMSG(const MSG& msg) {
  qxp::Message m;
  m.window = FromHwnd(msg.hwnd);
  m.message = msg.message;
  m.wParam = msg.wParam;
  m.lParam = msg.lParam;
  m.time = msg.time;
  m.pt = {msg.pt.x, msg.pt.y};
  return m;
}

}  // namespace

Win32Gui::Win32Gui() {
  if (HMODULE user32 = GetModuleHandleA("USER32.DLL")) {
    m_updateLayered = reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow"));
    m_dpiForWindow = reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow"));
  }
  if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
    m_underWine = GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }
}

// SHCORE is loaded the first time a monitor's scale is asked for, not at
// start-up: most runs never ask.
void* Win32Gui::DpiForMonitor() {
  if (!m_dpiForMonitorTried) {
    m_dpiForMonitorTried = true;
    if (auto shcore = static_cast<HMODULE>(LoadSystemLibrary("SHCORE.DLL"))) {
      m_dpiForMonitor = reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor"));
    }
  }
  return m_dpiForMonitor;
}

bool Win32Gui::RegisterWindowClass(const char* name, uint32_t classStyle, bool arrowCursor) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = classStyle;
  wc.lpfnWndProc = WindowProcedure;
  wc.hInstance = Instance();
  wc.hCursor = arrowCursor ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc) != 0;
}

bool Win32Gui::UnregisterWindowClass(const char* name) {
  return UnregisterClassA(name, Instance()) != 0;
}

qxp::WindowHandle Win32Gui::CreateNativeWindow(const qxp::WindowParams& desc) {
  HWND hwnd = CreateWindowExA(desc.exStyle, desc.className, desc.title, desc.style, desc.x, desc.y,
                              desc.width, desc.height, ToHwnd(desc.parent),
                              reinterpret_cast<HMENU>(desc.childId), Instance(), nullptr);
  if (hwnd && desc.handler) SetWindowHandler(FromHwnd(hwnd), desc.handler);
  return FromHwnd(hwnd);
}

bool Win32Gui::DestroyWindow(qxp::WindowHandle window) {
  return ::DestroyWindow(ToHwnd(window)) != 0;
}

bool Win32Gui::IsWindow(qxp::WindowHandle window) { return window && ::IsWindow(ToHwnd(window)); }

qxp::IWindowHandler* Win32Gui::SetWindowHandler(qxp::WindowHandle window,
                                                qxp::IWindowHandler* handler) {
  HWND hwnd = ToHwnd(window);
  if (!::IsWindow(hwnd)) return nullptr;
  const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  if (procedure != WindowProcedure) {
    // A window of a class registered elsewhere: subclass it, keeping its
    // procedure as the handler to forward to.
    auto* native = new NativeProcedure(procedure);
    SetPropA(hwnd, kNativeProperty, native);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler ? handler : native));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProcedure));
    return native;
  }
  qxp::IWindowHandler* previous = HandlerOf(hwnd);
  if (!handler) handler = static_cast<NativeProcedure*>(GetPropA(hwnd, kNativeProperty));
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
  return previous;
}

intptr_t Win32Gui::DefaultHandling(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
  return DefWindowProcA(ToHwnd(window), message, wParam, lParam);
}

intptr_t Win32Gui::SendWindowMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
  return SendMessageA(ToHwnd(window), message, wParam, lParam);
}

bool Win32Gui::PostWindowMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) {
  return PostMessageA(ToHwnd(window), message, wParam, lParam) != 0;
}

qxp::WindowHandle Win32Gui::GetParent(qxp::WindowHandle window) {
  return FromHwnd(::GetParent(ToHwnd(window)));
}

bool Win32Gui::ShowWindow(qxp::WindowHandle window, int32_t command) {
  return ::ShowWindow(ToHwnd(window), command) != 0;
}

bool Win32Gui::IsWindowVisible(qxp::WindowHandle window) {
  return ::IsWindowVisible(ToHwnd(window)) != 0;
}

bool Win32Gui::UpdateWindow(qxp::WindowHandle window) {
  return ::UpdateWindow(ToHwnd(window)) != 0;
}

bool Win32Gui::SetWindowPos(qxp::WindowHandle window, qxp::WindowHandle insertAfter, int32_t x,
                            int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
  return ::SetWindowPos(ToHwnd(window), ToHwnd(insertAfter), x, y, cx, cy, flags) != 0;
}

bool Win32Gui::MoveWindow(qxp::WindowHandle window, int32_t x, int32_t y, int32_t width,
                          int32_t height, bool repaint) {
  return ::MoveWindow(ToHwnd(window), x, y, width, height, repaint) != 0;
}

bool Win32Gui::GetWindowRect(qxp::WindowHandle window, qxp::Rect& rect) {
  RECT r;
  if (!::GetWindowRect(ToHwnd(window), &r)) return false;
  rect = FromRECT(r);
  return true;
}

bool Win32Gui::ScreenToClient(qxp::WindowHandle window, qxp::Point& point) {
  POINT p{point.x, point.y};
  if (!::ScreenToClient(ToHwnd(window), &p)) return false;
  point = {p.x, p.y};
  return true;
}

bool Win32Gui::SetWindowRegion(qxp::WindowHandle window, qxp::RegionHandle region, bool redraw) {
  return SetWindowRgn(ToHwnd(window), ToHrgn(region), redraw) != 0;
}

bool Win32Gui::EnableWindow(qxp::WindowHandle window, bool enable) {
  return ::EnableWindow(ToHwnd(window), enable) != 0;
}

bool Win32Gui::IsWindowEnabled(qxp::WindowHandle window) {
  return ::IsWindowEnabled(ToHwnd(window)) != 0;
}

bool Win32Gui::SetText(qxp::WindowHandle window, const char* text) {
  return SetWindowTextA(ToHwnd(window), text) != 0;
}

int32_t Win32Gui::GetText(qxp::WindowHandle window, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  return GetWindowTextA(ToHwnd(window), buffer, size);
}

qxp::WindowHandle Win32Gui::WindowFromPoint(qxp::Point screen) {
  return FromHwnd(::WindowFromPoint(POINT{screen.x, screen.y}));
}

void Win32Gui::ValidatePaint(qxp::WindowHandle window) {
  PAINTSTRUCT ps;
  if (BeginPaint(ToHwnd(window), &ps)) EndPaint(ToHwnd(window), &ps);
}

bool Win32Gui::GetWorkArea(qxp::Rect& work) {
  RECT r;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0)) return false;
  work = FromRECT(r);
  return true;
}

bool Win32Gui::GetNearestWorkArea(const qxp::Rect& probe, qxp::Rect& work) {
  const RECT r = ToRECT(probe);
  HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoA(monitor, &info)) return false;
  work = FromRECT(info.rcWork);
  return true;
}

uint32_t Win32Gui::GetWindowDpi(qxp::WindowHandle window) {
  HWND hwnd = ToHwnd(window);
  if (!::IsWindow(hwnd)) return 0;
  if (m_dpiForWindow) {
    if (UINT dpi = reinterpret_cast<DpiForWindowFn>(m_dpiForWindow)(hwnd)) return dpi;
  }
  RECT r;
  if (DpiForMonitor() && ::GetWindowRect(hwnd, &r)) return GetNearestDpi(FromRECT(r));
  return ScreenDpi();
}

uint32_t Win32Gui::GetNearestDpi(const qxp::Rect& probe) {
  if (void* dpiForMonitor = DpiForMonitor()) {
    const RECT r = ToRECT(probe);
    UINT x = 0, y = 0;
    if (HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
        monitor &&
        SUCCEEDED(reinterpret_cast<DpiForMonitorFn>(dpiForMonitor)(monitor, kEffectiveDpi, &x, &y)) &&
        x > 0) {
      return x;
    }
  }
  return ScreenDpi();
}

int32_t Win32Gui::GetNextMessage(qxp::Message& message) {
  MSG msg;
  const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
  if (result == -1) return -1;
  message = FromMSG(msg);
  return result ? 1 : 0;
}

bool Win32Gui::PeekNextMessage(qxp::Message& message, qxp::WindowHandle window, uint32_t first,
                               uint32_t last, bool remove) {
  MSG msg;
  if (!PeekMessageA(&msg, ToHwnd(window), first, last, remove ? PM_REMOVE : PM_NOREMOVE))
    return false;
  message = FromMSG(msg);
  return true;
}

bool Win32Gui::TranslateMessage(const qxp::Message& message) {
  const MSG msg = ToMSG(message);
  return ::TranslateMessage(&msg) != 0;
}

intptr_t Win32Gui::DispatchToWindow(const qxp::Message& message) {
  const MSG msg = ToMSG(message);
  return DispatchMessageA(&msg);
}

void Win32Gui::PostQuitMessage(int32_t exitCode) { ::PostQuitMessage(exitCode); }

bool Win32Gui::SetTimer(qxp::WindowHandle window, uintptr_t id, uint32_t periodMs) {
  return ::SetTimer(ToHwnd(window), id, periodMs, nullptr) != 0;
}

bool Win32Gui::KillTimer(qxp::WindowHandle window, uintptr_t id) {
  return ::KillTimer(ToHwnd(window), id) != 0;
}

qxp::WindowHandle Win32Gui::SetCapture(qxp::WindowHandle window) {
  return FromHwnd(::SetCapture(ToHwnd(window)));
}

bool Win32Gui::ReleaseCapture() { return ::ReleaseCapture() != 0; }

qxp::WindowHandle Win32Gui::GetCapture() { return FromHwnd(::GetCapture()); }

qxp::WindowHandle Win32Gui::SetFocus(qxp::WindowHandle window) {
  return FromHwnd(::SetFocus(ToHwnd(window)));
}

qxp::WindowHandle Win32Gui::GetFocus() { return FromHwnd(::GetFocus()); }

int16_t Win32Gui::GetKeyState(int32_t virtualKey) { return ::GetKeyState(virtualKey); }

bool Win32Gui::GetCursorPos(qxp::Point& screen) {
  POINT p;
  if (!::GetCursorPos(&p)) return false;
  screen = {p.x, p.y};
  return true;
}

void Win32Gui::SetCursorShape(qxp::CursorShape shape) {
  SetCursor(LoadCursorA(nullptr, shape == qxp::CursorShape::kIBeam ? IDC_IBEAM : IDC_ARROW));
}

}  // namespace qxwin32
