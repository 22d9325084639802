#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/gui.h"

// The boundary's opaque handles are the Win32 handles themselves.
namespace qxwin32 {

inline HWND ToHwnd(qxp::WindowHandle h) { return reinterpret_cast<HWND>(h); }
inline qxp::WindowHandle FromHwnd(HWND h) { return reinterpret_cast<qxp::WindowHandle>(h); }
inline HDC ToHdc(qxp::DcHandle h) { return reinterpret_cast<HDC>(h); }
inline qxp::DcHandle FromHdc(HDC h) { return reinterpret_cast<qxp::DcHandle>(h); }
inline HRGN ToHrgn(qxp::RegionHandle h) { return reinterpret_cast<HRGN>(h); }
inline qxp::RegionHandle FromHrgn(HRGN h) { return reinterpret_cast<qxp::RegionHandle>(h); }
inline HBITMAP ToHbitmap(qxp::BitmapHandle h) { return reinterpret_cast<HBITMAP>(h); }
inline qxp::BitmapHandle FromHbitmap(HBITMAP h) { return reinterpret_cast<qxp::BitmapHandle>(h); }

inline qxp::Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline RECT ToRECT(const qxp::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace qxwin32
