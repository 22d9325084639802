// The constants code above the boundary uses must be Windows' own: each one
// is compared here, at compile time, with the value <windows.h> gives it.
// The project's header comes first, while its names are not yet macros.
#include <cstddef>
#include <cstdint>

#include "platform/win_messages.h"

#define QX_CHECKED_CONSTANTS(X)                                                                   \
  X(WM_NULL) X(WM_CREATE) X(WM_DESTROY) X(WM_MOVE) X(WM_SIZE) X(WM_ACTIVATE) X(WM_SETFOCUS)       \
  X(WM_KILLFOCUS) X(WM_ENABLE) X(WM_SETTEXT) X(WM_GETTEXT) X(WM_GETTEXTLENGTH) X(WM_PAINT)        \
  X(WM_CLOSE) X(WM_QUIT) X(WM_ERASEBKGND) X(WM_SHOWWINDOW) X(WM_ACTIVATEAPP) X(WM_SETCURSOR)      \
  X(WM_MOUSEACTIVATE) X(WM_SETFONT) X(WM_GETFONT) X(WM_WINDOWPOSCHANGING) X(WM_WINDOWPOSCHANGED)  \
  X(WM_NCCREATE) X(WM_NCDESTROY) X(WM_NCHITTEST) X(WM_NCACTIVATE) X(WM_NCMOUSEMOVE)               \
  X(WM_DPICHANGED) X(USER_DEFAULT_SCREEN_DPI)                                                     \
  X(WM_NCLBUTTONDOWN) X(WM_NCLBUTTONUP) X(WM_NCLBUTTONDBLCLK) X(WM_NCRBUTTONDOWN)                \
  X(WM_NCRBUTTONUP) X(WM_NCMBUTTONDOWN) X(WM_NCMBUTTONUP) X(WM_KEYFIRST) X(WM_KEYDOWN)            \
  X(WM_KEYUP) X(WM_CHAR) X(WM_SYSKEYDOWN) X(WM_SYSKEYUP) X(WM_SYSCHAR) X(WM_COMMAND)              \
  X(WM_SYSCOMMAND) X(WM_TIMER) X(WM_CTLCOLOREDIT) X(WM_CTLCOLORSTATIC) X(WM_MOUSEFIRST)           \
  X(WM_MOUSEMOVE) X(WM_LBUTTONDOWN) X(WM_LBUTTONUP) X(WM_LBUTTONDBLCLK) X(WM_RBUTTONDOWN)         \
  X(WM_RBUTTONUP) X(WM_RBUTTONDBLCLK) X(WM_MBUTTONDOWN) X(WM_MBUTTONUP) X(WM_MBUTTONDBLCLK)       \
  X(WM_MOUSEWHEEL) X(WM_CAPTURECHANGED) X(WM_ENTERSIZEMOVE) X(WM_EXITSIZEMOVE) X(WM_USER)         \
  X(WA_INACTIVE) X(WA_ACTIVE) X(WA_CLICKACTIVE) X(EN_CHANGE) X(SC_MOVE) X(SC_CLOSE)               \
  X(MA_ACTIVATE) X(MA_NOACTIVATE) X(HTERROR) X(HTTRANSPARENT) X(HTNOWHERE) X(HTCLIENT)            \
  X(HTCAPTION) X(MK_LBUTTON) X(MK_RBUTTON) X(MK_SHIFT) X(MK_CONTROL) X(MK_MBUTTON)                \
  X(WHEEL_DELTA) X(VK_LBUTTON) X(VK_RBUTTON) X(VK_MBUTTON) X(VK_BACK) X(VK_TAB) X(VK_RETURN)      \
  X(VK_SHIFT) X(VK_CONTROL) X(VK_MENU) X(VK_ESCAPE) X(VK_SPACE) X(VK_PRIOR) X(VK_NEXT) X(VK_END)  \
  X(VK_HOME) X(VK_LEFT) X(VK_UP) X(VK_RIGHT) X(VK_DOWN) X(VK_INSERT) X(VK_DELETE) X(VK_ADD)       \
  X(VK_SUBTRACT) X(VK_F1) X(VK_F4) X(VK_F10) X(VK_F12) X(VK_OEM_1) X(VK_OEM_PLUS)                 \
  X(VK_OEM_COMMA) X(VK_OEM_MINUS) X(VK_OEM_PERIOD) X(VK_OEM_2) X(VK_OEM_3) X(VK_OEM_4)            \
  X(VK_OEM_5) X(VK_OEM_6) X(VK_OEM_7) X(WS_POPUP) X(WS_CHILD) X(WS_VISIBLE) X(WS_DISABLED)        \
  X(WS_CLIPSIBLINGS) X(WS_CLIPCHILDREN) X(WS_BORDER) X(WS_SYSMENU) X(WS_MINIMIZEBOX)              \
  X(WS_EX_NOPARENTNOTIFY) X(WS_EX_TOPMOST) X(WS_EX_TRANSPARENT) X(WS_EX_TOOLWINDOW)               \
  X(WS_EX_LAYERED) X(WS_EX_NOACTIVATE) X(ES_AUTOHSCROLL) X(ES_OEMCONVERT) X(ES_READONLY)          \
  X(ES_WANTRETURN) X(CS_SAVEBITS) X(SW_HIDE) X(SW_SHOWNORMAL) X(SW_SHOWNOACTIVATE) X(SW_SHOW)     \
  X(SW_SHOWNA) X(SWP_NOSIZE) X(SWP_NOMOVE) X(SWP_NOZORDER) X(SWP_NOREDRAW) X(SWP_NOACTIVATE)      \
  X(SWP_FRAMECHANGED) X(SWP_SHOWWINDOW) X(SWP_HIDEWINDOW) X(RGN_AND) X(RGN_OR) X(RGN_XOR)         \
  X(RGN_DIFF) X(RGN_COPY) X(RGN_ERROR) X(NULLREGION) X(SIMPLEREGION) X(COMPLEXREGION)             \
  X(FW_NORMAL) X(FW_BOLD) X(DEFAULT_CHARSET) X(OUT_DEFAULT_PRECIS) X(CLIP_DEFAULT_PRECIS)         \
  X(ANTIALIASED_QUALITY) X(VARIABLE_PITCH) X(FF_SWISS)

namespace {

#define QX_OURS(name) static_cast<int64_t>(qxw::name),
constexpr int64_t kOurs[] = {QX_CHECKED_CONSTANTS(QX_OURS)};
#undef QX_OURS

}  // namespace

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

#define QX_THEIRS(name) static_cast<int64_t>(name),
constexpr int64_t kTheirs[] = {QX_CHECKED_CONSTANTS(QX_THEIRS)};
#undef QX_THEIRS

// The index of the first constant that differs (its place in the list above),
// or the list's length when all agree.
constexpr size_t FirstDifference() {
  for (size_t i = 0; i < sizeof kOurs / sizeof kOurs[0]; ++i) {
    if (kOurs[i] != kTheirs[i]) return i;
  }
  return sizeof kOurs / sizeof kOurs[0];
}

static_assert(sizeof kOurs == sizeof kTheirs);
static_assert(FirstDifference() == sizeof kOurs / sizeof kOurs[0],
              "a constant of platform/win_messages.h differs from <windows.h>");

}  // namespace
