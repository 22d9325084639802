#pragma once
#include "platform/gui.h"

namespace qxwin32 {

// The window, input and drawing services on real Windows: each operation is
// the USER32 or GDI32 call named beside it in platform/gui.h. Every window
// class registered here has one window procedure, which only hands each
// message to the window's handler (kept in GWLP_USERDATA) or, while there is
// none, to DefWindowProcA.
class Win32Gui : public qxp::IGui {
public:
  Win32Gui();

  bool RegisterWindowClass(const char* name, uint32_t classStyle, bool arrowCursor) override;
  bool UnregisterWindowClass(const char* name) override;
  qxp::WindowHandle CreateNativeWindow(const qxp::WindowParams& desc) override;
  bool DestroyWindow(qxp::WindowHandle window) override;
  bool IsWindow(qxp::WindowHandle window) override;
  qxp::IWindowHandler* SetWindowHandler(qxp::WindowHandle window,
                                        qxp::IWindowHandler* handler) override;
  intptr_t DefaultHandling(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override;
  intptr_t SendWindowMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) override;
  bool PostWindowMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  qxp::WindowHandle GetParent(qxp::WindowHandle window) override;
  bool ShowWindow(qxp::WindowHandle window, int32_t command) override;
  bool IsWindowVisible(qxp::WindowHandle window) override;
  bool UpdateWindow(qxp::WindowHandle window) override;
  bool SetWindowPos(qxp::WindowHandle window, qxp::WindowHandle insertAfter, int32_t x, int32_t y,
                    int32_t cx, int32_t cy, uint32_t flags) override;
  bool MoveWindow(qxp::WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool repaint) override;
  bool GetWindowRect(qxp::WindowHandle window, qxp::Rect& rect) override;
  bool ScreenToClient(qxp::WindowHandle window, qxp::Point& point) override;
  bool SetWindowRegion(qxp::WindowHandle window, qxp::RegionHandle region, bool redraw) override;
  bool EnableWindow(qxp::WindowHandle window, bool enable) override;
  bool IsWindowEnabled(qxp::WindowHandle window) override;
  bool SetText(qxp::WindowHandle window, const char* text) override;
  int32_t GetText(qxp::WindowHandle window, char* buffer, int32_t size) override;
  qxp::WindowHandle WindowFromPoint(qxp::Point screen) override;
  void ValidatePaint(qxp::WindowHandle window) override;

  bool GetWorkArea(qxp::Rect& work) override;
  uint32_t GetWindowDpi(qxp::WindowHandle window) override;
  uint32_t GetNearestDpi(const qxp::Rect& probe) override;
  bool GetNearestWorkArea(const qxp::Rect& probe, qxp::Rect& work) override;

  int32_t GetNextMessage(qxp::Message& message) override;
  bool PeekNextMessage(qxp::Message& message, qxp::WindowHandle window, uint32_t first,
                       uint32_t last, bool remove) override;
  bool TranslateMessage(const qxp::Message& message) override;
  intptr_t DispatchToWindow(const qxp::Message& message) override;
  void PostQuitMessage(int32_t exitCode) override;

  bool SetTimer(qxp::WindowHandle window, uintptr_t id, uint32_t periodMs) override;
  bool KillTimer(qxp::WindowHandle window, uintptr_t id) override;

  qxp::WindowHandle SetCapture(qxp::WindowHandle window) override;
  bool ReleaseCapture() override;
  qxp::WindowHandle GetCapture() override;
  qxp::WindowHandle SetFocus(qxp::WindowHandle window) override;
  qxp::WindowHandle GetFocus() override;
  int16_t GetKeyState(int32_t virtualKey) override;
  bool GetCursorPos(qxp::Point& screen) override;
  void SetCursorShape(qxp::CursorShape shape) override;

  qxp::DcHandle GetDC(qxp::WindowHandle window) override;
  void ReleaseDC(qxp::WindowHandle window, qxp::DcHandle dc) override;
  qxp::GdiResult CreateDib(int32_t width, int32_t height, int32_t bitsPerPixel,
                           qxp::Dib& dib) override;
  void FreeDib(qxp::BitmapHandle bitmap) override;
  qxp::GdiResult BlitDib(qxp::DcHandle dc, int32_t dx, int32_t dy, int32_t width, int32_t height,
                         qxp::BitmapHandle bitmap, int32_t sx, int32_t sy) override;
  bool SelectClipRegion(qxp::DcHandle dc, qxp::RegionHandle region) override;
  bool FillDibRegion(qxp::BitmapHandle bitmap, qxp::RegionHandle region, uint32_t colour) override;
  bool UpdateLayered(qxp::WindowHandle window, qxp::BitmapHandle bitmap) override;
  bool LayeredWindowsAvailable() override;
  void SetDcColours(qxp::DcHandle dc, uint32_t background, uint32_t text) override;

  qxp::RegionHandle CreateRectRegion(int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) override;
  qxp::RegionHandle CreateRectListRegion(const qxp::Rect* rects, uint32_t count,
                                         const qxp::Rect& bounds) override;
  int32_t CombineRegion(qxp::RegionHandle destination, qxp::RegionHandle a, qxp::RegionHandle b,
                        int32_t mode) override;
  int32_t OffsetRegion(qxp::RegionHandle region, int32_t dx, int32_t dy) override;
  void FreeRegion(qxp::RegionHandle region) override;
  qxp::BrushHandle CreateSolidBrush(uint32_t colour) override;
  void FreeBrush(qxp::BrushHandle brush) override;
  qxp::FontHandle MakeFont(const qxp::FontParams& desc) override;
  void FreeFont(qxp::FontHandle font) override;

  // Whether this process runs under Wine (ntdll exports wine_get_version).
  bool UnderWine() const { return m_underWine; }

private:
  // UpdateLayeredWindow, looked up at run time: systems before Windows 2000
  // lack it.
  void* m_updateLayered = nullptr;
  bool m_underWine = false;
  // GetDpiForWindow (Windows 10 1607) and GetDpiForMonitor (8.1, SHCORE),
  // looked up at run time for the same reason.
  void* DpiForMonitor();
  void* m_dpiForWindow = nullptr;
  void* m_dpiForMonitor = nullptr;
  bool m_dpiForMonitorTried = false;
};

}  // namespace qxwin32
