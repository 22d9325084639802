#include "platform/win32/win32_dpi.h"

#include <windows.h>

#include "platform/win32/win32_libraries.h"

namespace qxwin32 {
namespace {

using SetContextFn = BOOL(WINAPI*)(HANDLE);
using SetAwarenessFn = HRESULT(WINAPI*)(int);
using SetAwareFn = BOOL(WINAPI*)();

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE, and
// PROCESS_PER_MONITOR_DPI_AWARE: the documented values, which older SDKs lack.
const HANDLE kPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
const HANDLE kPerMonitor = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));
constexpr int kProcessPerMonitor = 2;
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005L);  // E_ACCESSDENIED

}  // namespace

void DeclareDpiAwareness() {
  // Each call fails with "access denied" once the awareness is set (by the
  // manifest, or by an earlier call): that is the awareness wanted.
  HMODULE user32 = GetModuleHandleA("USER32.DLL");
  if (!user32) return;
  if (auto setContext = reinterpret_cast<SetContextFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
    if (setContext(kPerMonitorV2) || GetLastError() == ERROR_ACCESS_DENIED) return;
    if (setContext(kPerMonitor) || GetLastError() == ERROR_ACCESS_DENIED) return;
  }
  if (auto shcore = static_cast<HMODULE>(LoadSystemLibrary("SHCORE.DLL"))) {
    if (auto setAwareness = reinterpret_cast<SetAwarenessFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")))) {
      const HRESULT result = setAwareness(kProcessPerMonitor);
      if (SUCCEEDED(result) || result == kAccessDenied) return;
    }
  }
  if (auto setAware = reinterpret_cast<SetAwareFn>(
          reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")))) {
    setAware();
  }
}

}  // namespace qxwin32
