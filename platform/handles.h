#pragma once

namespace qxp {

// A native window as the code above the boundary holds it: an HWND on Win32,
// the simulated window's identity otherwise. Null is "no window".
using WindowHandle = void*;

// An open registry key (an HKEY on Win32). Null is "no key".
using RegKeyHandle = void*;

}  // namespace qxp
