// Control hosting and input routing of the skinned window: which control
// gets each mouse, wheel, key, character and timer event, and in what order
// the window's own event operations run.
#include "controls/control.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/win_system_constants.h"
#include "platform/win_messages.h"
#include "window/input_keys.h"
#include "window/timer_ids.h"
#include "window/window.h"
#include "window/window_app.h"

namespace {

constexpr uint32_t kKeyDown = 0x8000;  // GetKeyState's high bit
constexpr uint8_t kModSpace = 16;      // only the accelerator modifiers report it
// The input that FlushInput drops: every mouse message up to the middle
// button's double click, and every key message.
constexpr uint32_t kFlushMouseLast = 0x209;
constexpr uint32_t kFlushKeysLast = 0x108;

bool IsDown(int32_t virtualKey) {
  return (static_cast<uint16_t>(qxp::Gui().GetKeyState(virtualKey)) & kKeyDown) != 0;
}

}  // namespace

CQXF_Control* CQXF_Window::VisibleControl(int32_t index) const {
  CQXF_Control* control = GetControl(index);
  return control && !control->IsHidden() ? control : nullptr;
}

int32_t CQXF_Window::IndexOf(const CQXF_Control* control) const {
  if (!control) return -1;
  for (uint32_t i = 0; i < m_controls.GetCount(); ++i)
    if (m_controls.GetAt(i) == control) return static_cast<int32_t>(i);
  return -1;
}

// --- Left button ----------------------------------------------------------------

void CQXF_Window::LeftButtonDown(int32_t x, int32_t y, uint8_t keys) {
  // Windows moves the window itself there.
  if (IsDragPoint(x, y)) return;
  m_mouseCaptured = true;
  qxp::Gui().SetCapture(m_native);
  const qxwin::ClickSequence::Kind click =
      m_clicks.Press(x, y, qxp::System().Milliseconds(), m_doubleClickTime);

  CQXF_Control* handler = nullptr;
  for (int32_t i = static_cast<int32_t>(m_controls.GetCount()) - 1; i >= 0; --i) {
    CQXF_Control* control = VisibleControl(i);
    if (!control || !control->HitTest(x, y)) continue;
    m_pressedControl = i;
    if (i != m_focusControl) control->SetFocused(true);
    if (control->OnMouseDown(x, y, keys)) {
      handler = control;
      break;
    }
  }
  if (!handler) SetFocusControl(-1);
  OnMouseDown(x, y, keys);
  if (click == qxwin::ClickSequence::kDouble) {
    if (handler) handler->OnDoubleClick(x, y, keys);
    OnDoubleClick(x, y, keys);
  } else if (click == qxwin::ClickSequence::kTriple) {
    if (handler) handler->OnTripleClick(x, y, keys);
    OnTripleClick(x, y, keys);
  }
}

void CQXF_Window::LeftButtonUp(int32_t x, int32_t y, uint8_t keys) {
  m_mouseCaptured = false;
  // After a capture change another window of this thread may hold the
  // capture now; releasing it would end that window's drag.
  if (qxp::Gui().GetCapture() == m_native) qxp::Gui().ReleaseCapture();
  if (CQXF_Control* pressed = GetControl(m_pressedControl)) {
    pressed->OnMouseUp(x, y, keys);
    m_pressedControl = -1;
  } else {
    m_pressedControl = -1;
    for (int32_t i = static_cast<int32_t>(m_controls.GetCount()) - 1; i >= 0; --i) {
      CQXF_Control* control = VisibleControl(i);
      if (control && control->HitTest(x, y) && control->OnMouseUp(x, y, keys)) break;
    }
  }
  OnMouseUp(x, y, keys);
}

// --- Moves and the wheel --------------------------------------------------------

void CQXF_Window::MouseMove(int32_t x, int32_t y, uint8_t keys) {
  if (IsDragPoint(x, y) && qxp::Gui().GetCapture() != m_native) return;
  int32_t newHover = -1;
  if (CQXF_Control* pressed = GetControl(m_pressedControl)) {
    if (m_pressedControl == m_hoverControl) {
      newHover = m_pressedControl;
    } else if (OnHoverChanged(m_pressedControl)) {
      m_hoverControl = m_pressedControl;
      newHover = m_pressedControl;
    }
    pressed->OnMouseMove(x, y, keys);
  } else {
    for (int32_t i = static_cast<int32_t>(m_controls.GetCount()) - 1; i >= 0; --i) {
      CQXF_Control* control = VisibleControl(i);
      if (!control || !control->HitTestShape(x, y)) continue;
      if (newHover == -1) {
        if (i == m_hoverControl) {
          newHover = i;
        } else if (OnHoverChanged(i)) {
          m_hoverControl = i;
          newHover = i;
        }
      }
      if (control->HitTest(x, y) && control->OnMouseMove(x, y, keys)) break;
    }
  }
  if (m_hoverControl != newHover) {
    m_hoverControl = newHover;
    OnHoverChanged(newHover);
  }
  OnMouseMove(x, y, keys);
}

void CQXF_Window::MouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  // A focused edit line scrolls wherever the pointer is.
  bool handled = false;
  CQXF_Control* focus = GetControl(m_focusControl);
  if (focus && focus->GetKind() == qxctl::kEditLine)
    handled = focus->OnMouseWheel(x, y, keys, delta);
  if (handled) return;
  if (CQXF_Control* pressed = GetControl(m_pressedControl)) {
    if (pressed->OnMouseWheel(x, y, keys, delta)) return;
  } else {
    for (int32_t i = static_cast<int32_t>(m_controls.GetCount()) - 1; i >= 0; --i) {
      CQXF_Control* control = VisibleControl(i);
      if (control && control->HitTest(x, y) && control->OnMouseWheel(x, y, keys, delta)) return;
    }
  }
  OnMouseWheel(x, y, keys, delta);
}

// --- Cursor -------------------------------------------------------------------------

bool CQXF_Window::UpdateCursor(int32_t x, int32_t y) {
  qxp::IGui& gui = qxp::Gui();
  if (m_pressedControl < 0) {
    for (int32_t i = static_cast<int32_t>(m_controls.GetCount()) - 1; i >= 0; --i) {
      CQXF_Control* control = VisibleControl(i);
      if (control && control->GetKind() == qxctl::kEditLine && control->HitTest(x, y)) {
        gui.SetCursorShape(qxp::CursorShape::kIBeam);
        return true;
      }
    }
  } else if (CQXF_Control* pressed = VisibleControl(m_pressedControl);
             pressed && pressed->GetKind() == qxctl::kEditLine) {
    gui.SetCursorShape(qxp::CursorShape::kIBeam);
    return true;
  }
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) gui.SetCursorShape(qxp::CursorShape::kArrow);
  return true;
}

void CQXF_Window::UpdateCursorAtCursor() {
  qxp::Point point;
  qxp::Gui().GetCursorPos(point);
  qxp::Gui().ScreenToClient(m_native, point);
  UpdateCursor(point.x, point.y);
}

bool CQXF_Window::SetCursorMessage(intptr_t lParam) {
  qxp::IGui& gui = qxp::Gui();
  const uint32_t mouse = qxw::HighWord(static_cast<uintptr_t>(lParam));
  if (!gui.IsWindowEnabled(m_native) &&
      (mouse == qxw::WM_LBUTTONDOWN || mouse == qxw::WM_RBUTTONDOWN ||
       mouse == qxw::WM_MBUTTONDOWN)) {
    qxp::System().Beep(qxw::kBeepSimple);
  }
  qxp::Point point;
  gui.GetCursorPos(point);
  gui.ScreenToClient(m_native, point);
  return UpdateCursor(point.x, point.y);
}

// --- Keys -----------------------------------------------------------------------------

uint8_t CQXF_Window::ReadKeyModifiers() {
  return static_cast<uint8_t>((IsDown(qxw::VK_MENU) ? qxctl::kModAlt : 0) |
                              (IsDown(qxw::VK_SHIFT) ? qxctl::kModShift : 0) |
                              (IsDown(qxw::VK_CONTROL) ? qxctl::kModCtrl : 0));
}

uint8_t CQXF_Window::GetModifierKeys() {
  return static_cast<uint8_t>(ReadKeyModifiers() | (IsDown(qxw::VK_SPACE) ? kModSpace : 0));
}

void CQXF_Window::DispatchAccelerator(uint8_t key) {
  qxwin::IWindowApp* app = qxwin::WindowApp();
  if (!app || app->GetAcceleratorCount() == 0) return;
  const uint8_t modifiers = GetModifierKeys();
  const uint16_t command =
      app->FindAccelerator(key, (modifiers & qxctl::kModCtrl) != 0,
                           (modifiers & qxctl::kModAlt) != 0, (modifiers & qxctl::kModShift) != 0);
  if (command != qxwin::kNoAcceleratorCommand)
    OnControlNotify(qxctl::kNotifyChildMove, command, "", 0, nullptr);
}

bool CQXF_Window::KeyMessage(uint32_t message, uintptr_t virtualKey) {
  UpdateCursorAtCursor();
  const bool down = message == qxw::WM_KEYDOWN;
  const uint8_t code = qxwin::FrameworkKey(static_cast<uint32_t>(virtualKey));
  if (down) {
    // F1 to F12 go to the dispatch as their key codes, and only once.
    const uint8_t accelerator = code >= qxctl::kKeyF1
                                    ? code
                                    : qxwin::AcceleratorChar(static_cast<uint32_t>(virtualKey));
    if (accelerator) DispatchAccelerator(accelerator);
  }
  if (!code) return false;
  const uint8_t modifiers = ReadKeyModifiers();
  CQXF_Control* focus = GetControl(m_focusControl);
  if (down) {
    if (focus && focus->OnKeyDown(code, modifiers)) return true;
    return OnKeyDown(code, modifiers);
  }
  if (focus) focus->OnKeyUp(code, modifiers);
  return OnKeyUp(code, modifiers);
}

bool CQXF_Window::CharMessage(uintptr_t character) {
  const uint8_t modifiers = ReadKeyModifiers();
  const uint8_t c = static_cast<uint8_t>(character);
  if (CQXF_Control* focus = GetControl(m_focusControl)) focus->OnChar(c, modifiers);
  return OnChar(c, modifiers);
}

bool CQXF_Window::SysKeyMessage(uint32_t message, uintptr_t virtualKey) {
  UpdateCursorAtCursor();
  // Windows reports F10 as a system key.
  if (message == qxw::WM_SYSKEYDOWN && virtualKey == uintptr_t(qxw::VK_F10)) {
    DispatchAccelerator(qxctl::kKeyF10);
    return true;
  }
  return false;
}

// --- Timers -----------------------------------------------------------------------

bool CQXF_Window::SetTimer(uint32_t id, uint32_t periodMs) {
  if (!m_native) return false;
  return qxp::Gui().SetTimer(m_native, id & 0xFFFF, periodMs);
}

bool CQXF_Window::KillTimer(uint32_t id) {
  if (!m_native) return false;
  return qxp::Gui().KillTimer(m_native, id & 0xFFFF);
}

bool CQXF_Window::SetControlTimer(CQXF_Control* control, uint32_t timer, uint32_t periodMs) {
  uint32_t id = 0;
  if (!qxwin::ControlTimerId(timer, IndexOf(control), id)) return false;
  return SetTimer(id, periodMs);
}

bool CQXF_Window::KillControlTimer(CQXF_Control* control, uint32_t timer) {
  uint32_t id = 0;
  if (!qxwin::ControlTimerId(timer, IndexOf(control), id)) return false;
  return KillTimer(id);
}

void CQXF_Window::TimerMessage(uint32_t id) {
  uint32_t timer = 0;
  int32_t index = -1;
  if (!qxwin::SplitControlTimerId(id, timer, index)) {
    OnTimer(id);
    return;
  }
  if (CQXF_Control* control = GetControl(index)) control->OnTimer(timer);
}

void CQXF_Window::FlushInput() {
  qxp::IGui& gui = qxp::Gui();
  qxp::Message message;
  while (gui.PeekNextMessage(message, nullptr, qxw::WM_MOUSEMOVE, kFlushMouseLast, true)) {
  }
  while (gui.PeekNextMessage(message, nullptr, qxw::WM_KEYDOWN, kFlushKeysLast, true)) {
  }
}

// --- The message switch for input ----------------------------------------------

bool CQXF_Window::DispatchInput(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                intptr_t& result) {
  const int32_t x = qxw::XFromParam(lParam);
  const int32_t y = qxw::YFromParam(lParam);
  const uint8_t keys = qxwin::MouseKeys(wParam);
  result = 0;
  switch (message) {
    case qxw::WM_SETCURSOR:
      return SetCursorMessage(lParam);
    case qxw::WM_KEYDOWN:
    case qxw::WM_KEYUP:
      return KeyMessage(message, wParam);
    case qxw::WM_CHAR:
      return CharMessage(wParam);
    case qxw::WM_SYSKEYDOWN:
    case qxw::WM_SYSKEYUP:
      return SysKeyMessage(message, wParam);
    case qxw::WM_TIMER:
      TimerMessage(qxw::LowWord(wParam));
      return true;
    case qxw::WM_MOUSEMOVE:
      MouseMove(x, y, keys);
      return true;
    case qxw::WM_LBUTTONDOWN:
      LeftButtonDown(x, y, keys);
      return true;
    case qxw::WM_LBUTTONUP:
      LeftButtonUp(x, y, keys);
      return true;
    case qxw::WM_RBUTTONDOWN:
      OnRightMouseDown(x, y, keys);
      return true;
    case qxw::WM_RBUTTONUP:
      if (!OnRightMouseUp(x, y, keys)) OnRightClick(x, y, keys);
      return true;
    case qxw::WM_MOUSEWHEEL: {
      // The wheel's point is in screen coordinates.
      qxp::Rect frame;
      GetWindowRect(frame);
      const int32_t delta =
          static_cast<int16_t>(qxw::HighWord(wParam)) / qxw::WHEEL_DELTA;
      MouseWheel(x - frame.left, y - frame.top, qxwin::MouseKeys(qxw::LowWord(wParam)), delta);
      return true;
    }
    case qxw::WM_CAPTURECHANGED:
      // A control never stays pressed when the capture is taken away.
      if (m_mouseCaptured) LeftButtonUp(-1, -1, 0);
      return true;
    default:
      return false;
  }
}
