#include "platform/win32/win32_libraries.h"

#include <windows.h>

#include <cstring>

namespace qxwin32 {
namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);

// Defined by newer SDKs only; the values are the documented ones.
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

bool g_restricted = false;

FARPROC Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleA("KERNEL32.DLL");
  return kernel32 ? GetProcAddress(kernel32, name) : nullptr;
}

}  // namespace

void RestrictLibrarySearch() {
  // Windows 8 and later have SetDefaultDllDirectories, as have Vista and 7
  // with their 2011 loader update; it is looked up so that a Windows without
  // it still starts.
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(Kernel32Function("SetDefaultDllDirectories")));
  if (setDefault && setDefault(kSearchSystem32)) {
    g_restricted = true;
    return;
  }
  // Without it, the current folder at least leaves the search; the program's
  // folder cannot, which is why everything but KnownDLLs is loaded by path.
  auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
      reinterpret_cast<void*>(Kernel32Function("SetDllDirectoryA")));
  if (setDirectory) setDirectory("");
}

void* LoadSystemLibrary(const char* name) {
  char path[MAX_PATH];
  size_t nameLength = std::strlen(name);
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length + 1 + nameLength + 1 > MAX_PATH) return nullptr;
  path[length] = '\\';
  std::memcpy(path + length + 1, name, nameLength + 1);
  // A full path alone still lets the DLL's own dependencies be searched for
  // in the program's folder: after RestrictLibrarySearch they come from the
  // system folder; without it the altered order starts in the DLL's folder.
  return LoadLibraryExA(path, nullptr, g_restricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace qxwin32
