/*
 * Simulates the window manager and message queue of Windows in memory, on a virtual clock. Windows
 * are stored under ids that double as handle values, and each has its own pixel surface and
 * message handler. Showing, hiding, moving and sizing come together in ApplyPos, while DestroyTree
 * takes windows apart. TakeMessage picks the next message for GetNextMessage, PeekNextMessage and
 * RunPending, and GetNextMessage moves the clock on when nothing is waiting. Handlers run inside
 * these calls and may destroy windows, so a Window pointer has to be looked up again by id after a
 * call that can reach a handler.
 */
#include "platform/sim/sim_gui.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/sim_font.h"
#include "platform/sim/sim_text.h"
#include "platform/win_messages.h"

namespace qxsim {
namespace {

// Class names are case-insensitive.
std::string ClassKey(const char* name) { return UpperCase(name ? name : ""); }

// Windows caps a window's size far beyond any screen; the simulation keeps
// its pixels, so it caps lower.
constexpr int32_t kMaxWindowSide = 8192;
// USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM.
constexpr uint32_t kTimerMinimum = 10;
constexpr uint32_t kTimerMaximum = 0x7FFFFFFF;
// Where RunPending gives up: a window that never validates itself gets
// WM_PAINT for ever, on Windows as here.
constexpr int32_t kRunPendingLimit = 100000;

}  // namespace

// Handler for windows that were given none of their own. One instance serves them all, so it holds
// no window state, and SetWindowHandler recognises default handling by comparing against its
// address.
class SimGui::DefaultProcedure final : public qxp::IWindowHandler {
public:
  explicit DefaultProcedure(SimGui& gui) : m_gui(gui) {}
  intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
    return m_gui.DefaultHandling(window, message, wParam, lParam);
  }

private:
  SimGui& m_gui;
};

// Built-in handler of EDIT controls, one instance shared by all of them. EditMessage wants the
// Window itself, so the handle is resolved for each message, and a handle that no longer resolves
// answers 0.
class SimGui::EditProcedure final : public qxp::IWindowHandler {
public:
  explicit EditProcedure(SimGui& gui) : m_gui(gui) {}
  intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
    Window* edit = m_gui.Find(window);
    return edit ? m_gui.EditMessage(*edit, message, wParam, lParam) : 0;
  }

private:
  SimGui& m_gui;
};

// The two procedures receive *this while the object is still being built; their constructors only
// store the reference and call nothing through it.
SimGui::SimGui(VirtualClock& clock, int32_t screenWidth, int32_t screenHeight)
    : m_clock(clock),
      m_desktop(screenWidth, screenHeight),
      m_screen(screenWidth, screenHeight),
      m_editProcedure(std::make_unique<EditProcedure>(*this)),
      m_defaultProcedure(std::make_unique<DefaultProcedure>(*this)),
      m_editFont(std::make_unique<SimFont>()),
      m_editFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf") {
  // A taskbar of 30 pixels along the bottom, as on a 1024 × 768 desktop.
  m_workArea = {0, 0, m_desktop.Width(), std::max(m_desktop.Height() - 30, 1)};
  // MonitorOf takes the front of this list without a check, so the list must hold at least one
  // monitor from here on. The first entry is the primary one, to which m_workArea belongs.
  m_monitors = {{{0, 0, m_desktop.Width(), m_desktop.Height()}, qxw::USER_DEFAULT_SCREEN_DPI}};
  m_desktop.Fill(0xFFFFFF);
}

// Defined here because unique_ptr needs the complete types of SimFont and the procedure classes to
// delete them.
SimGui::~SimGui() = default;

// --- Handles -------------------------------------------------------------------

SimGui::Window* SimGui::Find(qxp::WindowHandle handle) const {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // Larger values are refused before the cast, since cutting them to 32 bits would let 0x100000004
  // pass for window 4.
  if (value == 0 || value > UINT32_MAX) return nullptr;
  return FindById(static_cast<uint32_t>(value));
}

SimGui::Window* SimGui::FindById(uint32_t id) const {
  auto it = m_windows.find(id);
  return it == m_windows.end() ? nullptr : it->second.get();
}

qxp::WindowHandle SimGui::HandleOfId(uint32_t id) const {
  return qxp::HandleFrom<qxp::WindowHandle>(static_cast<intptr_t>(id));
}

qxp::WindowHandle SimGui::HandleOf(const Window& window) const { return HandleOfId(window.id); }

// A child's rect is relative to its parent and a top-level one is in screen coordinates, so the
// parents' origins are added up recursively. A child at (10, 20) in a parent at (100, 50) starts
// at (110, 70).
qxp::Rect SimGui::ScreenRectOf(const Window& window) const {
  qxp::Rect r = window.rect;
  if (window.child) {
    if (const Window* parent = FindById(window.parent)) {
      const qxp::Rect p = ScreenRectOf(*parent);
      r.left += p.left;
      r.right += p.left;
      r.top += p.top;
      r.bottom += p.top;
    }
  }
  return r;
}

// Runs the handler synchronously. It may destroy this window or others, so callers keep the id and
// look the window up again before they touch it afterwards.
intptr_t SimGui::Call(Window& window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return window.handler->OnMessage(HandleOf(window), message, wParam, lParam);
}

// Climbs through child links only: an owned popup is itself top-level, and its owner is not
// followed. Null gives null.
SimGui::Window* SimGui::TopLevelOf(Window* window) const {
  while (window && window->child) window = FindById(window->parent);
  return window;
}

// A window counts as its own descendant. Ownership does not count, as the climb ends at the first
// window that is not a child.
bool SimGui::IsDescendant(const Window* window, const Window* ancestor) const {
  while (window) {
    if (window == ancestor) return true;
    window = window->child ? FindById(window->parent) : nullptr;
  }
  return false;
}

// The list that holds the window's place in the z-order, bottom first. It may live inside the
// parent's Window, so use the reference before anything can destroy the parent.
std::vector<uint32_t>& SimGui::SiblingsOf(const Window& window) {
  if (window.child) {
    if (Window* parent = FindById(window.parent)) return parent->children;
  }
  return m_topLevel;
}

// --- Classes and windows ---------------------------------------------------------

bool SimGui::RegisterWindowClass(const char* name, uint32_t classStyle, bool arrowCursor) {
  const std::string key = ClassKey(name);
  // EDIT is built in and cannot be registered over. A null or empty name gives an empty key and is
  // refused, as is a second registration of the same name in whatever case.
  if (key.empty() || key == "EDIT" || m_classes.count(key)) return false;
  m_classes[key] = {classStyle, arrowCursor};
  return true;
}

bool SimGui::UnregisterWindowClass(const char* name) {
  const std::string key = ClassKey(name);
  auto it = m_classes.find(key);
  if (it == m_classes.end()) return false;
  // Refused while a window of the class still exists. Windows store the upper-case key, so it
  // compares directly.
  for (const auto& [id, window] : m_windows) {
    if (window->className == key) return false;
  }
  m_classes.erase(it);
  return true;
}

qxp::WindowHandle SimGui::CreateNativeWindow(const qxp::WindowParams& desc) {
  const std::string key = ClassKey(desc.className);
  const bool isEdit = key == "EDIT";
  auto cls = m_classes.find(key);
  if (!isEdit && cls == m_classes.end()) return nullptr;
  Window* parent = nullptr;
  if (desc.parent) {
    parent = Find(desc.parent);
    if (!parent) return nullptr;
  }
  const bool child = (desc.style & qxw::WS_CHILD) != 0;
  if (child && !parent) return nullptr;
  // The owner of a popup is always a top-level window.
  if (!child && parent) parent = TopLevelOf(parent);

  auto window = std::make_unique<Window>();
  Window& w = *window;
  w.id = m_nextId;
  // Ids only count upwards, so the handle of a destroyed window does not come to mean a newer one,
  // short of the counter wrapping.
  m_nextId += 4;
  w.className = key;
  w.isEdit = isEdit;
  // For EDIT the lookup may have ended at end(), so isEdit must be tested before cls is
  // dereferenced.
  w.arrowCursor = !isEdit && cls->second.second;
  w.text = desc.title ? desc.title : "";
  // The window starts hidden whatever the style asks. ShowWindow below sets the visible flag and
  // the style bit together and sends the messages that go with showing.
  w.style = desc.style & ~qxw::WS_VISIBLE;
  w.exStyle = desc.exStyle;
  const int32_t width = std::clamp(desc.width, 0, kMaxWindowSide);
  const int32_t height = std::clamp(desc.height, 0, kMaxWindowSide);
  w.rect = {desc.x, desc.y, desc.x + width, desc.y + height};
  // Only top-level windows carry a scale of their own; GetWindowDpi answers for a child with that
  // of its top-level window.
  if (!child) w.dpi = MonitorOf(w.rect).dpi;
  w.parent = parent ? parent->id : 0;
  w.child = child;
  w.childId = desc.childId;
  w.enabled = (desc.style & qxw::WS_DISABLED) == 0;
  // Three bytes per pixel in rows without padding, black at first: 100 × 50 pixels take 15000
  // bytes.
  w.surface.assign(static_cast<size_t>(width) * height * 3, 0);
  w.handler =
      isEdit ? static_cast<qxp::IWindowHandler*>(m_editProcedure.get()) : m_defaultProcedure.get();
  const uint32_t id = w.id;
  m_windows[id] = std::move(window);
  if (child) {
    parent->children.push_back(id);
  } else {
    m_topLevel.push_back(id);
  }
  if (desc.handler) FindById(id)->handler = desc.handler;
  // Creating the window has sent it nothing so far. The handler must already be in place here,
  // because showing is what brings its first messages.
  if (desc.style & qxw::WS_VISIBLE) ShowWindow(HandleOfId(id), qxw::SW_SHOW);
  return HandleOfId(id);
}

bool SimGui::DestroyWindow(qxp::WindowHandle handle) {
  Window* w = Find(handle);
  if (!w || w->destroying) return false;
  DestroyTree(*w);
  return true;
}

// Owned windows go first, then the window gets WM_DESTROY before its children
// get theirs, as Windows orders it.
void SimGui::DestroyTree(Window& window) {
  const uint32_t id = window.id;
  // Set before any handler runs: a DestroyWindow on this window from inside one then returns
  // false, and the loops over owned windows and children skip it.
  window.destroying = true;
  // The ids are collected first because each DestroyTree below removes entries from m_topLevel,
  // which would upset a loop running over it.
  std::vector<uint32_t> owned;
  for (uint32_t top : m_topLevel) {
    const Window* t = FindById(top);
    if (t && t->parent == id && !t->destroying) owned.push_back(top);
  }
  for (uint32_t o : owned) {
    if (Window* t = FindById(o)) DestroyTree(*t);
  }
  Window* w = FindById(id);
  if (!w) return;
  if (w->visible) {
    // Hidden while its handler and children still exist, so that focus and activation can move on
    // through the normal path.
    ApplyPos(*w, nullptr, 0, 0, 0, 0,
             qxw::SWP_HIDEWINDOW | qxw::SWP_NOSIZE | qxw::SWP_NOMOVE | qxw::SWP_NOZORDER |
                 qxw::SWP_NOACTIVATE);
  }
  w = FindById(id);
  if (!w) return;
  // Capture or focus held by a child counts too, as the whole subtree is about to go.
  if (Window* capture = FindById(m_capture); capture && IsDescendant(capture, w)) ReleaseCapture();
  if (Window* focus = FindById(m_focus); focus && IsDescendant(focus, w)) ChangeFocus(nullptr);
  if (m_moveLoop.window == id) m_moveLoop = {};
  if (w = FindById(id); w) Call(*w, qxw::WM_DESTROY, 0, 0);
  w = FindById(id);
  if (!w) return;
  // A copy, since each destroyed child takes itself out of the parent's list.
  const std::vector<uint32_t> children = w->children;
  for (uint32_t c : children) {
    if (Window* child = FindById(c); child && !child->destroying) DestroyTree(*child);
  }
  if (w = FindById(id); w) Call(*w, qxw::WM_NCDESTROY, 0, 0);
  w = FindById(id);
  if (!w) return;

  const qxp::WindowHandle handle = HandleOf(*w);
  // After WM_NCDESTROY nothing may name the window any more, so its timers, posted messages and
  // routed input are dropped.
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                [id](const Timer& t) { return t.window == id; }),
                 m_timers.end());
  m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(),
                                [handle](const qxp::Message& m) { return m.window == handle; }),
                 m_posted.end());
  m_input.erase(std::remove_if(m_input.begin(), m_input.end(),
                               [handle](const Input& in) {
                                 // Input that is not converted yet has no target window; it stays
                                 // and is routed when it is retrieved.
                                 return in.converted && in.message.window == handle;
                               }),
                m_input.end());
  if (m_active == id) m_active = 0;
  // Must come before the window leaves m_windows, because SiblingsOf reads its parent link. The
  // erase below frees the Window.
  std::vector<uint32_t>& siblings = SiblingsOf(*w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
  m_windows.erase(id);
  m_screenDirty = true;
}

bool SimGui::IsWindow(qxp::WindowHandle window) { return Find(window) != nullptr; }

// A null handler restores the built-in one. For an edit control the built-in handler is returned
// as the previous one, so that a replacement can forward to it.
qxp::IWindowHandler* SimGui::SetWindowHandler(qxp::WindowHandle handle,
                                              qxp::IWindowHandler* handler) {
  Window* w = Find(handle);
  if (!w) return nullptr;
  qxp::IWindowHandler* previous = w->handler;
  if (!handler) {
    handler = w->isEdit ? static_cast<qxp::IWindowHandler*>(m_editProcedure.get())
                        : m_defaultProcedure.get();
  }
  w->handler = handler;
  // As on Windows, a window that only had the default handling has no
  // handler to forward to.
  return previous == m_defaultProcedure.get() ? nullptr : previous;
}

intptr_t SimGui::SendWindowMessage(qxp::WindowHandle handle, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
  Window* w = Find(handle);
  return w ? Call(*w, message, wParam, lParam) : 0;
}

// Stamps the clock and cursor position of this moment. A posted message therefore keeps the time
// of its posting, while WM_PAINT and WM_TIMER get the time of their retrieval.
qxp::Message SimGui::MakeMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) const {
  qxp::Message m;
  m.window = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = m_clock.Now();
  m.pt = m_cursorPos;
  return m;
}

bool SimGui::PostWindowMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
  // A null window is allowed: the message then belongs to no window, and a retrieval filtered by
  // window passes over it.
  if (window && !Find(window)) return false;
  m_posted.push_back(MakeMessage(window, message, wParam, lParam));
  return true;
}

qxp::WindowHandle SimGui::GetParent(qxp::WindowHandle handle) {
  const Window* w = Find(handle);
  if (!w || !w->parent) return nullptr;
  // An owner is stored in the same field as a parent, but is reported only for popups, as on
  // Windows; other owned top-level windows answer null.
  if (!w->child && !(w->style & qxw::WS_POPUP)) return nullptr;
  return HandleOfId(w->parent);
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives false.
bool SimGui::ShowWindow(qxp::WindowHandle handle, int32_t command) {
  Window* w = Find(handle);
  if (!w) return false;
  const uint32_t id = w->id;
  const bool wasVisible = w->visible;
  uint32_t flags = qxw::SWP_NOSIZE | qxw::SWP_NOMOVE;
  if (command == qxw::SW_HIDE) {
    if (!wasVisible) return false;
    flags |= qxw::SWP_HIDEWINDOW | qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE;
  } else {
    flags |= qxw::SWP_SHOWWINDOW;
    if (command == qxw::SW_SHOWNA || command == qxw::SW_SHOWNOACTIVATE) {
      flags |= qxw::SWP_NOACTIVATE | qxw::SWP_NOZORDER;
    }
  }
  // WM_SHOWWINDOW goes out only when visibility really changes. SW_SHOW on a window that is
  // already visible skips it but still raises the window and may activate it through ApplyPos.
  if (wasVisible != (command != qxw::SW_HIDE)) {
    Call(*w, qxw::WM_SHOWWINDOW, command != qxw::SW_HIDE, 0);
    w = FindById(id);
    if (!w) return wasVisible;
  }
  ApplyPos(*w, nullptr, 0, 0, 0, 0, flags);
  return wasVisible;
}

bool SimGui::IsWindowVisible(qxp::WindowHandle handle) {
  // A window counts as visible only while its parents are visible too.
  for (const Window* w = Find(handle); w; w = w->child ? FindById(w->parent) : nullptr) {
    if (!w->visible) return false;
    if (!w->child) return true;
  }
  return false;
}

bool SimGui::UpdateWindow(qxp::WindowHandle handle) {
  Window* w = Find(handle);
  if (!w) return false;
  // Goes straight to the handler, past the queue. The paint stays pending until ValidatePaint
  // clears it, so a handler that does not validate gets WM_PAINT from the queue as well.
  if (w->visible && w->needsPaint) Call(*w, qxw::WM_PAINT, 0, 0);
  return true;
}

bool SimGui::SetWindowPos(qxp::WindowHandle handle, qxp::WindowHandle insertAfter, int32_t x,
                          int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
  Window* w = Find(handle);
  if (!w) return false;
  const intptr_t after = qxp::ValueOf(insertAfter);
  // These values are markers rather than windows, so they skip the lookup. HWND_TOP is 0, which is
  // why a null insertAfter means the top. With SWP_NOZORDER the argument is not looked at.
  const bool special = after == qxw::HWND_TOP || after == qxw::HWND_BOTTOM ||
                       after == qxw::HWND_TOPMOST || after == qxw::HWND_NOTOPMOST;
  if (!(flags & qxw::SWP_NOZORDER) && !special && !Find(insertAfter)) return false;
  ApplyPos(*w, insertAfter, x, y, cx, cy, flags);
  return true;
}

bool SimGui::MoveWindow(qxp::WindowHandle handle, int32_t x, int32_t y, int32_t width,
                        int32_t height, bool repaint) {
  return SetWindowPos(handle, nullptr, x, y, width, height,
                      qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE | (repaint ? 0 : qxw::SWP_NOREDRAW));
}

// The steps run in a fixed order: WM_WINDOWPOSCHANGING, move, resize, restack, show or hide,
// activation, exposure, WM_WINDOWPOSCHANGED, then the scale check. The first handler may rewrite
// position, size and insertAfter in pos; the flags that steer the steps remain the caller's.
void SimGui::ApplyPos(Window& window, qxp::WindowHandle insertAfter, int32_t x, int32_t y,
                      int32_t cx, int32_t cy, uint32_t flags) {
  const uint32_t id = window.id;
  qxp::WindowPos pos{HandleOf(window), insertAfter, x, y, cx, cy, flags};
  Call(window, qxw::WM_WINDOWPOSCHANGING, 0, qxp::ValueOf(&pos));
  Window* w = FindById(id);
  if (!w) return;
  if (!(flags & qxw::SWP_NOMOVE)) {
    const int32_t width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    w->rect = {pos.x, pos.y, pos.x + width, pos.y + height};
  }
  if (!(flags & qxw::SWP_NOSIZE)) {
    const int32_t width = std::clamp(pos.cx, 0, kMaxWindowSide);
    const int32_t height = std::clamp(pos.cy, 0, kMaxWindowSide);
    const int32_t oldWidth = w->rect.right - w->rect.left, oldHeight = w->rect.bottom - w->rect.top;
    if (width != oldWidth || height != oldHeight) {
      // The overlap of old and new pixels is kept and the rest is black. From 100 × 50 to 80 × 60,
      // fifty rows of 80 pixels (240 bytes) are copied and the last ten rows stay black. Rows are
      // copied singly because their length changes with the width.
      std::vector<uint8_t> surface(static_cast<size_t>(width) * height * 3, 0);
      for (int32_t row = 0; row < std::min(height, oldHeight); ++row) {
        std::memcpy(surface.data() + static_cast<size_t>(row) * width * 3,
                    w->surface.data() + static_cast<size_t>(row) * oldWidth * 3,
                    static_cast<size_t>(std::min(width, oldWidth)) * 3);
      }
      w->surface.swap(surface);
      w->hasLayered = false;
      w->rect.right = w->rect.left + width;
      w->rect.bottom = w->rect.top + height;
      w->needsPaint = true;
    }
  }
  if (!(flags & qxw::SWP_NOZORDER)) Restack(*w, pos.insertAfter);
  bool shown = false, hidden = false;
  if ((flags & qxw::SWP_SHOWWINDOW) && !w->visible) {
    w->visible = shown = true;
    w->style |= qxw::WS_VISIBLE;
  }
  if ((flags & qxw::SWP_HIDEWINDOW) && w->visible) {
    w->visible = false;
    hidden = true;
    w->style &= ~qxw::WS_VISIBLE;
  }
  m_screenDirty = true;
  // Focus and activation are given up only after the visible flag is cleared, so that handlers
  // called from here already see the window as hidden.
  if (hidden) {
    if (Window* focus = FindById(m_focus); focus && IsDescendant(focus, w)) ChangeFocus(nullptr);
    if (m_active == id) ActivateNextAfter(*w);
  }
  w = FindById(id);
  if (!w) return;
  // Activation hangs on the flags, not on the window having just appeared: a plain move without
  // SWP_NOACTIVATE activates a visible top-level window too.
  if (!w->child && w->visible && !(flags & qxw::SWP_NOACTIVATE) &&
      !(w->exStyle & qxw::WS_EX_NOACTIVATE)) {
    Activate(w, qxw::WA_ACTIVE);
  }
  w = FindById(id);
  if (!w) return;
  if (shown) Expose(*w);
  w = FindById(id);
  if (!w) return;
  pos.flags = flags;
  Call(*w, qxw::WM_WINDOWPOSCHANGED, 0, qxp::ValueOf(&pos));
  w = FindById(id);
  // Skipped only when the window neither moved nor changed size. It comes last because a
  // WM_DPICHANGED handler may well set a new position and so enter ApplyPos again.
  if (w && !w->child && !(flags & qxw::SWP_NOMOVE && flags & qxw::SWP_NOSIZE)) CheckDpi(*w);
}

// insertAfter names the window to go directly below; the lists run bottom to top.
void SimGui::Restack(Window& window, qxp::WindowHandle insertAfter) {
  std::vector<uint32_t>& list = SiblingsOf(window);
  // Taken out before the target is searched, so that the position found is valid for the
  // insertion.
  list.erase(std::remove(list.begin(), list.end(), window.id), list.end());
  const intptr_t after = qxp::ValueOf(insertAfter);
  if (after == qxw::HWND_BOTTOM) {
    list.insert(list.begin(), window.id);
    return;
  }
  const Window* other = Find(insertAfter);
  // Inserting at the other window's place pushes that one up. With A, B, C from bottom to top,
  // putting C after B gives A, C, B. The special values, and windows from another list, are not
  // found and lead to the end, which is the top.
  auto at = other ? std::find(list.begin(), list.end(), other->id) : list.end();
  list.insert(at, window.id);
  m_screenDirty = true;
}

void SimGui::BringToTop(Window& window) {
  Restack(window, qxp::HandleFrom<qxp::WindowHandle>(qxw::HWND_TOP));
}

// A window that appears is erased at once (Windows erases newly exposed
// areas inside SetWindowPos) and painted later from the queue.
void SimGui::Expose(Window& window) {
  // Works from the parent down through its visible children. The edit control is also drawn at
  // once, after its background.
  const uint32_t id = window.id;
  window.needsPaint = true;
  window.needsErase = true;
  Erase(window);
  Window* w = FindById(id);
  if (!w) return;
  if (w->isEdit) PaintEdit(*w);
  w = FindById(id);
  if (!w) return;
  const std::vector<uint32_t> children = w->children;
  for (uint32_t c : children) {
    if (Window* child = FindById(c); child && child->visible) Expose(*child);
  }
}

void SimGui::Erase(Window& window) {
  // Cleared before the handler runs, so that a ValidatePaint from inside WM_ERASEBKGND does not
  // erase a second time.
  window.needsErase = false;
  // Kept apart from the window, which the handler may destroy before the DC is released.
  const qxp::WindowHandle handle = HandleOf(window);
  const qxp::DcHandle dc = GetDC(handle);
  Call(window, qxw::WM_ERASEBKGND, static_cast<uintptr_t>(qxp::ValueOf(dc)), 0);
  ReleaseDC(handle, dc);
}

// Ends a pending paint. A background still waiting to be erased is erased first, and until
// needsPaint is cleared TakeMessage goes on offering WM_PAINT.
void SimGui::ValidatePaint(qxp::WindowHandle handle) {
  Window* w = Find(handle);
  if (!w) return;
  const uint32_t id = w->id;
  if (w->needsErase) Erase(*w);
  if ((w = FindById(id))) w->needsPaint = false;
}

bool SimGui::GetWindowRect(qxp::WindowHandle handle, qxp::Rect& rect) {
  const Window* w = Find(handle);
  if (!w) return false;
  rect = ScreenRectOf(*w);
  return true;
}

// The client area starts at the window's own corner, with no frame in between. For a window at
// (110, 70) the screen point (115, 75) becomes (5, 5).
bool SimGui::ScreenToClient(qxp::WindowHandle handle, qxp::Point& point) {
  const Window* w = Find(handle);
  if (!w) return false;
  const qxp::Rect r = ScreenRectOf(*w);
  point.x -= r.left;
  point.y -= r.top;
  return true;
}

// Returns whether the window was disabled before, so an unknown handle and an enabled window both
// give false. A call that changes nothing sends no message.
bool SimGui::EnableWindow(qxp::WindowHandle handle, bool enable) {
  Window* w = Find(handle);
  if (!w) return false;
  const uint32_t id = w->id;
  const bool wasDisabled = !w->enabled;
  if (enable == w->enabled) return wasDisabled;
  if (!enable) {
    // WM_CANCELMODE's default: a disabled window keeps neither capture nor focus.
    if (Window* capture = FindById(m_capture); capture && IsDescendant(capture, w))
      ReleaseCapture();
    if (Window* focus = FindById(m_focus); focus && IsDescendant(focus, FindById(id))) {
      ChangeFocus(nullptr);
    }
    // Giving up capture and focus can run handlers, so the window is looked up again before its
    // state changes.
    if (!(w = FindById(id))) return wasDisabled;
  }
  w->enabled = enable;
  if (enable) {
    w->style &= ~qxw::WS_DISABLED;
  } else {
    w->style |= qxw::WS_DISABLED;
  }
  Call(*w, qxw::WM_ENABLE, enable, 0);
  return wasDisabled;
}

bool SimGui::IsWindowEnabled(qxp::WindowHandle handle) {
  const Window* w = Find(handle);
  return w && w->enabled;
}

bool SimGui::SetText(qxp::WindowHandle handle, const char* text) {
  if (!Find(handle)) return false;
  // Sent as a message so that the window's handler decides what its text is; GetText asks the same
  // way.
  return SendWindowMessage(handle, qxw::WM_SETTEXT, 0, qxp::ValueOf(text ? text : "")) != 0;
}

int32_t SimGui::GetText(qxp::WindowHandle handle, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even when the window does not exist or its
  // handler writes nothing.
  buffer[0] = 0;
  if (!Find(handle)) return 0;
  return static_cast<int32_t>(SendWindowMessage(
      handle, qxw::WM_GETTEXT, static_cast<uintptr_t>(size), qxp::ValueOf(buffer)));
}

bool SimGui::GetWorkArea(qxp::Rect& work) {
  work = m_workArea;
  return true;
}

// The primary monitor has the taskbar; the others are all work area.
bool SimGui::GetNearestWorkArea(const qxp::Rect& probe, qxp::Rect& work) {
  const SimMonitor& monitor = MonitorOf(probe);
  // MonitorOf returns a reference into m_monitors, so comparing addresses tells whether it is the
  // first entry, the primary monitor.
  work = &monitor == &m_monitors.front() ? m_workArea : monitor.area;
  return true;
}

uint32_t SimGui::GetWindowDpi(qxp::WindowHandle handle) {
  Window* w = TopLevelOf(Find(handle));
  return w ? w->dpi : 0;
}

uint32_t SimGui::GetNearestDpi(const qxp::Rect& probe) { return MonitorOf(probe).dpi; }

void SimGui::SetDisplayDpi(uint32_t dpi) {
  SetMonitors({{{0, 0, m_desktop.Width(), m_desktop.Height()}, dpi}});
}

void SimGui::SetMonitors(const std::vector<SimMonitor>& monitors) {
  // An empty list is ignored because MonitorOf needs a first entry. A scale of 0 becomes the
  // default below, which also keeps CheckDpi from dividing by zero.
  if (monitors.empty()) return;
  m_monitors = monitors;
  for (SimMonitor& monitor : m_monitors) {
    if (monitor.dpi == 0) monitor.dpi = qxw::USER_DEFAULT_SCREEN_DPI;
  }
  CheckEveryDpi();
}

// MonitorFromRect with MONITOR_DEFAULTTONEAREST: the monitor that holds the
// largest part of the rectangle, else the one nearest to its centre.
const SimMonitor& SimGui::MonitorOf(const qxp::Rect& rect) const {
  const SimMonitor* best = &m_monitors.front();
  int64_t bestArea = 0;
  int64_t bestDistance = INT64_MAX;
  // 64 bits, as the sum of two coordinates and the areas and squared distances below can exceed
  // 32.
  const int64_t cx = (static_cast<int64_t>(rect.left) + rect.right) / 2;
  const int64_t cy = (static_cast<int64_t>(rect.top) + rect.bottom) / 2;
  for (const SimMonitor& monitor : m_monitors) {
    const qxp::Rect& a = monitor.area;
    const int64_t w = std::max<int64_t>(0, int64_t{std::min(a.right, rect.right)} -
                                               std::max(a.left, rect.left));
    const int64_t h = std::max<int64_t>(0, int64_t{std::min(a.bottom, rect.bottom)} -
                                               std::max(a.top, rect.top));
    // Distance from the centre to the nearest column inside, 0 when it lies within. The right edge
    // is exclusive, hence the + 1: with right at 1024, a centre at 1030 is 7 away.
    const int64_t dx = cx < a.left ? a.left - cx : cx >= a.right ? cx - a.right + 1 : 0;
    const int64_t dy = cy < a.top ? a.top - cy : cy >= a.bottom ? cy - a.bottom + 1 : 0;
    const int64_t distance = dx * dx + dy * dy;
    // Distance matters only while no monitor overlaps the rectangle. For columns 900 to 1100
    // across monitors that meet at 1024, the parts are 124 and 76 columns wide, so the left one
    // wins. On a tie the earlier monitor stays.
    if (w * h > bestArea || (bestArea == 0 && w * h == 0 && distance < bestDistance)) {
      best = &monitor;
      bestArea = w * h;
      bestDistance = distance;
    }
  }
  return *best;
}

void SimGui::CheckDpi(Window& window) {
  const uint32_t dpi = MonitorOf(window.rect).dpi;
  if (dpi == window.dpi) return;
  const uint32_t old = window.dpi;
  // Stored before the message, so that GetWindowDpi gives the new value inside the handler and a
  // nested check does not report the same change again.
  window.dpi = dpi;
  const qxp::Rect& r = window.rect;
  // Scaled by the ratio of the two values: 300 pixels at 96 DPI become 450 at 144. The product is
  // formed in 64 bits before the division.
  const int32_t width = static_cast<int32_t>(int64_t{r.right - r.left} * dpi / old);
  const int32_t height = static_cast<int32_t>(int64_t{r.bottom - r.top} * dpi / old);
  // The top-left stays, unless the window would lie mostly on another
  // monitor at its new size: then it grows or shrinks around its centre,
  // so that it stays on the monitor whose scale it takes.
  qxp::Rect suggested{r.left, r.top, r.left + width, r.top + height};
  if (MonitorOf(suggested).dpi != dpi) {
    // Half the change goes to each side: a window at 100 growing from 300 to 450 pixels gets its
    // left edge at 100 + (300 - 450) / 2 = 25.
    const int32_t left = r.left + (r.right - r.left - width) / 2;
    const int32_t top = r.top + (r.bottom - r.top - height) / 2;
    suggested = {left, top, left + width, top + height};
  }
  // Both halves of wParam carry the scale. The rectangle is a proposal in lParam; this method does
  // not move the window itself.
  Call(window, qxw::WM_DPICHANGED, qxw::MakeLong(static_cast<int32_t>(dpi), static_cast<int32_t>(dpi)),
       qxp::ValueOf(&suggested));
}

void SimGui::CheckEveryDpi() {
  // A copy, because the handlers of WM_DPICHANGED may create, destroy or restack windows.
  const std::vector<uint32_t> topLevel = m_topLevel;
  for (uint32_t id : topLevel) {
    if (Window* w = FindById(id)) CheckDpi(*w);
  }
}

// --- The queue ---------------------------------------------------------------------

bool SimGui::Matches(const qxp::Message& m, qxp::WindowHandle window, uint32_t first,
                     uint32_t last) const {
  if (window && m.window != window) return false;
  // A range of 0 to 0 means no filter by number, as with PeekMessage.
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

void SimGui::RunDueActions() {
  while (!m_actions.empty() && m_actions.begin()->first <= m_clock.Now()) {
    // Moved out and erased before it runs, so that the action can add further ones. Those already
    // due run in the same loop.
    std::function<void()> action = std::move(m_actions.begin()->second);
    m_actions.erase(m_actions.begin());
    action();
  }
}

void SimGui::At(uint32_t time, std::function<void()> action) {
  m_actions.emplace(time, std::move(action));
}

// Windows' order: posted messages, input, the quit message, WM_PAINT, WM_TIMER.
bool SimGui::TakeMessage(qxp::Message& message, qxp::WindowHandle window, uint32_t first,
                         uint32_t last, bool remove) {
  // Runs first because an action may post messages or add input that this very call should find.
  RunDueActions();
  for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
    if (!Matches(*it, window, first, last)) continue;
    message = *it;
    if (remove) m_posted.erase(it);
    return true;
  }

  // Input is routed when it is retrieved. Without a filter only the oldest
  // event is routed; a filter needs to know what every event will become.
  const bool filtered = window || first || last;
  for (size_t i = 0; i < m_input.size();) {
    if (!m_input[i].converted) {
      if (!filtered && i > 0) break;
      // Works on a copy, since Convert may change m_input. The entry is then found again by its
      // sequence number; if it has gone, the loop goes on at the same index with whatever is there
      // now.
      Input event = m_input[i];
      const bool kept = Convert(event);
      auto at = std::find_if(m_input.begin(), m_input.end(),
                             [&](const Input& in) { return in.sequence == event.sequence; });
      if (at == m_input.end()) continue;
      i = static_cast<size_t>(at - m_input.begin());
      // An event that becomes no message is dropped. The next one slides into its index, so i is
      // not advanced.
      if (!kept) {
        m_input.erase(at);
        continue;
      }
      *at = event;
    }
    if (Matches(m_input[i].message, window, first, last)) {
      message = m_input[i].message;
      if (remove) m_input.erase(m_input.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    ++i;
  }

  // Made only once posted messages and input offer nothing, and not for a retrieval filtered by
  // window. Without remove it stays pending.
  if (m_quitPending && !window &&
      ((first == 0 && last == 0) || (first <= qxw::WM_QUIT && qxw::WM_QUIT <= last))) {
    message = MakeMessage(nullptr, qxw::WM_QUIT, static_cast<uintptr_t>(m_exitCode), 0);
    if (remove) m_quitPending = false;
    return true;
  }

  if ((first == 0 && last == 0) || (first <= qxw::WM_PAINT && qxw::WM_PAINT <= last)) {
    // WM_PAINT is not stored, so remove has no effect on it: it is offered again until the window
    // is validated.
    for (const auto& [id, w] : m_windows) {
      if (!w->needsPaint || !IsWindowVisible(HandleOfId(id))) continue;
      if (window && HandleOfId(id) != window) continue;
      message = MakeMessage(HandleOfId(id), qxw::WM_PAINT, 0, 0);
      return true;
    }
  }

  const uint32_t now = m_clock.Now();
  Timer* due = nullptr;
  for (Timer& t : m_timers) {
    if (t.due > now) continue;
    const qxp::Message tick = MakeMessage(HandleOfId(t.window), qxw::WM_TIMER, t.id, 0);
    if (!Matches(tick, window, first, last)) continue;
    // The timer that has been due longest wins, and of two due at the same time the one created
    // first.
    if (!due || t.due < due->due || (t.due == due->due && t.sequence < due->sequence)) due = &t;
  }
  if (due) {
    message = MakeMessage(HandleOfId(due->window), qxw::WM_TIMER, due->id, 0);
    if (remove) {
      // One WM_TIMER however late the loop is; the cadence stays on the
      // period while it keeps up.
      due->due += due->period;
      // With a period of 100 and a tick due at 1000, retrieval at 1030 sets the next to 1100.
      // Retrieval at 1250 finds 1100 already past and starts afresh at 1350, so missed ticks do
      // not pile up.
      if (due->due <= now) due->due = now + due->period;
    }
    return true;
  }
  return false;
}

// Finds the earliest timer or action. It answers true only for a time still ahead, since the clock
// could not advance to one already reached; time may have been written even when the answer is
// false.
bool SimGui::NextWake(uint32_t& time) const {
  bool any = false;
  for (const Timer& t : m_timers) {
    if (!any || t.due < time) time = t.due;
    any = true;
  }
  if (!m_actions.empty() && (!any || m_actions.begin()->first < time)) {
    time = m_actions.begin()->first;
    any = true;
  }
  return any && time > m_clock.Now();
}

// Gives 1 for a message and 0 for WM_QUIT. Where Windows would block, the clock jumps to the next
// timer or action; if there is none, nothing could end the wait, so it sets m_starved and returns
// -1.
int32_t SimGui::GetNextMessage(qxp::Message& message) {
  m_starved = false;
  for (;;) {
    if (TakeMessage(message, nullptr, 0, 0, true)) return message.message == qxw::WM_QUIT ? 0 : 1;
    uint32_t wake = 0;
    if (!NextWake(wake)) {
      m_starved = true;
      return -1;
    }
    m_clock.AdvanceTo(wake);
  }
}

bool SimGui::PeekNextMessage(qxp::Message& message, qxp::WindowHandle window, uint32_t first,
                             uint32_t last, bool remove) {
  return TakeMessage(message, window, first, last, remove);
}

namespace {

constexpr int32_t kCapsLock = 0x14;  // VK_CAPITAL

// The character a key gives on a US keyboard (what TranslateMessage makes of
// it), 0 for none.
char CharacterOf(int32_t vk, bool shift, bool ctrl, bool caps) {
  // Ctrl gives the control codes from 1, so Ctrl+C is 3. Otherwise Shift and Caps Lock cancel each
  // other: either alone gives a capital, both together a small letter.
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<char>(vk - 'A' + 1);
    return static_cast<char>((shift != caps) ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') {
    static const char kShifted[] = ")!@#$%^&*(";
    // Indexed by the digit, beginning with 0: Shift+2 reads index 2, which is @.
    return shift ? kShifted[vk - '0'] : static_cast<char>(vk);
  }
  struct Oem {
    int32_t vk;
    char plain, shifted;
  };
  static const Oem kOem[] = {
      {qxw::VK_OEM_1, ';', ':'},     {qxw::VK_OEM_PLUS, '=', '+'},   {qxw::VK_OEM_COMMA, ',', '<'},
      {qxw::VK_OEM_MINUS, '-', '_'}, {qxw::VK_OEM_PERIOD, '.', '>'}, {qxw::VK_OEM_2, '/', '?'},
      {qxw::VK_OEM_3, '`', '~'},     {qxw::VK_OEM_4, '[', '{'},      {qxw::VK_OEM_5, '\\', '|'},
      {qxw::VK_OEM_6, ']', '}'},     {qxw::VK_OEM_7, '\'', '"'},     {qxw::VK_ADD, '+', '+'},
      {qxw::VK_SUBTRACT, '-', '-'}};
  for (const Oem& o : kOem) {
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  }
  switch (vk) {
    case qxw::VK_SPACE: return ' ';
    case qxw::VK_RETURN: return '\r';
    case qxw::VK_BACK: return '\b';
    case qxw::VK_ESCAPE: return 0x1B;
    case qxw::VK_TAB: return '\t';
    default: return 0;
  }
}

}  // namespace

bool SimGui::TranslateMessage(const qxp::Message& message) {
  if (message.message != qxw::WM_KEYDOWN && message.message != qxw::WM_SYSKEYDOWN) return false;
  // Bit 0x80 of a key's state means held down, bit 1 toggled on. The state at the time of this
  // call counts, not that at the key press.
  const char c =
      CharacterOf(static_cast<int32_t>(message.wParam), (m_keys[qxw::VK_SHIFT] & 0x80) != 0,
                  (m_keys[qxw::VK_CONTROL] & 0x80) != 0, (m_keys[kCapsLock] & 1) != 0);
  if (!c) return false;
  const uint32_t number = message.message == qxw::WM_KEYDOWN ? qxw::WM_CHAR : qxw::WM_SYSCHAR;
  // Posted messages are retrieved before input, so the character arrives ahead of the next key
  // event. The unsigned cast keeps a negative char from filling wParam with high bits.
  m_posted.push_back(
      MakeMessage(message.window, number, static_cast<unsigned char>(c), message.lParam));
  return true;
}

intptr_t SimGui::DispatchToWindow(const qxp::Message& message) {
  Window* w = Find(message.window);
  // The window may have been destroyed since the message was retrieved; the message is then
  // dropped with 0.
  return w ? Call(*w, message.message, message.wParam, message.lParam) : 0;
}

void SimGui::PostQuitMessage(int32_t exitCode) {
  // Only notes the request. TakeMessage builds WM_QUIT from it once posted messages and input have
  // been handled.
  m_quitPending = true;
  m_quitPosted = true;
  m_exitCode = exitCode;
}

// Handles what is due now without advancing the clock, so later timers stay waiting. Returns the
// number of messages dispatched, WM_QUIT not included.
int32_t SimGui::RunPending() {
  int32_t count = 0;
  qxp::Message m;
  while (count < kRunPendingLimit && TakeMessage(m, nullptr, 0, 0, true)) {
    if (m.message == qxw::WM_QUIT) {
      // Taking WM_QUIT cleared the flag; it is raised again so that the program's own message loop
      // still gets to see it.
      m_quitPending = true;
      break;
    }
    TranslateMessage(m);
    DispatchToWindow(m);
    ++count;
  }
  if (count == kRunPendingLimit)
    Record("RunPending: messages without end (a window never validated?)");
  return count;
}

// --- Timers -------------------------------------------------------------------------

bool SimGui::SetTimer(qxp::WindowHandle handle, uintptr_t id, uint32_t periodMs) {
  const Window* w = Find(handle);
  if (!w) return false;
  // A period of 0 becomes 10 ms, so a timer is not due again at the same instant and RunPending
  // can come to an end.
  const uint32_t period = std::clamp(periodMs, kTimerMinimum, kTimerMaximum);
  // Setting an existing id restarts that timer from now with the new period. It keeps its sequence
  // number, and so its rank among timers due at the same time.
  for (Timer& t : m_timers) {
    if (t.window == w->id && t.id == id) {
      t.period = period;
      t.due = m_clock.Now() + period;
      return true;
    }
  }
  m_timers.push_back({w->id, id, period, m_clock.Now() + period, ++m_timerSequence});
  return true;
}

// Ticks are made at retrieval and not queued, so removing the timer is enough to stop them. False
// when the window has no such timer.
bool SimGui::KillTimer(qxp::WindowHandle handle, uintptr_t id) {
  const Window* w = Find(handle);
  if (!w) return false;
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->window == w->id && it->id == id) {
      m_timers.erase(it);
      return true;
    }
  }
  return false;
}

// --- What a test reads ------------------------------------------------------------------

size_t SimGui::TimerCount(qxp::WindowHandle handle) const {
  const Window* w = Find(handle);
  if (!w) return 0;
  return size_t(std::count_if(m_timers.begin(), m_timers.end(),
                              [w](const Timer& t) { return t.window == w->id; }));
}

qxp::WindowHandle SimGui::ActiveWindow() const { return m_active ? HandleOfId(m_active) : nullptr; }

// Topmost first, the reverse of the stored order; hidden windows are included.
std::vector<qxp::WindowHandle> SimGui::ZOrder() const {
  std::vector<qxp::WindowHandle> order;
  for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it)
    order.push_back(HandleOfId(*it));
  return order;
}

bool SimGui::RegionContains(qxp::WindowHandle handle, int32_t x, int32_t y) const {
  const Window* w = Find(handle);
  if (!w) return false;
  // The point is relative to the window's corner, and right and bottom edges are exclusive. A
  // window without a region is its whole rectangle.
  if (x < 0 || y < 0 || x >= w->rect.right - w->rect.left || y >= w->rect.bottom - w->rect.top) {
    return false;
  }
  return !w->hasRegion || w->region.Contains(x, y);
}

uint32_t SimGui::ExStyle(qxp::WindowHandle handle) const {
  const Window* w = Find(handle);
  return w ? w->exStyle : 0;
}

uint32_t SimGui::Style(qxp::WindowHandle handle) const {
  const Window* w = Find(handle);
  return w ? w->style : 0;
}

// Reads the window's own pixels, whether or not it is covered on the screen. Bytes 12, 34, 56 in
// hex give 0x123456; 0 stands for black as well as for a point outside or an unknown window.
uint32_t SimGui::SurfacePixel(qxp::WindowHandle handle, int32_t x, int32_t y) const {
  const Window* w = Find(handle);
  if (!w) return 0;
  const int32_t width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = w->surface.data() + (static_cast<size_t>(y) * width + x) * 3;
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

qxp::FontHandle SimGui::EditFont(qxp::WindowHandle edit) const {
  const Window* w = Find(edit);
  return w ? qxp::HandleFrom<qxp::FontHandle>(static_cast<intptr_t>(w->editFont)) : nullptr;
}

// Null for a handle not in m_fonts. The pointer leads into the stored font, so it must not be kept
// beyond that font's life.
const qxp::FontParams* SimGui::FontSpecOf(qxp::FontHandle font) const {
  const auto f = m_fonts.find(static_cast<uint32_t>(qxp::ValueOf(font)));
  return f == m_fonts.end() ? nullptr : &f->second->desc;
}

}  // namespace qxsim
