#pragma once
#include <cstdint>

// The Win32 values that code above the platform boundary works with: message
// numbers, notification codes, virtual keys, hit-test codes, styles and
// flags, each with its documented value and its Win32 name. Never included
// together with <windows.h>, which defines the same names as macros.

namespace qxw {

// --- Window messages ---------------------------------------------------------
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_GETTEXT = 0x000D;
inline constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
inline constexpr uint32_t WM_SETFONT = 0x0030;
inline constexpr uint32_t WM_GETFONT = 0x0031;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
// The window's monitor has another scale now: wParam holds the new DPI in
// both words, lParam points to the suggested window rectangle (a qxp::Rect).
inline constexpr uint32_t WM_DPICHANGED = 0x02E0;
// The DPI of 100 % display scale.
inline constexpr uint32_t USER_DEFAULT_SCREEN_DPI = 96;
inline constexpr uint32_t WM_NCCREATE = 0x0081;
// Edit field messages.
inline constexpr uint32_t EM_SETSEL = 0x00B1;
inline constexpr uint32_t EM_SCROLLCARET = 0x00B7;
inline constexpr uint32_t WM_NCDESTROY = 0x0082;
inline constexpr uint32_t WM_NCHITTEST = 0x0084;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
inline constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr uint32_t WM_NCRBUTTONUP = 0x00A5;
inline constexpr uint32_t WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr uint32_t WM_NCMBUTTONUP = 0x00A8;
inline constexpr uint32_t WM_KEYFIRST = 0x0100;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_KEYLAST = 0x0108;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
inline constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
inline constexpr uint32_t WM_MOUSEFIRST = 0x0200;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
inline constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
inline constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE's low word.
inline constexpr uint32_t WA_INACTIVE = 0;
inline constexpr uint32_t WA_ACTIVE = 1;
inline constexpr uint32_t WA_CLICKACTIVE = 2;

// Edit notification (high word of WM_COMMAND's wParam).
inline constexpr uint32_t EN_CHANGE = 0x0300;

// WM_SYSCOMMAND.
inline constexpr uint32_t SC_MOVE = 0xF010;
inline constexpr uint32_t SC_CLOSE = 0xF060;

// WM_MOUSEACTIVATE results.
inline constexpr intptr_t MA_ACTIVATE = 1;
inline constexpr intptr_t MA_NOACTIVATE = 3;

// --- WM_NCHITTEST results ----------------------------------------------------
inline constexpr intptr_t HTERROR = -2;
inline constexpr intptr_t HTTRANSPARENT = -1;
inline constexpr intptr_t HTNOWHERE = 0;
inline constexpr intptr_t HTCLIENT = 1;
inline constexpr intptr_t HTCAPTION = 2;

// --- Mouse key flags (wParam of mouse messages) ------------------------------
inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;

inline constexpr int32_t WHEEL_DELTA = 120;

// --- Virtual keys ('0'…'9' and 'A'…'Z' are their characters) -----------------
inline constexpr int32_t VK_LBUTTON = 0x01;
inline constexpr int32_t VK_RBUTTON = 0x02;
inline constexpr int32_t VK_MBUTTON = 0x04;
inline constexpr int32_t VK_BACK = 0x08;
inline constexpr int32_t VK_TAB = 0x09;
inline constexpr int32_t VK_RETURN = 0x0D;
inline constexpr int32_t VK_SHIFT = 0x10;
inline constexpr int32_t VK_CONTROL = 0x11;
inline constexpr int32_t VK_MENU = 0x12;
inline constexpr int32_t VK_ESCAPE = 0x1B;
inline constexpr int32_t VK_SPACE = 0x20;
inline constexpr int32_t VK_PRIOR = 0x21;
inline constexpr int32_t VK_NEXT = 0x22;
inline constexpr int32_t VK_END = 0x23;
inline constexpr int32_t VK_HOME = 0x24;
inline constexpr int32_t VK_LEFT = 0x25;
inline constexpr int32_t VK_UP = 0x26;
inline constexpr int32_t VK_RIGHT = 0x27;
inline constexpr int32_t VK_DOWN = 0x28;
inline constexpr int32_t VK_INSERT = 0x2D;
inline constexpr int32_t VK_DELETE = 0x2E;
inline constexpr int32_t VK_ADD = 0x6B;
inline constexpr int32_t VK_SUBTRACT = 0x6D;
inline constexpr int32_t VK_F1 = 0x70;
inline constexpr int32_t VK_F4 = 0x73;
inline constexpr int32_t VK_F10 = 0x79;
inline constexpr int32_t VK_F12 = 0x7B;
inline constexpr int32_t VK_OEM_1 = 0xBA;
inline constexpr int32_t VK_OEM_PLUS = 0xBB;
inline constexpr int32_t VK_OEM_COMMA = 0xBC;
inline constexpr int32_t VK_OEM_MINUS = 0xBD;
inline constexpr int32_t VK_OEM_PERIOD = 0xBE;
inline constexpr int32_t VK_OEM_2 = 0xBF;
inline constexpr int32_t VK_OEM_3 = 0xC0;
inline constexpr int32_t VK_OEM_4 = 0xDB;
inline constexpr int32_t VK_OEM_5 = 0xDC;
inline constexpr int32_t VK_OEM_6 = 0xDD;
inline constexpr int32_t VK_OEM_7 = 0xDE;

// --- Window styles -----------------------------------------------------------
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_CHILD = 0x40000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_DISABLED = 0x08000000u;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000u;
inline constexpr uint32_t WS_BORDER = 0x00800000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;

inline constexpr uint32_t WS_EX_NOPARENTNOTIFY = 0x00000004u;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;
inline constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020u;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr uint32_t WS_EX_LAYERED = 0x00080000u;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000u;

// Edit control styles.
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080u;
inline constexpr uint32_t ES_OEMCONVERT = 0x0400u;
inline constexpr uint32_t ES_READONLY = 0x0800u;
inline constexpr uint32_t ES_WANTRETURN = 0x1000u;

// Class style: save the screen bits under the window.
inline constexpr uint32_t CS_SAVEBITS = 0x0800u;

// --- ShowWindow and SetWindowPos ---------------------------------------------
inline constexpr int32_t SW_HIDE = 0;
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_SHOWNOACTIVATE = 4;
inline constexpr int32_t SW_SHOW = 5;
inline constexpr int32_t SW_SHOWNA = 8;

inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// Special insert-after positions of SetWindowPos (qxp::HandleFrom turns
// them into window handles).
inline constexpr intptr_t HWND_TOP = 0;
inline constexpr intptr_t HWND_BOTTOM = 1;
inline constexpr intptr_t HWND_TOPMOST = -1;
inline constexpr intptr_t HWND_NOTOPMOST = -2;

// --- Regions -----------------------------------------------------------------
inline constexpr int32_t RGN_AND = 1;
inline constexpr int32_t RGN_OR = 2;
inline constexpr int32_t RGN_XOR = 3;
inline constexpr int32_t RGN_DIFF = 4;
inline constexpr int32_t RGN_COPY = 5;

inline constexpr int32_t RGN_ERROR = 0;
inline constexpr int32_t NULLREGION = 1;
inline constexpr int32_t SIMPLEREGION = 2;
inline constexpr int32_t COMPLEXREGION = 3;

// --- Fonts (CreateFontA) -----------------------------------------------------
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
inline constexpr uint8_t CLIP_DEFAULT_PRECIS = 0;
inline constexpr uint8_t ANTIALIASED_QUALITY = 4;
inline constexpr uint8_t VARIABLE_PITCH = 2;
inline constexpr uint8_t FF_SWISS = 0x20;

// MessageBeep's simple beep.
inline constexpr uint32_t MB_SIMPLEBEEP = 0xFFFFFFFFu;

// --- Parameter packing -------------------------------------------------------
inline constexpr uint32_t LowWord(uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
inline constexpr uint32_t HighWord(uintptr_t value) {
  return static_cast<uint32_t>((value >> 16) & 0xFFFF);
}
// The signed coordinates of a point packed into lParam (GET_X_LPARAM,
// GET_Y_LPARAM): windows left of or above the screen have negative ones.
inline constexpr int32_t XFromParam(intptr_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}
inline constexpr int32_t YFromParam(intptr_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>((value >> 16) & 0xFFFF));
}
// MAKELONG: the low and high words, each cut to 16 bits.
inline constexpr uint32_t MakeLong(int32_t low, int32_t high) {
  return (static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16);
}
// MAKELPARAM: (LPARAM)(DWORD)MAKELONG.
inline constexpr intptr_t MakeLParam(int32_t low, int32_t high) {
  return static_cast<intptr_t>(MakeLong(low, high));
}

}  // namespace qxw
