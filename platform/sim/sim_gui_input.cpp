// Input of the simulated Windows: what a user does, routed the way Windows
// routes it when the message loop retrieves it; capture, focus, activation;
// and DefWindowProc.
#include <algorithm>
#include <cstring>

#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"

namespace qxsim {
namespace {

// Mouse buttons share the key tables with the keyboard: the result indexes both m_physicalDown and
// m_keys. A button that is neither right nor middle counts as left.
int32_t KeyOf(MouseButton button) {
  switch (button) {
    case MouseButton::kRight: return qxw::VK_RBUTTON;
    case MouseButton::kMiddle: return qxw::VK_MBUTTON;
    default: return qxw::VK_LBUTTON;
  }
}

// The kind is 1 for a press, 2 for a release and anything else for a move, as Convert computes it.
// The button's numeric value indexes the tables, so their order (left, right, middle) must match
// MouseButton.
uint32_t ClientMessageOf(int kind, MouseButton button) {
  static const uint32_t kDown[] = {qxw::WM_LBUTTONDOWN, qxw::WM_RBUTTONDOWN, qxw::WM_MBUTTONDOWN};
  static const uint32_t kUp[] = {qxw::WM_LBUTTONUP, qxw::WM_RBUTTONUP, qxw::WM_MBUTTONUP};
  const int b = static_cast<int>(button);
  if (kind == 1) return kDown[b];
  if (kind == 2) return kUp[b];
  return qxw::WM_MOUSEMOVE;
}

uint32_t NonClientOf(uint32_t client) {
  switch (client) {
    case qxw::WM_LBUTTONDOWN: return qxw::WM_NCLBUTTONDOWN;
    case qxw::WM_LBUTTONUP: return qxw::WM_NCLBUTTONUP;
    case qxw::WM_RBUTTONDOWN: return qxw::WM_NCRBUTTONDOWN;
    case qxw::WM_RBUTTONUP: return qxw::WM_NCRBUTTONUP;
    case qxw::WM_MBUTTONDOWN: return qxw::WM_NCMBUTTONDOWN;
    case qxw::WM_MBUTTONUP: return qxw::WM_NCMBUTTONUP;
    default: return qxw::WM_NCMOUSEMOVE;
  }
}

bool IsButtonDown(uint32_t message) {
  return message == qxw::WM_LBUTTONDOWN || message == qxw::WM_RBUTTONDOWN ||
         message == qxw::WM_MBUTTONDOWN;
}

// The right and bottom edges are outside: a rectangle from 10 to 20 contains 10 and 19 but not 20.
// HitWindow relies on this when it turns the point into a pixel index.
bool Inside(const qxp::Rect& r, qxp::Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// MA_ACTIVATEANDEAT and MA_NOACTIVATEANDEAT: the click is consumed.
constexpr intptr_t kActivateAndEat = 2;
constexpr intptr_t kNoActivateAndEat = 4;
// Bits of a key message's lParam.
constexpr uint32_t kContextBit = 1u << 29;
// Tells a repeated press from a first one; it is set on releases as well.
constexpr uint32_t kPreviousStateBit = 1u << 30;
constexpr uint32_t kTransitionBit = 1u << 31;

}  // namespace

// --- Injection -------------------------------------------------------------------

void SimGui::QueueInput(const Input& input) {
  // The event is stamped when it is queued, not when it is retrieved. The sequence number keeps
  // events apart that share one clock time.
  Input in = input;
  in.time = m_clock.Now();
  in.sequence = ++m_inputSequence;
  m_input.push_back(in);
}

void SimGui::MoveMouse(int32_t x, int32_t y) {
  m_cursorPos = {x, y};
  // Windows keeps at most one pending mouse move: the newest position.
  if (!m_input.empty() && m_input.back().kind == Input::kMove && !m_input.back().converted) {
    // The pending event is updated in place, so it keeps its position in the queue and its
    // sequence number. Moves to (5,5) and (9,9) leave one event at (9,9), but a press between them
    // keeps both, because the last event is then no move.
    m_input.back().pt = m_cursorPos;
    m_input.back().time = m_clock.Now();
    return;
  }
  Input in;
  in.kind = Input::kMove;
  in.pt = m_cursorPos;
  QueueInput(in);
}

void SimGui::PressButton(MouseButton button) {
  Input in;
  in.kind = Input::kDown;
  in.pt = m_cursorPos;
  in.button = button;
  // The physical state changes at once, while m_keys follows when Convert handles the event. Code
  // that asks for the key state therefore sees it as of the messages retrieved so far.
  m_physicalDown[KeyOf(button)] = true;
  QueueInput(in);
}

void SimGui::ReleaseButton(MouseButton button) {
  Input in;
  in.kind = Input::kUp;
  in.pt = m_cursorPos;
  in.button = button;
  m_physicalDown[KeyOf(button)] = false;
  QueueInput(in);
}

// Queues the events without delivering them; the window reacts when they are converted.
void SimGui::Click(int32_t x, int32_t y) {
  MoveMouse(x, y);
  PressButton(MouseButton::kLeft);
  ReleaseButton(MouseButton::kLeft);
}

void SimGui::Wheel(int32_t delta) {
  Input in;
  in.kind = Input::kWheel;
  in.pt = m_cursorPos;
  in.value = delta;
  QueueInput(in);
}

void SimGui::KeyDown(int32_t virtualKey) {
  // Convert indexes m_keys with this value unchecked, so codes outside 1 to 255 have to stop here.
  if (virtualKey <= 0 || virtualKey > 255) return;
  Input in;
  in.kind = Input::kKeyDown;
  in.pt = m_cursorPos;
  in.value = virtualKey;
  // Must be read before the next line overwrites it. A second KeyDown without a KeyUp in between
  // thus becomes an auto-repeat, with the previous-state bit set.
  in.wasDown = m_physicalDown[virtualKey];
  m_physicalDown[virtualKey] = true;
  QueueInput(in);
}

void SimGui::KeyUp(int32_t virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return;
  Input in;
  in.kind = Input::kKeyUp;
  in.pt = m_cursorPos;
  in.value = virtualKey;
  // Windows reports the previous state of a released key as down, so this does not depend on
  // m_physicalDown.
  in.wasDown = true;
  m_physicalDown[virtualKey] = false;
  QueueInput(in);
}

void SimGui::PressKey(int32_t virtualKey) {
  KeyDown(virtualKey);
  KeyUp(virtualKey);
}

void SimGui::TypeChar(char character) {
  Input in;
  in.kind = Input::kChar;
  in.pt = m_cursorPos;
  // The cast keeps characters above 127 positive where char is signed: 0xE9 becomes 233, not -23.
  in.value = static_cast<unsigned char>(character);
  QueueInput(in);
}

// Letters, digits and the space go through their keys (and Shift), as typing
// does, so that the window sees WM_KEYDOWN and TranslateMessage makes the
// WM_CHAR; everything else arrives as a character alone.
void SimGui::TypeText(const char* text) {
  for (const char* p = text; p && *p; ++p) {
    const char c = *p;
    int32_t vk = 0;
    bool shift = false;
    if (c >= 'a' && c <= 'z') {
      // The virtual key of a letter is its uppercase ASCII code: 'c' gives 'C', which is 67.
      // Digits and the space also equal their ASCII codes, so they need no conversion.
      vk = c - 'a' + 'A';
    } else if (c >= 'A' && c <= 'Z') {
      vk = c;
      shift = true;
    } else if ((c >= '0' && c <= '9') || c == ' ') {
      vk = c;
    }
    if (!vk) {
      TypeChar(c);
      continue;
    }
    // Shift is held around each capital separately: "AB" queues Shift down, A down, A up, Shift
    // up, and then the same again for B.
    if (shift) KeyDown(qxw::VK_SHIFT);
    PressKey(vk);
    if (shift) KeyUp(qxw::VK_SHIFT);
  }
}

void SimGui::SetForeground(qxp::WindowHandle window) { Activate(Find(window), qxw::WA_ACTIVE); }

// --- Routing ---------------------------------------------------------------------------

uint32_t SimGui::MouseKeyFlags() const {
  // Reads m_keys, not the physical state, so the flags fit the event being converted even if later
  // input is already queued. Convert updates m_keys first, so a left press carries MK_LBUTTON and
  // its release does not.
  uint32_t flags = 0;
  if (m_keys[qxw::VK_LBUTTON] & 0x80) flags |= qxw::MK_LBUTTON;
  if (m_keys[qxw::VK_RBUTTON] & 0x80) flags |= qxw::MK_RBUTTON;
  if (m_keys[qxw::VK_MBUTTON] & 0x80) flags |= qxw::MK_MBUTTON;
  if (m_keys[qxw::VK_SHIFT] & 0x80) flags |= qxw::MK_SHIFT;
  if (m_keys[qxw::VK_CONTROL] & 0x80) flags |= qxw::MK_CONTROL;
  return flags;
}

// The deepest visible, enabled child under the point; disabled children
// leave the input to their parent.
SimGui::Window* SimGui::HitChild(Window& parent, qxp::Point screen) {
  // The last child in the list is the topmost, so the walk runs backwards. The first child that
  // matches wins, and its lower siblings are not tried.
  for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
    Window* child = FindById(*it);
    if (!child || !child->visible || !child->enabled) continue;
    const qxp::Rect r = ScreenRectOf(*child);
    if (!Inside(r, screen)) continue;
    // Regions are relative to the window's own corner, hence the subtraction.
    if (child->hasRegion && !child->region.Contains(screen.x - r.left, screen.y - r.top)) continue;
    return HitChild(*child, screen);
  }
  return &parent;
}

// Top-level windows from the top down: inside the rectangle and the region,
// not a click-through layered window, and not answering HTTRANSPARENT to
// WM_NCHITTEST. A disabled window answers HTERROR without being asked.
SimGui::Window* SimGui::HitWindow(qxp::Point screen, intptr_t& hit) {
  // A copy of the ids, because a WM_NCHITTEST handler may create, destroy or reorder windows while
  // the loop runs. Each id is looked up again when its turn comes.
  const std::vector<uint32_t> order(m_topLevel.rbegin(), m_topLevel.rend());
  for (uint32_t id : order) {
    Window* w = FindById(id);
    if (!w || !w->visible) continue;
    const qxp::Rect r = ScreenRectOf(*w);
    if (!Inside(r, screen)) continue;
    const int32_t x = screen.x - r.left, y = screen.y - r.top;
    if (w->hasRegion && !w->region.Contains(x, y)) continue;
    if (w->exStyle & qxw::WS_EX_LAYERED) {
      // A layered window that has no picture yet cannot be hit either.
      if ((w->exStyle & qxw::WS_EX_TRANSPARENT) || !w->hasLayered) continue;
      const int32_t width = r.right - r.left;
      // The picture has four bytes per pixel, row by row, with alpha last; a fully transparent
      // pixel lets the mouse through. At width 100 the point (3,2) reads byte (2 * 100 + 3) * 4 +
      // 3 = 815. The buffer must therefore match the window's current size.
      if (w->layered[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0) continue;
    }
    if (!w->enabled) {
      // The window is returned rather than skipped, so that it blocks those beneath it and Convert
      // can still send it WM_SETCURSOR.
      hit = qxw::HTERROR;
      return w;
    }
    Window* target = HitChild(*w, screen);
    const uint32_t targetId = target->id;
    const intptr_t answer =
        Call(*target, qxw::WM_NCHITTEST, 0, qxw::MakeLParam(screen.x, screen.y));
    // The handler may have destroyed the window, so the old pointer must not be used. If it is
    // gone, the event is dropped instead of falling to a window below.
    target = FindById(targetId);
    if (!target) return nullptr;
    if (answer == qxw::HTTRANSPARENT) continue;
    hit = answer;
    return target;
  }
  return nullptr;
}

// Unlike HitWindow, this sends no WM_NCHITTEST, looks through disabled windows and ignores the
// transparency of single pixels.
qxp::WindowHandle SimGui::WindowFromPoint(qxp::Point screen) {
  for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it) {
    Window* w = FindById(*it);
    if (!w || !w->visible || !w->enabled) continue;
    const qxp::Rect r = ScreenRectOf(*w);
    if (!Inside(r, screen)) continue;
    if (w->hasRegion && !w->region.Contains(screen.x - r.left, screen.y - r.top)) continue;
    if ((w->exStyle & qxw::WS_EX_LAYERED) && (w->exStyle & qxw::WS_EX_TRANSPARENT)) continue;
    return HandleOf(*HitChild(*w, screen));
  }
  return nullptr;
}

// Turns one hardware event into the message Windows would deliver for it, or
// drops it (false): nothing under the mouse, a disabled window, an eaten
// activation click, the move loop of a caption drag.
bool SimGui::Convert(Input& in) {
  // MoveMouse leaves converted events alone, so the position stays the one the message was built
  // from.
  in.converted = true;
  if (in.kind == Input::kKeyDown || in.kind == Input::kKeyUp) {
    const int32_t vk = in.value;
    const bool down = in.kind == Input::kKeyDown;
    if (down) {
      // The low bit is the toggle state and flips on a first press, not on repeats. Starting at
      // 0x00, a press gives 0x81, the release 0x01, the next press 0x80.
      if (!(m_keys[vk] & 0x80)) m_keys[vk] ^= 1;
      m_keys[vk] |= 0x80;
    } else {
      m_keys[vk] &= ~0x80;
    }
    const bool alt = (m_keys[qxw::VK_MENU] & 0x80) != 0;
    // Alt is tested by its code too: on its own release the down bit is already cleared, yet the
    // message must still be WM_SYSKEYUP.
    bool system = alt || vk == qxw::VK_F10 || vk == qxw::VK_MENU;
    Window* target = FindById(m_focus);
    if (!target) {
      // Without a focus window the active window gets the keys as system keys.
      target = FindById(m_active);
      system = true;
    }
    if (!target) return false;
    const uint32_t number = down ? (system ? qxw::WM_SYSKEYDOWN : qxw::WM_KEYDOWN)
                                 : (system ? qxw::WM_SYSKEYUP : qxw::WM_KEYUP);
    // The low bits hold a repeat count of 1. A plain key release ends up as 0xC0000001: count,
    // previous state and transition.
    uint32_t flags = 1;
    if (alt) flags |= kContextBit;
    if (in.wasDown) flags |= kPreviousStateBit;
    if (!down) flags |= kTransitionBit;
    in.message = MakeMessage(HandleOf(*target), number, static_cast<uintptr_t>(vk),
                             static_cast<intptr_t>(flags));
  } else if (in.kind == Input::kChar) {
    // Characters need a focus window; the active window does not stand in for it as it does for
    // keys and the wheel.
    Window* target = FindById(m_focus);
    if (!target) return false;
    in.message = MakeMessage(HandleOf(*target), qxw::WM_CHAR, static_cast<uintptr_t>(in.value), 1);
  } else if (in.kind == Input::kWheel) {
    // The wheel follows the focus, not the window under the mouse. Its lParam stays in screen
    // coordinates.
    Window* target = FindById(m_focus);
    if (!target) target = FindById(m_active);
    if (!target) return false;
    in.message = MakeMessage(HandleOf(*target), qxw::WM_MOUSEWHEEL,
                             qxw::MakeLong(static_cast<int32_t>(MouseKeyFlags()), in.value),
                             qxw::MakeLParam(in.pt.x, in.pt.y));
  } else {
    const int kind = in.kind == Input::kDown ? 1 : in.kind == Input::kUp ? 2 : 0;
    const uint32_t number = ClientMessageOf(kind, in.button);
    // Updated before any routing, so that the button state stays right even when the event is
    // dropped further down.
    if (kind == 1) m_keys[KeyOf(in.button)] |= 0x80;
    if (kind == 2) m_keys[KeyOf(in.button)] &= ~0x80;

    // While a window is being dragged, moves and buttons are consumed here and reach no window.
    // Its place is computed from the start of the drag, so rounding or skipped moves cannot add
    // up: left edge 100, press at 150, mouse at 170 gives 100 + 170 - 150 = 120.
    if (m_moveLoop.window) {
      Window* moving = FindById(m_moveLoop.window);
      if (!moving) {
        // The dragged window was destroyed; the loop ends and this event takes the normal route
        // below.
        m_moveLoop = {};
      } else {
        if (kind == 0) {
          SetWindowPos(HandleOf(*moving), nullptr,
                       m_moveLoop.startRect.left + in.pt.x - m_moveLoop.start.x,
                       m_moveLoop.startRect.top + in.pt.y - m_moveLoop.start.y, 0, 0,
                       qxw::SWP_NOSIZE | qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE);
        } else if (kind == 2 && in.button == MouseButton::kLeft) {
          EndMoveLoop();
        }
        return false;
      }
    }

    // A captured window gets the event as client input wherever the mouse is, without hit test,
    // WM_SETCURSOR or activation. Its coordinates can then be negative or beyond its size.
    Window* target = FindById(m_capture);
    intptr_t hit = qxw::HTCLIENT;
    if (!target) {
      target = HitWindow(in.pt, hit);
      if (!target) return false;
      const uint32_t id = target->id;
      // Sent before the HTERROR check on purpose: the default handling of this message beeps when
      // a disabled window is clicked.
      Call(*target, qxw::WM_SETCURSOR, static_cast<uintptr_t>(qxp::ValueOf(HandleOf(*target))),
           qxw::MakeLParam(static_cast<int32_t>(hit), static_cast<int32_t>(number)));
      target = FindById(id);
      if (!target || hit == qxw::HTERROR) return false;
      if (kind == 1) {
        Window* top = TopLevelOf(target);
        // A window that is already active, or refuses activation by style, is not asked, and the
        // click goes through.
        if (top && top->id != m_active && !(top->exStyle & qxw::WS_EX_NOACTIVATE)) {
          const uint32_t topId = top->id;
          const intptr_t answer = Call(
              *target, qxw::WM_MOUSEACTIVATE, static_cast<uintptr_t>(qxp::ValueOf(HandleOf(*top))),
              qxw::MakeLParam(static_cast<int32_t>(hit), static_cast<int32_t>(number)));
          if (answer == qxw::MA_ACTIVATE || answer == kActivateAndEat) {
            Activate(FindById(topId), qxw::WA_CLICKACTIVE);
          }
          // Checked after the activation, so that kActivateAndEat still activates the window
          // before the click is dropped.
          if (answer == kActivateAndEat || answer == kNoActivateAndEat) return false;
          target = FindById(id);
          if (!target) return false;
        }
      }
    }
    if (hit == qxw::HTCLIENT) {
      // Client messages count from the window's corner: with the window at (100,50), a click at
      // (130,60) arrives as (30,10). Non-client messages keep screen coordinates and carry the hit
      // code in wParam.
      const qxp::Rect r = ScreenRectOf(*target);
      in.message = MakeMessage(HandleOf(*target), number, MouseKeyFlags(),
                               qxw::MakeLParam(in.pt.x - r.left, in.pt.y - r.top));
    } else {
      in.message = MakeMessage(HandleOf(*target), NonClientOf(number), static_cast<uintptr_t>(hit),
                               qxw::MakeLParam(in.pt.x, in.pt.y));
    }
  }
  // The message tells when and where the input happened, however late it is retrieved.
  in.message.time = in.time;
  in.message.pt = in.pt;
  return true;
}

// --- Activation, focus, capture -----------------------------------------------------------

void SimGui::Activate(Window* window, uint32_t how) {
  // Handlers called below may destroy windows, so ids are kept and looked up again before each
  // use. A null window means that no window of the application stays active.
  const uint32_t newId = window ? window->id : 0;
  // Raises the window even if it is already active and nothing else changes.
  if (window) BringToTop(*window);
  if (newId == m_active) return;
  const uint32_t oldId = m_active;
  const qxp::WindowHandle newHandle = window ? HandleOf(*window) : nullptr;
  const qxp::WindowHandle oldHandle = oldId ? HandleOfId(oldId) : nullptr;
  if (Window* old = FindById(oldId)) {
    Call(*old, qxw::WM_NCACTIVATE, 0, 0);
    if ((old = FindById(oldId))) {
      Call(*old, qxw::WM_ACTIVATE, qxw::MakeLong(qxw::WA_INACTIVE, 0), qxp::ValueOf(newHandle));
    }
  }
  // The focus lives inside the active window: it leaves with the activation.
  if (Window* focus = FindById(m_focus);
      focus && (!newId || !IsDescendant(focus, FindById(newId)))) {
    // Done while the old window is still m_active, and before the new window's WM_ACTIVATE, whose
    // default handling sets the focus again.
    ChangeFocus(nullptr);
  }
  // Must be set before WM_ACTIVATE goes out: SetFocus, called by its default handling, would
  // otherwise start another activation.
  m_active = newId;
  // WM_ACTIVATEAPP is sent when the application gains its first active window or loses its last
  // one; switching between two of its windows sends none.
  if ((newId != 0) != m_appActive) {
    m_appActive = newId != 0;
    const std::vector<uint32_t> tops = m_topLevel;
    for (uint32_t id : tops) {
      if (Window* t = FindById(id)) Call(*t, qxw::WM_ACTIVATEAPP, m_appActive, 0);
    }
  }
  Window* w = FindById(newId);
  if (!w) return;
  Call(*w, qxw::WM_NCACTIVATE, 1, 0);
  if ((w = FindById(newId))) {
    Call(*w, qxw::WM_ACTIVATE, qxw::MakeLong(static_cast<int32_t>(how), 0),
         qxp::ValueOf(oldHandle));
  }
}

// Another of the application's windows takes over, or another application.
void SimGui::ActivateNextAfter(Window& window) {
  for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it) {
    Window* w = FindById(*it);
    if (!w || w == &window || !w->visible || !w->enabled || (w->exStyle & qxw::WS_EX_NOACTIVATE)) {
      continue;
    }
    // Handlers may change m_topLevel during this call, so the iterator must not be used
    // afterwards.
    Activate(w, qxw::WA_ACTIVE);
    return;
  }
  Activate(nullptr, qxw::WA_INACTIVE);
}

void SimGui::ChangeFocus(Window* window) {
  const uint32_t newId = window ? window->id : 0;
  if (newId == m_focus) return;
  const uint32_t oldId = m_focus;
  // Changed before the messages go out, so a WM_KILLFOCUS handler that calls GetFocus already sees
  // the new window.
  m_focus = newId;
  if (Window* old = FindById(oldId)) {
    Call(*old, qxw::WM_KILLFOCUS,
         static_cast<uintptr_t>(qxp::ValueOf(newId ? HandleOfId(newId) : nullptr)), 0);
  }
  if (Window* w = FindById(newId)) {
    Call(*w, qxw::WM_SETFOCUS,
         static_cast<uintptr_t>(qxp::ValueOf(oldId ? HandleOfId(oldId) : nullptr)), 0);
  }
}

qxp::WindowHandle SimGui::SetFocus(qxp::WindowHandle handle) {
  const qxp::WindowHandle previous = m_focus ? HandleOfId(m_focus) : nullptr;
  // Clearing the focus leaves the active window as it is; keys then reach that window as system
  // keys.
  if (!handle) {
    ChangeFocus(nullptr);
    return previous;
  }
  Window* w = Find(handle);
  if (!w) return nullptr;
  const uint32_t id = w->id;
  Window* top = TopLevelOf(w);
  // Activation comes first because its default handling puts the focus on the top-level window.
  // The ChangeFocus below then moves it on to the window asked for.
  if (top && top->id != m_active) Activate(top, qxw::WA_ACTIVE);
  ChangeFocus(FindById(id));
  return previous;
}

qxp::WindowHandle SimGui::GetFocus() { return m_focus ? HandleOfId(m_focus) : nullptr; }

qxp::WindowHandle SimGui::SetCapture(qxp::WindowHandle handle) {
  Window* w = Find(handle);
  const qxp::WindowHandle previous = m_capture ? HandleOfId(m_capture) : nullptr;
  // An unknown handle leaves the capture unchanged, and capturing again for the same window sends
  // no message.
  if (!w || w->id == m_capture) return previous;
  const uint32_t oldId = m_capture;
  m_capture = w->id;
  if (Window* old = FindById(oldId)) Call(*old, qxw::WM_CAPTURECHANGED, 0, qxp::ValueOf(handle));
  return previous;
}

bool SimGui::ReleaseCapture() {
  const uint32_t id = m_capture;
  // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
  // does not recurse.
  m_capture = 0;
  if (Window* w = FindById(id)) Call(*w, qxw::WM_CAPTURECHANGED, 0, 0);
  return true;
}

qxp::WindowHandle SimGui::GetCapture() { return m_capture ? HandleOfId(m_capture) : nullptr; }

int16_t SimGui::GetKeyState(int32_t virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  const uint8_t state = m_keys[virtualKey];
  // A pressed key yields a negative number, which callers can test for: state 0x81 becomes 0xFF81,
  // that is -127. The low bit is the toggle state.
  return static_cast<int16_t>(((state & 0x80) ? 0xFF80 : 0) | (state & 1));
}

bool SimGui::GetCursorPos(qxp::Point& screen) {
  screen = m_cursorPos;
  return true;
}

void SimGui::SetCursorShape(qxp::CursorShape shape) {
  m_cursor = shape;
  m_cursorSet = true;
}

void SimGui::EndMoveLoop() {
  const uint32_t id = m_moveLoop.window;
  // Cleared before the capture is released, so handlers of WM_CAPTURECHANGED already find the drag
  // over. The saved id is still needed for WM_EXITSIZEMOVE.
  m_moveLoop = {};
  ReleaseCapture();
  if (Window* w = FindById(id)) Call(*w, qxw::WM_EXITSIZEMOVE, 0, 0);
}

// --- DefWindowProc --------------------------------------------------------------------------

intptr_t SimGui::DefaultHandling(qxp::WindowHandle handle, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) {
  Window* w = Find(handle);
  if (!w) return 0;
  // Nested calls may destroy the window; after them it has to be found again by this id.
  const uint32_t id = w->id;
  switch (message) {
    case qxw::WM_NCHITTEST: {
      const qxp::Point p{qxw::XFromParam(lParam), qxw::YFromParam(lParam)};
      // The whole window counts as client area, so a caption exists where a window answers
      // HTCAPTION itself.
      return Inside(ScreenRectOf(*w), p) ? qxw::HTCLIENT : qxw::HTNOWHERE;
    }
    case qxw::WM_SETCURSOR: {
      // A child's parent decides first.
      if (w->child) {
        if (Window* parent = FindById(w->parent);
            parent && Call(*parent, message, wParam, lParam)) {
          return 1;
        }
        if (!(w = FindById(id))) return 0;
      }
      // The signed cast restores negative hit codes: HTERROR is -2 and arrives as 0xFFFE.
      const intptr_t hit = static_cast<int16_t>(qxw::LowWord(static_cast<uintptr_t>(lParam)));
      if (hit == qxw::HTERROR) {
        // The high word holds the mouse message, so a press on a disabled window beeps while
        // moving over it stays silent.
        if (IsButtonDown(qxw::HighWord(static_cast<uintptr_t>(lParam)))) m_beeps.push_back(0);
        return 0;
      }
      if (hit != qxw::HTCLIENT) {
        SetCursorShape(qxp::CursorShape::kArrow);
      } else if (w->isEdit) {
        SetCursorShape(qxp::CursorShape::kIBeam);
      } else if (w->arrowCursor) {
        SetCursorShape(qxp::CursorShape::kArrow);
      }
      return 0;
    }
    case qxw::WM_MOUSEACTIVATE:
      if (w->child) {
        if (Window* parent = FindById(w->parent)) {
          // A parent's non-zero answer wins. As the parent's default handling does the same, the
          // question climbs to the top-level window.
          if (const intptr_t answer = Call(*parent, message, wParam, lParam)) return answer;
        }
      }
      return qxw::MA_ACTIVATE;
    case qxw::WM_MOUSEWHEEL:
      if (w->child) {
        // An unhandled wheel message climbs from child to parent until a window handles it or the
        // top level ignores it.
        if (Window* parent = FindById(w->parent)) return Call(*parent, message, wParam, lParam);
      }
      return 0;
    case qxw::WM_ACTIVATE:
      // This gives a newly activated window the focus. A non-zero high word means it is minimized,
      // and then it gets none.
      if (qxw::LowWord(wParam) != qxw::WA_INACTIVE && qxw::HighWord(wParam) == 0) SetFocus(handle);
      return 0;
    case qxw::WM_NCACTIVATE: return 1;
    case qxw::WM_PAINT: ValidatePaint(handle); return 0;
    case qxw::WM_CLOSE: DestroyWindow(handle); return 0;
    case qxw::WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const qxp::WindowPos*>(lParam);
      // Copied so that WM_MOVE and WM_SIZE describe the same rectangle even if the WM_MOVE handler
      // changes it.
      const qxp::Rect r = w->rect;
      if (pos && !(pos->flags & qxw::SWP_NOMOVE)) {
        Call(*w, qxw::WM_MOVE, 0, qxw::MakeLParam(r.left, r.top));
        if (!(w = FindById(id))) return 0;
      }
      if (pos && !(pos->flags & qxw::SWP_NOSIZE)) {
        Call(*w, qxw::WM_SIZE, 0, qxw::MakeLParam(r.right - r.left, r.bottom - r.top));
      }
      return 0;
    }
    case qxw::WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      m_screenDirty = true;
      return 1;
    case qxw::WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      char* buffer = reinterpret_cast<char*>(lParam);
      // wParam counts the terminating zero: with 4, "Hello" is copied as "Hel" and 3 is returned.
      // The check for 0 above keeps wParam - 1 from wrapping around.
      const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return static_cast<intptr_t>(n);
    }
    case qxw::WM_GETTEXTLENGTH: return static_cast<intptr_t>(w->text.size());
    case qxw::WM_NCLBUTTONDOWN:
      if (static_cast<intptr_t>(wParam) == qxw::HTCAPTION) {
        Window* top = TopLevelOf(w);
        // Sent to the top-level window, so a child that answers HTCAPTION drags the whole window.
        if (top) SendWindowMessage(HandleOf(*top), qxw::WM_SYSCOMMAND, qxw::SC_MOVE | 2, lParam);
      }
      return 0;
    case qxw::WM_SYSCOMMAND: {
      // The low four bits are not part of the command: SC_MOVE | 2 is 0xF012 and becomes 0xF010
      // again.
      const uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0;
      if (command == qxw::SC_MOVE && !m_moveLoop.window) {
        // The move loop of a caption drag: the window follows the mouse from
        // the press (lParam) until the left button comes up.
        m_moveLoop = {id, {qxw::XFromParam(lParam), qxw::YFromParam(lParam)}, w->rect};
        Call(*w, qxw::WM_ENTERSIZEMOVE, 0, 0);
        // The WM_ENTERSIZEMOVE handler may have destroyed the window.
        if (FindById(id)) SetCapture(handle);
      } else if (command == qxw::SC_CLOSE) {
        // Goes through WM_CLOSE instead of destroying directly, so the window can handle it and
        // stay open.
        SendWindowMessage(handle, qxw::WM_CLOSE, 0, 0);
      }
      return 0;
    }
    case qxw::WM_SYSKEYDOWN:
      // The Alt bit must be checked, because Convert also sends a plain F4 as WM_SYSKEYDOWN when
      // no window has the focus.
      if (static_cast<int32_t>(wParam) == qxw::VK_F4 &&
          (static_cast<uint32_t>(lParam) & kContextBit)) {
        if (Window* top = TopLevelOf(w)) {
          SendWindowMessage(HandleOf(*top), qxw::WM_SYSCOMMAND, qxw::SC_CLOSE, 0);
        }
      }
      return 0;
    default: return 0;
  }
}

}  // namespace qxsim
