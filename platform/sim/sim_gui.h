#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/sim/clock.h"
#include "platform/sim/sim_region.h"
#include "platform/sim/sim_screen.h"

namespace qxsim {

class SimFont;

enum class MouseButton { kLeft, kRight, kMiddle };

// A monitor of the simulated desktop: a part of the screen with its own
// display scale (96 DPI is 100 %).
struct SimMonitor {
  qxp::Rect area;
  uint32_t dpi = 96;
};

// The simulated Windows' window manager, input and GDI: windows with
// position, size, region, visibility, enabled state, owner and z-order; one
// message queue (one thread) with Windows' order of retrieval (posted
// messages, then input, then the quit message, then painting, then timers);
// timers on the virtual clock; capture, focus and activation; input that a
// test injects and that is routed when it is retrieved, as Windows does
// (hit testing with WM_NCHITTEST, WM_SETCURSOR, mouse activation, the move
// loop of a caption drag); DCs, DIB sections, regions, brushes and fonts;
// a virtual screen composed from the desktop and the visible windows, with
// per-pixel alpha for layered windows; and the system class "EDIT" as a small
// single-line model that draws its text with FreeType.
//
// What a real system would refuse or punish (a handle used after it was
// freed or given away, a DC released twice) is refused here too and also
// recorded, so that tests can ask for a clean run.
class SimGui : public qxp::IGui {
public:
  explicit SimGui(VirtualClock& clock, int32_t screenWidth = 1024, int32_t screenHeight = 768);
  ~SimGui() override;

  // --- qxp::IGui ----------------------------------------------------------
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
  bool GetNearestWorkArea(const qxp::Rect& probe, qxp::Rect& work) override;
  uint32_t GetWindowDpi(qxp::WindowHandle window) override;
  uint32_t GetNearestDpi(const qxp::Rect& probe) override;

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
  bool LayeredWindowsAvailable() override { return m_layeredAvailable; }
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

  // --- The simulated machine ----------------------------------------------
  VirtualClock& Clock() { return m_clock; }
  void SetWorkArea(const qxp::Rect& work) { m_workArea = work; }
  // The display scale of the whole screen, one monitor; or monitors that
  // share the screen, the first the primary one with the work area. A
  // top-level window whose monitor changes its scale, or which moves to a
  // monitor of another scale, gets WM_DPICHANGED with a rectangle of its
  // size scaled by new / old DPI at its top-left, or around its centre where
  // the top-left would leave it mostly on another monitor.
  void SetDisplayDpi(uint32_t dpi);
  void SetMonitors(const std::vector<SimMonitor>& monitors);
  void SetDesktopColour(uint32_t rgb);
  // A system without working layered windows (no UpdateLayeredWindow).
  void SetLayeredWindowsAvailable(bool available) { m_layeredAvailable = available; }
  // The TrueType file of the edit field's text (DejaVu Sans Bold by default).
  void SetEditFontFile(const std::string& path);

  // --- Input, as a user gives it --------------------------------------------
  // Each call queues one hardware event; it is routed when the message loop
  // retrieves it. The cursor position changes at once.
  void MoveMouse(int32_t x, int32_t y);
  void PressButton(MouseButton button);
  void ReleaseButton(MouseButton button);
  void Click(int32_t x, int32_t y);  // move, press and release the left button
  void Wheel(int32_t delta);         // in WHEEL_DELTA units (120 a notch)
  void KeyDown(int32_t virtualKey);  // VK_SHIFT, VK_CONTROL, VK_MENU are modifiers
  void KeyUp(int32_t virtualKey);
  void PressKey(int32_t virtualKey);  // down and up
  void TypeChar(char character);      // a WM_CHAR to the focus window
  void TypeText(const char* text);
  // Another application takes the foreground (null) or this one gets it
  // back with the given window active.
  void SetForeground(qxp::WindowHandle window);

  // Runs action when the virtual clock reaches time: a waiting GetNextMessage
  // lets time run to it, so that a test can script input for a whole run.
  void At(uint32_t time, std::function<void()> action);
  void After(uint32_t delay, std::function<void()> action) {
    At(m_clock.Now() + delay, std::move(action));
  }

  // Retrieves and dispatches every message that is ready now, without waiting
  // for time to pass; answers how many there were. Stops at WM_QUIT.
  int32_t RunPending();
  // GetNextMessage had nothing to wait for: no message, no timer, no
  // scheduled action. A real loop would hang there.
  bool Starved() const { return m_starved; }
  bool QuitPosted() const { return m_quitPosted; }
  int32_t ExitCode() const { return m_exitCode; }

  // --- What a test reads ------------------------------------------------------
  const SimScreen& Screen();
  uint32_t ScreenPixel(int32_t x, int32_t y) { return Screen().Pixel(x, y); }
  bool SaveScreenPng(const char* path, const qxp::Rect* area = nullptr) {
    return Screen().SavePng(path, area);
  }
  qxp::CursorShape Cursor() const { return m_cursor; }
  bool CursorSet() const { return m_cursorSet; }
  // The beeps of the default handling (a press on a disabled window).
  const std::vector<uint32_t>& Beeps() const { return m_beeps; }
  qxp::WindowHandle ActiveWindow() const;
  // Top-level windows from the top of the z-order down, hidden ones too.
  std::vector<qxp::WindowHandle> ZOrder() const;
  // Whether a window point (window coordinates) lies in the window's region
  // (everywhere inside the window when it has none).
  bool RegionContains(qxp::WindowHandle window, int32_t x, int32_t y) const;
  uint32_t ExStyle(qxp::WindowHandle window) const;
  uint32_t Style(qxp::WindowHandle window) const;
  // The window's own pixels (0xRRGGBB), what its DCs drew.
  uint32_t SurfacePixel(qxp::WindowHandle window, int32_t x, int32_t y) const;
  qxp::FontHandle EditFont(qxp::WindowHandle edit) const;
  // What a live font was made from (its face name left out), or null.
  const qxp::FontParams* FontSpecOf(qxp::FontHandle font) const;
  // Pixels of the edit field's text scrolled out at its left edge.
  int32_t EditScroll(qxp::WindowHandle edit) const;
  // GDI objects (regions, brushes, fonts, sections, DCs) not yet freed.
  size_t LiveGdiObjects() const;
  // The timers of the window that run.
  size_t TimerCount(qxp::WindowHandle window) const;
  const std::vector<std::string>& Misuses() const { return m_misuses; }

private:
  struct Window {
    uint32_t id = 0;
    std::string className;  // upper case: class names are case-insensitive
    bool isEdit = false;
    bool arrowCursor = false;
    std::string text;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    qxp::Rect rect;       // a top-level window's on the screen, a child's in its parent
    uint32_t parent = 0;  // the owner of a popup, the parent of a child
    bool child = false;
    uintptr_t childId = 0;
    std::vector<uint32_t> children;  // bottom to top
    bool visible = false;
    bool enabled = true;
    qxp::IWindowHandler* handler = nullptr;
    bool hasRegion = false;
    SimRegion region;              // window coordinates
    std::vector<uint8_t> surface;  // RGB, top-down, the window's size
    bool hasLayered = false;
    std::vector<uint8_t> layered;  // premultiplied RGBA, top-down
    bool needsPaint = false;
    bool needsErase = false;
    bool destroying = false;
    uintptr_t editFont = 0;
    size_t caret = 0;         // edit field: the caret's character index
    int32_t editScroll = 0;   // edit field: pixels of its text scrolled out at the left
    uint32_t dpi = 96;        // a top-level window's, as last announced to it
  };
  struct Timer {
    uint32_t window;
    uintptr_t id;
    uint32_t period;
    uint32_t due;
    uint64_t sequence;
  };
  struct Dc {
    uint32_t window = 0;  // 0: the screen
    bool hasClip = false;
    SimRegion clip;
    uint32_t background = 0xFFFFFF;  // COLORREFs
    uint32_t text = 0;
  };
  struct Bitmap {
    qxp::Dib dib;
    std::vector<uint8_t> bits;
  };
  struct Font {
    qxp::FontParams desc;
    std::string faceName;
  };
  struct Input {
    enum Kind { kMove, kDown, kUp, kWheel, kKeyDown, kKeyUp, kChar } kind = kMove;
    qxp::Point pt;
    MouseButton button = MouseButton::kLeft;
    int32_t value = 0;  // virtual key, character or wheel delta
    bool wasDown = false;
    uint32_t time = 0;
    bool converted = false;
    uint64_t sequence = 0;
    qxp::Message message;
  };
  class EditProcedure;
  class DefaultProcedure;

  // sim_gui.cpp: windows and the queue.
  Window* Find(qxp::WindowHandle handle) const;
  Window* FindById(uint32_t id) const;
  qxp::WindowHandle HandleOf(const Window& window) const;
  qxp::WindowHandle HandleOfId(uint32_t id) const;
  qxp::Rect ScreenRectOf(const Window& window) const;
  intptr_t Call(Window& window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void DestroyTree(Window& window);
  void ApplyPos(Window& window, qxp::WindowHandle insertAfter, int32_t x, int32_t y, int32_t cx,
                int32_t cy, uint32_t flags);
  void Restack(Window& window, qxp::WindowHandle insertAfter);
  const SimMonitor& MonitorOf(const qxp::Rect& rect) const;
  void CheckDpi(Window& window);
  void CheckEveryDpi();
  void BringToTop(Window& window);
  void Expose(Window& window);
  void Erase(Window& window);
  std::vector<uint32_t>& SiblingsOf(const Window& window);
  Window* TopLevelOf(Window* window) const;
  bool IsDescendant(const Window* window, const Window* ancestor) const;
  bool Matches(const qxp::Message& m, qxp::WindowHandle window, uint32_t first,
               uint32_t last) const;
  bool TakeMessage(qxp::Message& message, qxp::WindowHandle window, uint32_t first, uint32_t last,
                   bool remove);
  void RunDueActions();
  bool NextWake(uint32_t& time) const;
  qxp::Message MakeMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) const;

  // sim_gui_input.cpp: routing, activation, default handling.
  void QueueInput(const Input& input);
  bool Convert(Input& input);
  Window* HitWindow(qxp::Point screen, intptr_t& hit);
  Window* HitChild(Window& parent, qxp::Point screen);
  void Activate(Window* window, uint32_t how);
  void ActivateNextAfter(Window& window);
  void ChangeFocus(Window* window);
  void EndMoveLoop();
  uint32_t MouseKeyFlags() const;

  // sim_gui_gdi.cpp: GDI objects and the screen.
  template <class T>
  T* FindObject(std::map<uint32_t, std::unique_ptr<T>>& objects, const void* handle,
                const char* what);
  void Record(const std::string& misuse) { m_misuses.push_back(misuse); }
  void Compose();
  void ComposeWindow(const Window& window, const SimRegion& clip);
  SimRegion ScreenRegionOf(const Window& window) const;

  // sim_gui_edit.cpp: the "EDIT" class.
  intptr_t EditMessage(Window& edit, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void PaintEdit(Window& edit);
  void EditChanged(Window& edit);
  void ScrollToCaret(Window& edit);
  SimFont* LoadedEditFont();

  VirtualClock& m_clock;
  SimScreen m_desktop;
  SimScreen m_screen;
  bool m_screenDirty = true;
  qxp::Rect m_workArea;
  std::vector<SimMonitor> m_monitors;
  bool m_layeredAvailable = true;

  std::map<std::string, std::pair<uint32_t, bool>> m_classes;  // upper-case name: style, arrow
  std::map<uint32_t, std::unique_ptr<Window>> m_windows;
  std::vector<uint32_t> m_topLevel;  // bottom to top
  uint32_t m_nextId = 0x100;

  std::deque<qxp::Message> m_posted;
  std::deque<Input> m_input;
  std::vector<Timer> m_timers;
  uint64_t m_timerSequence = 0;
  uint64_t m_inputSequence = 0;
  std::multimap<uint32_t, std::function<void()>> m_actions;
  bool m_quitPending = false;
  bool m_quitPosted = false;
  int32_t m_exitCode = 0;
  bool m_starved = false;

  uint32_t m_active = 0;
  uint32_t m_focus = 0;
  uint32_t m_capture = 0;
  bool m_appActive = false;
  uint8_t m_keys[256] = {};
  bool m_physicalDown[256] = {};
  qxp::Point m_cursorPos;
  qxp::CursorShape m_cursor = qxp::CursorShape::kArrow;
  bool m_cursorSet = false;
  std::vector<uint32_t> m_beeps;
  struct MoveLoop {
    uint32_t window = 0;
    qxp::Point start;
    qxp::Rect startRect;
  } m_moveLoop;

  std::map<uint32_t, std::unique_ptr<SimRegion>> m_regions;
  std::map<uint32_t, std::unique_ptr<uint32_t>> m_brushes;
  std::map<uint32_t, std::unique_ptr<Font>> m_fonts;
  std::map<uint32_t, std::unique_ptr<Bitmap>> m_bitmaps;
  std::map<uint32_t, std::unique_ptr<Dc>> m_dcs;
  std::map<uint32_t, const char*> m_givenAway;  // regions handed to SetWindowRgn
  uint32_t m_nextObject = 0x10000;

  std::unique_ptr<EditProcedure> m_editProcedure;
  std::unique_ptr<DefaultProcedure> m_defaultProcedure;
  std::unique_ptr<SimFont> m_editFont;
  std::string m_editFontFile;
  bool m_editFontTried = false;
  std::vector<std::string> m_misuses;
};

}  // namespace qxsim
