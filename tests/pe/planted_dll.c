/* A DLL left beside a program in a download folder, under the name of a
   system DLL that is no KnownDLL. Loading it leaves NAME.dll.loaded beside
   it; it exports what a program importing the real one would need to start. */
#include <windows.h>

static void Mark(HINSTANCE self) {
  char path[MAX_PATH + 8];
  DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  lstrcpyA(path + length, ".loaded");
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) Mark(self);
  return TRUE;
}

__declspec(dllexport) DWORD WINAPI timeGetTime(void) { return GetTickCount(); }
