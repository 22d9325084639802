#pragma once
#include <cstdint>

#include "platform/handles.h"

// Windows, input and drawing: the part of the operating system that the
// skinned windows and their controls use. The services keep the grain and the
// meaning of the Win32 calls behind them (the call is named beside each), so
// that code written against Windows' documented behaviour keeps it. Message
// numbers, virtual keys, styles and flags are the Win32 values of
// platform/win_messages.h.
//
// Names avoid those that <windows.h> defines as macros (CreateWindow,
// GetMessage, SendMessage, CreateFont...), because the Win32 implementation
// sees this header and <windows.h> together.

namespace qxp {

// Opaque handles (WindowHandle is in platform/handles.h). A null handle is
// "none"; the values mean something only to the implementation that made them.
using DcHandle = struct NativeDc*;
using RegionHandle = struct NativeRegion*;
using BrushHandle = struct NativeBrush*;
using FontHandle = struct NativeFont*;
using BitmapHandle = struct NativeBitmap*;

// Handles travel inside message parameters and results (the device context of
// WM_ERASEBKGND, the brush answered to WM_CTLCOLOREDIT, the special z-order
// positions such as HWND_BOTTOM), as in Win32.
template <class Handle>
Handle HandleFrom(intptr_t value) {
  return reinterpret_cast<Handle>(value);
}
template <class Handle>
intptr_t ValueOf(Handle handle) {
  return reinterpret_cast<intptr_t>(handle);
}

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

// right and bottom exclusive, as RECT.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// MSG.
struct Message {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  uint32_t time = 0;
  Point pt;
};

// WINDOWPOS, which WM_WINDOWPOSCHANGED carries in lParam; the same layout.
struct WindowPos {
  WindowHandle window;
  WindowHandle insertAfter;
  int32_t x, y, cx, cy;
  uint32_t flags;
};

// A window's message handler: what a window procedure is in Win32. The
// implementation calls it for every message of the window it is attached to;
// its result is the window procedure's result. Messages the handler does not
// take go to IGui::DefaultHandling.
class IWindowHandler {
public:
  virtual intptr_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) = 0;

protected:
  ~IWindowHandler() = default;
};

// CreateWindowExA's arguments. className is a class registered with
// RegisterWindowClass or the system class "EDIT". parent is the owner of a
// WS_POPUP window and the parent of a WS_CHILD window; childId is the id of a
// child (the hMenu argument). The handler is attached when CreateWindowExA
// returns: the messages Windows sends during the creation get the default
// handling. The system class needs no handler.
struct WindowParams {
  uint32_t exStyle = 0;
  const char* className = "";
  const char* title = "";
  uint32_t style = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  WindowHandle parent = nullptr;
  uintptr_t childId = 0;
  IWindowHandler* handler = nullptr;
};

// CreateFontA's arguments (a LOGFONT): height < 0 is the character height in
// pixels, > 0 the cell height.
struct FontParams {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  const char* faceName = nullptr;
};

// A DIB section: bottom-up rows (the first row in memory is the bottom row of
// the picture), each padded to a multiple of 4 bytes; 24 bits are blue,
// green, red; 32 bits blue, green, red, alpha. The bits belong to the section.
struct Dib {
  BitmapHandle handle = nullptr;
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  uint32_t stride = 0;
};

enum class GdiResult {
  kOk,
  kNoDeviceContext,  // no screen DC, no compatible DC, or the bitmap cannot be selected
  kFailed,           // the drawing call or the allocation itself failed
};

enum class CursorShape { kArrow, kIBeam };

class IGui {
public:
  virtual ~IGui() = default;

  // --- Classes and windows ---------------------------------------------------
  // RegisterClassExA with the given class style, no extra bytes, no icon, no
  // background brush, no menu, and the arrow cursor or none. Fails (false)
  // when the class already exists.
  virtual bool RegisterWindowClass(const char* name, uint32_t classStyle, bool arrowCursor) = 0;
  // UnregisterClassA; fails while windows of the class exist.
  virtual bool UnregisterWindowClass(const char* name) = 0;
  virtual WindowHandle CreateNativeWindow(const WindowParams& desc) = 0;  // CreateWindowExA
  virtual bool DestroyWindow(WindowHandle window) = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  // Puts a new handler in front of the window's current one (subclassing) and
  // answers the previous handler, to which the new one forwards what it does
  // not take itself; null when the window had only the default handling
  // (forward to DefaultHandling then). For a system class such as "EDIT" the
  // previous handler is the class's own procedure. A null handler leaves the
  // window to the default handling or its class procedure.
  virtual IWindowHandler* SetWindowHandler(WindowHandle window, IWindowHandler* handler) = 0;
  virtual intptr_t DefaultHandling(WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) = 0;  // DefWindowProcA
  virtual intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) = 0;  // SendMessageA
  virtual bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) = 0;  // PostMessageA
  // The owner of a popup, the parent of a child (GetParent).
  virtual WindowHandle GetParent(WindowHandle window) = 0;
  // ShowWindow with an SW_ command; answers whether the window was visible.
  virtual bool ShowWindow(WindowHandle window, int32_t command) = 0;
  virtual bool IsWindowVisible(WindowHandle window) = 0;
  virtual bool UpdateWindow(WindowHandle window) = 0;
  // insertAfter: a window, or HWND_TOP, HWND_BOTTOM... through HandleFrom.
  virtual bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                            int32_t cx, int32_t cy, uint32_t flags) = 0;
  virtual bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                          bool repaint) = 0;
  virtual bool GetWindowRect(WindowHandle window, Rect& rect) = 0;  // screen coordinates
  virtual bool ScreenToClient(WindowHandle window, Point& point) = 0;
  // SetWindowRgn. On success the region belongs to the system: the caller
  // must neither use nor delete it afterwards. Null removes the region.
  virtual bool SetWindowRegion(WindowHandle window, RegionHandle region, bool redraw) = 0;
  // EnableWindow; answers whether the window was disabled before.
  virtual bool EnableWindow(WindowHandle window, bool enable) = 0;
  virtual bool IsWindowEnabled(WindowHandle window) = 0;
  virtual bool SetText(WindowHandle window, const char* text) = 0;  // SetWindowTextA
  // GetWindowTextA: copies at most size − 1 characters and a NUL; answers
  // the number of characters copied.
  virtual int32_t GetText(WindowHandle window, char* buffer, int32_t size) = 0;
  virtual WindowHandle WindowFromPoint(Point screen) = 0;
  // BeginPaint and EndPaint: validates the window without drawing.
  virtual void ValidatePaint(WindowHandle window) = 0;

  // --- The desktop -----------------------------------------------------------
  virtual bool GetWorkArea(Rect& work) = 0;  // SystemParametersInfoA(SPI_GETWORKAREA)
  // The work area of the monitor nearest to a rectangle (MonitorFromRect with
  // MONITOR_DEFAULTTONEAREST, GetMonitorInfoA).
  virtual bool GetNearestWorkArea(const Rect& probe, Rect& work) = 0;
  // The DPI of the monitor a window is on (GetDpiForWindow; 96 is 100 %),
  // and of the monitor nearest to a rectangle (GetDpiForMonitor). Where
  // Windows has neither, the screen's GetDeviceCaps(LOGPIXELSX). 0 for a
  // window that does not exist.
  virtual uint32_t GetWindowDpi(WindowHandle window) = 0;
  virtual uint32_t GetNearestDpi(const Rect& probe) = 0;

  // --- The message loop ------------------------------------------------------
  // GetMessageA for any window: 1 for a message, 0 for WM_QUIT, −1 on failure.
  virtual int32_t GetNextMessage(Message& message) = 0;
  // PeekMessageA: the first queued message for the window (null: any) whose
  // number is in first … last (both 0: any); remove is PM_REMOVE.
  virtual bool PeekNextMessage(Message& message, WindowHandle window, uint32_t first, uint32_t last,
                               bool remove) = 0;
  virtual bool TranslateMessage(const Message& message) = 0;
  virtual intptr_t DispatchToWindow(const Message& message) = 0;  // DispatchMessageA
  virtual void PostQuitMessage(int32_t exitCode) = 0;

  // --- Timers ----------------------------------------------------------------
  // A timer that already exists for the window and id is restarted with the
  // new period.
  virtual bool SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs) = 0;
  virtual bool KillTimer(WindowHandle window, uintptr_t id) = 0;

  // --- Input state -----------------------------------------------------------
  virtual WindowHandle SetCapture(WindowHandle window) = 0;  // answers the previous holder
  virtual bool ReleaseCapture() = 0;
  virtual WindowHandle GetCapture() = 0;
  virtual WindowHandle SetFocus(WindowHandle window) = 0;  // answers the previous focus
  virtual WindowHandle GetFocus() = 0;
  // GetKeyState: high bit set while the key is down, low bit the toggle.
  virtual int16_t GetKeyState(int32_t virtualKey) = 0;
  virtual bool GetCursorPos(Point& screen) = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;  // SetCursor(LoadCursorA(NULL, IDC_...))

  // --- Drawing ---------------------------------------------------------------
  // GetDC of a window (null: the screen) and ReleaseDC.
  virtual DcHandle GetDC(WindowHandle window) = 0;
  virtual void ReleaseDC(WindowHandle window, DcHandle dc) = 0;
  // CreateDIBSection on the screen DC: 24 or 32 bits per pixel, bottom-up.
  // kNoDeviceContext when there is no screen DC, kFailed when the section
  // cannot be made; dib is filled only on kOk.
  virtual GdiResult CreateDib(int32_t width, int32_t height, int32_t bitsPerPixel, Dib& dib) = 0;
  virtual void FreeDib(BitmapHandle bitmap) = 0;  // DeleteObject
  // Copies a width × height rectangle of the section, from (sx, sy) counted
  // from its top row, to (dx, dy) of the device context: a compatible memory
  // DC, GdiFlush, BitBlt with SRCCOPY. kNoDeviceContext when the memory DC
  // cannot be made or the section selected, kFailed when BitBlt fails.
  virtual GdiResult BlitDib(DcHandle dc, int32_t dx, int32_t dy, int32_t width, int32_t height,
                            BitmapHandle bitmap, int32_t sx, int32_t sy) = 0;
  // SelectClipRgn: drawing through dc stays inside the region (client
  // coordinates); the DC keeps a copy, the caller still owns the region.
  // Null removes the clipping.
  virtual bool SelectClipRegion(DcHandle dc, RegionHandle region) = 0;
  // FillRgn of the region into the section with a solid colour (0x00BBGGRR,
  // a COLORREF), through a memory DC.
  virtual bool FillDibRegion(BitmapHandle bitmap, RegionHandle region, uint32_t colour) = 0;
  // UpdateLayeredWindow of a WS_EX_LAYERED window from a 32-bit section of
  // the window's size with premultiplied per-pixel alpha: at the window's
  // top-left, blend AC_SRC_OVER with AC_SRC_ALPHA and constant alpha 255,
  // ULW_ALPHA.
  virtual bool UpdateLayered(WindowHandle window, BitmapHandle bitmap) = 0;
  // Whether UpdateLayered can work here: USER32 exports UpdateLayeredWindow
  // and the windows it makes are composed with their alpha.
  virtual bool LayeredWindowsAvailable() = 0;
  // SetBkColor and SetTextColor (COLORREFs), as a WM_CTLCOLOR... handler does.
  virtual void SetDcColours(DcHandle dc, uint32_t background, uint32_t text) = 0;

  // --- Regions, brushes, fonts -----------------------------------------------
  virtual RegionHandle CreateRectRegion(int32_t left, int32_t top, int32_t right,
                                        int32_t bottom) = 0;
  // ExtCreateRegion from an RDH_RECTANGLES list; the rectangles may touch
  // but the union is what counts.
  virtual RegionHandle CreateRectListRegion(const Rect* rects, uint32_t count,
                                            const Rect& bounds) = 0;
  // CombineRgn(destination, a, b, RGN_...): NULLREGION, SIMPLEREGION,
  // COMPLEXREGION or RGN_ERROR. b is ignored for RGN_COPY.
  virtual int32_t CombineRegion(RegionHandle destination, RegionHandle a, RegionHandle b,
                                int32_t mode) = 0;
  virtual int32_t OffsetRegion(RegionHandle region, int32_t dx, int32_t dy) = 0;
  virtual void FreeRegion(RegionHandle region) = 0;  // DeleteObject
  virtual BrushHandle CreateSolidBrush(uint32_t colour) = 0;
  virtual void FreeBrush(BrushHandle brush) = 0;
  virtual FontHandle MakeFont(const FontParams& desc) = 0;  // CreateFontA
  virtual void FreeFont(FontHandle font) = 0;
};

}  // namespace qxp
