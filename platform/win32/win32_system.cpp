#include "platform/win32/win32_system.h"

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>

#include <cstring>

#include "platform/win32/win32_libraries.h"
#include "platform/win32/win32_security.h"

namespace qxwin32 {
namespace {

// The project's own constants must carry the documented Win32 values.
static_assert(qxw::kMbOk == MB_OK && qxw::kMbOkCancel == MB_OKCANCEL &&
              qxw::kMbAbortRetryIgnore == MB_ABORTRETRYIGNORE && qxw::kMbYesNoCancel == MB_YESNOCANCEL &&
              qxw::kMbYesNo == MB_YESNO && qxw::kMbRetryCancel == MB_RETRYCANCEL &&
              qxw::kMbCancelTryContinue == MB_CANCELTRYCONTINUE && qxw::kMbTypeMask == MB_TYPEMASK);
static_assert(qxw::kMbIconHand == MB_ICONHAND && qxw::kMbIconQuestion == MB_ICONQUESTION &&
              qxw::kMbIconExclamation == MB_ICONEXCLAMATION && qxw::kMbIconWarning == MB_ICONWARNING &&
              qxw::kMbIconAsterisk == MB_ICONASTERISK && qxw::kMbIconMask == MB_ICONMASK);
static_assert(qxw::kMbDefButton1 == MB_DEFBUTTON1 && qxw::kMbDefButton2 == MB_DEFBUTTON2 &&
              qxw::kMbDefButton3 == MB_DEFBUTTON3 && qxw::kMbDefButton4 == MB_DEFBUTTON4 &&
              qxw::kMbDefMask == MB_DEFMASK);
static_assert(qxw::kIdOk == IDOK && qxw::kIdCancel == IDCANCEL && qxw::kIdAbort == IDABORT &&
              qxw::kIdRetry == IDRETRY && qxw::kIdIgnore == IDIGNORE && qxw::kIdYes == IDYES &&
              qxw::kIdNo == IDNO && qxw::kIdTryAgain == IDTRYAGAIN && qxw::kIdContinue == IDCONTINUE);
static_assert(qxw::kRegNone == REG_NONE && qxw::kRegSz == REG_SZ && qxw::kRegExpandSz == REG_EXPAND_SZ &&
              qxw::kRegBinary == REG_BINARY && qxw::kRegDword == REG_DWORD && qxw::kRegMultiSz == REG_MULTI_SZ);
static_assert(qxw::kFileAttributeReadOnly == FILE_ATTRIBUTE_READONLY &&
              qxw::kFileAttributeHidden == FILE_ATTRIBUTE_HIDDEN &&
              qxw::kFileAttributeSystem == FILE_ATTRIBUTE_SYSTEM &&
              qxw::kFileAttributeDirectory == FILE_ATTRIBUTE_DIRECTORY &&
              qxw::kFileAttributeArchive == FILE_ATTRIBUTE_ARCHIVE &&
              qxw::kFileAttributeNormal == FILE_ATTRIBUTE_NORMAL &&
              qxw::kFileAttributeReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT &&
              qxw::kInvalidFileAttributes == INVALID_FILE_ATTRIBUTES);
static_assert(qxw::kErrorSuccess == ERROR_SUCCESS && qxw::kErrorFileNotFound == ERROR_FILE_NOT_FOUND &&
              qxw::kErrorPathNotFound == ERROR_PATH_NOT_FOUND && qxw::kErrorAccessDenied == ERROR_ACCESS_DENIED &&
              qxw::kErrorInvalidHandle == ERROR_INVALID_HANDLE &&
              qxw::kErrorInvalidParameter == ERROR_INVALID_PARAMETER && qxw::kErrorInvalidName == ERROR_INVALID_NAME &&
              qxw::kErrorBadPathname == ERROR_BAD_PATHNAME && qxw::kErrorAlreadyExists == ERROR_ALREADY_EXISTS &&
              qxw::kErrorNotSupported == ERROR_NOT_SUPPORTED &&
              qxw::kErrorFilenameExcedRange == ERROR_FILENAME_EXCED_RANGE &&
              qxw::kErrorMoreData == ERROR_MORE_DATA && qxw::kErrorNoMoreItems == ERROR_NO_MORE_ITEMS &&
              qxw::kErrorKeyDeleted == ERROR_KEY_DELETED);
static_assert(qxw::kBifReturnOnlyFsDirs == BIF_RETURNONLYFSDIRS &&
              qxw::kBifDontGoBelowDomain == BIF_DONTGOBELOWDOMAIN && qxw::kBifStatusText == BIF_STATUSTEXT);
static_assert(qxw::kMaxPath == MAX_PATH && qxw::kBeepSimple == 0xFFFFFFFF);
static_assert(static_cast<REGSAM>(qxw::RegView::Registry64) == KEY_WOW64_64KEY &&
              static_cast<REGSAM>(qxw::RegView::Registry32) == KEY_WOW64_32KEY);

using PathFileExistsFn = BOOL(WINAPI*)(LPCSTR);
using GetDiskFreeSpaceExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
using TimeGetTimeFn = DWORD(WINAPI*)();

HKEY RootKey(qxw::RegRoot root) {
  switch (root) {
    case qxw::RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case qxw::RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case qxw::RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
  }
  return nullptr;
}

// The view bits mean something only under WOW64 (Windows 2000 does not know
// them); the default view adds none.
REGSAM Access(REGSAM access, qxw::RegView view) { return access | static_cast<REGSAM>(view); }

uint32_t OpenKey(qxw::RegRoot root, const char* subkey, REGSAM access, qxw::RegView view,
                 qxp::RegKeyHandle* key) {
  *key = nullptr;
  HKEY rootKey = RootKey(root);
  if (!rootKey) return ERROR_INVALID_HANDLE;
  HKEY opened = nullptr;
  LONG e = RegOpenKeyExA(rootKey, subkey ? subkey : "", 0, Access(access, view), &opened);
  if (e == ERROR_SUCCESS) *key = opened;
  return static_cast<uint32_t>(e);
}

void FreeItemIdList(LPITEMIDLIST item) {
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator))) {
    allocator->Free(item);
    allocator->Release();
  }
}

// The open folder dialog as the client sees it; the dialog's callback
// learns the window from its first message.
class FolderDialog final : public qxp::IFolderDialog {
public:
  explicit FolderDialog(qxp::IFolderDialogClient* client) : m_client(client) {}

  qxp::WindowHandle Window() const override { return m_window; }
  void SetSelection(const char* path) override {
    if (m_window) SendMessageA(m_window, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path));
  }
  void SetStatusText(const char* text) override {
    if (m_window) SendMessageA(m_window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(text));
  }

  static int CALLBACK Callback(HWND window, UINT message, LPARAM parameter, LPARAM data) {
    auto* dialog = reinterpret_cast<FolderDialog*>(data);
    dialog->m_window = window;
    if (!dialog->m_client) return 0;
    if (message == BFFM_INITIALIZED) {
      dialog->m_client->OnInitialized(*dialog);
    } else if (message == BFFM_SELCHANGED) {
      char path[MAX_PATH] = "";
      if (!parameter || !SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(parameter), path)) path[0] = '\0';
      dialog->m_client->OnSelChanged(*dialog, path);
    }
    return 0;
  }

private:
  qxp::IFolderDialogClient* m_client;
  HWND m_window = nullptr;
};

}  // namespace

Win32System::Win32System() = default;

Win32System::~Win32System() {
  if (m_shlwapi) FreeLibrary(static_cast<HMODULE>(m_shlwapi));
  if (m_winmm) FreeLibrary(static_cast<HMODULE>(m_winmm));
}

std::span<const uint8_t> Win32System::FindResourceBytes(const char* type, const char* name) {
  if (!type || !name) return {};
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(module, name, type);
  if (!resource) return {};
  DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!size || !bytes) return {};
  return std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), size);
}

int Win32System::ShowMessageBox(qxp::WindowHandle owner, const char* text, const char* caption,
                                uint32_t flags) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, flags);
}

void Win32System::Beep(uint32_t type) { MessageBeep(type); }

uint32_t Win32System::OpenRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                                      qxw::RegView view) {
  return OpenKey(root, subkey, KEY_READ, view, key);
}

uint32_t Win32System::OpenRegistryKeyForWriting(qxw::RegRoot root, const char* subkey,
                                                qxp::RegKeyHandle* key, qxw::RegView view) {
  return OpenKey(root, subkey, KEY_ALL_ACCESS, view, key);
}

uint32_t Win32System::CreateRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                                        qxw::RegView view) {
  *key = nullptr;
  HKEY rootKey = RootKey(root);
  if (!rootKey) return ERROR_INVALID_HANDLE;
  HKEY created = nullptr;
  char noClass[] = "";
  LONG e = RegCreateKeyExA(rootKey, subkey ? subkey : "", 0, noClass, REG_OPTION_NON_VOLATILE,
                           Access(KEY_ALL_ACCESS, view), nullptr, &created, nullptr);
  if (e == ERROR_SUCCESS) *key = created;
  return static_cast<uint32_t>(e);
}

uint32_t Win32System::QueryRegistryValue(qxp::RegKeyHandle key, const char* name, uint32_t* type,
                                         void* data, uint32_t* size) {
  DWORD valueType = 0;
  DWORD length = size ? *size : 0;
  LONG e = RegQueryValueExA(static_cast<HKEY>(key), name, nullptr, &valueType, static_cast<BYTE*>(data),
                            size ? &length : nullptr);
  if (type && (e == ERROR_SUCCESS || e == ERROR_MORE_DATA)) *type = valueType;
  if (size && (e == ERROR_SUCCESS || e == ERROR_MORE_DATA)) *size = length;
  return static_cast<uint32_t>(e);
}

uint32_t Win32System::EnumRegistryKey(qxp::RegKeyHandle key, uint32_t index, char* name,
                                      uint32_t* nameSize) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  DWORD length = *nameSize;
  LONG e = RegEnumKeyExA(static_cast<HKEY>(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
  if (e == ERROR_SUCCESS) *nameSize = length;
  return static_cast<uint32_t>(e);
}

uint32_t Win32System::SetRegistryString(qxp::RegKeyHandle key, const char* name, const char* text) {
  const char* t = text ? text : "";
  return static_cast<uint32_t>(RegSetValueExA(static_cast<HKEY>(key), name, 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(t),
                                              static_cast<DWORD>(std::strlen(t) + 1)));
}

uint32_t Win32System::SetRegistryDword(qxp::RegKeyHandle key, const char* name, uint32_t value) {
  DWORD v = value;
  return static_cast<uint32_t>(RegSetValueExA(static_cast<HKEY>(key), name, 0, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&v), sizeof v));
}

void Win32System::CloseRegistryKey(qxp::RegKeyHandle key) {
  if (key) RegCloseKey(static_cast<HKEY>(key));
}

uint32_t Win32System::DeleteRegistryKey(qxw::RegRoot root, const char* subkey) {
  HKEY rootKey = RootKey(root);
  // An empty subkey would name the root itself.
  if (!rootKey || !subkey || !*subkey) return ERROR_INVALID_PARAMETER;
  return static_cast<uint32_t>(RegDeleteKeyA(rootKey, subkey));
}

bool Win32System::IsWow64() {
  auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

uint32_t Win32System::MakeDirectory(const char* path) {
  return CreateDirectoryA(path, nullptr) ? ERROR_SUCCESS : GetLastError();
}

bool Win32System::DeleteDirectory(const char* path) { return RemoveDirectoryA(path) != 0; }

uint32_t Win32System::FileAttributes(const char* path) { return GetFileAttributesA(path); }

bool Win32System::ChangeFileAttributes(const char* path, uint32_t attributes) {
  return SetFileAttributesA(path, attributes) != 0;
}

void Win32System::LoadShellLightweightApi() {
  m_shlwapiTried = true;
  m_shlwapi = LoadSystemLibrary("SHLWAPI.DLL");
  if (m_shlwapi)
    m_pathFileExists = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_shlwapi), "PathFileExistsA"));
}

bool Win32System::PathExists(const char* path) {
  if (!m_shlwapiTried) LoadShellLightweightApi();
  if (m_pathFileExists) return reinterpret_cast<PathFileExistsFn>(m_pathFileExists)(path) != 0;
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool Win32System::FreeDiskBytes(const char* path, uint64_t* bytes) {
  auto extended = reinterpret_cast<GetDiskFreeSpaceExFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA")));
  ULARGE_INTEGER available, total, free;
  if (extended && extended(path, &available, &total, &free)) {
    *bytes = available.QuadPart;
    return true;
  }
  DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
  if (!GetDiskFreeSpaceA(path, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return false;
  *bytes = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector * freeClusters;
  return true;
}

uint32_t Win32System::LogicalDrives() { return GetLogicalDrives(); }

std::FILE* Win32System::OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

bool Win32System::RemoveFile(const char* path) { return std::remove(path) == 0; }

bool Win32System::RenameFile(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool Win32System::MoveFileReplacing(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32System::CopyFileTo(const char* from, const char* to) { return CopyFileA(from, to, TRUE) != 0; }

bool Win32System::ListFolder(const char* folder, std::vector<qxp::FolderEntry>* entries) {
  entries->clear();
  if (!folder) return false;
  std::string pattern(folder);
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
    entries->push_back(qxp::FolderEntry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(find, &found));
  bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return complete;
}

bool Win32System::DeleteAtRestart(const char* path) {
  return MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

bool Win32System::GetTempFolder(std::string* path) {
  char folder[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return false;
  while (length > 0 && folder[length - 1] == '\\') --length;
  path->assign(folder, length);
  return length > 0;
}

uint32_t Win32System::ProtectFolder(const char* path) {
  if (!path) return ERROR_INVALID_PARAMETER;
  PACL acl = nullptr;
  DWORD error = MakeProtectedFolderAcl(&acl);
  // Protected: the parent's entries (below C:\ every user may add and
  // change) no longer reach the folder.
  if (error == ERROR_SUCCESS) {
    std::string folder(path);
    error = SetNamedSecurityInfoA(folder.data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, acl, nullptr);
  }
  if (acl) LocalFree(acl);
  return error;
}

std::string Win32System::RawCommandLine() {
  const char* line = GetCommandLineA();
  return line ? line : "";
}

bool Win32System::GetOwnPath(std::string* path) {
  char own[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
  // A name that filled the buffer was cut short.
  if (length == 0 || length >= MAX_PATH) return false;
  // Paths are compared with the long names the installer wrote down.
  char longForm[MAX_PATH];
  DWORD longLength = GetLongPathNameA(own, longForm, MAX_PATH);
  if (longLength > 0 && longLength < MAX_PATH) {
    path->assign(longForm, longLength);
  } else {
    path->assign(own, length);
  }
  return true;
}

uint32_t Win32System::CurrentProcessId() { return GetCurrentProcessId(); }

bool Win32System::StartProcess(const char* program, const char* commandLine, const char* workingFolder,
                               uint32_t* processId) {
  if (!program || !commandLine || !workingFolder) return false;
  // CreateProcessA may write into the command line.
  std::string line(commandLine);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, workingFolder, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (processId) *processId = process.dwProcessId;
  return true;
}

bool Win32System::WaitForProcessEnd(uint32_t processId, uint32_t timeoutMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  // Only "no such process" means it has ended; being refused the handle
  // says nothing about that.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

qxp::LocalTime Win32System::CurrentLocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// WINMM is no KnownDLL: imported, it would be looked for beside the program
// first. GetTickCount counts the same milliseconds, only more coarsely.
uint32_t Win32System::Milliseconds() {
  if (!m_winmmTried) {
    m_winmmTried = true;
    m_winmm = LoadSystemLibrary("WINMM.DLL");
    if (m_winmm)
      m_timeGetTime = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_winmm), "timeGetTime"));
  }
  if (m_timeGetTime) return reinterpret_cast<TimeGetTimeFn>(m_timeGetTime)();
  return GetTickCount();
}

void Win32System::Sleep(uint32_t ms) { ::Sleep(ms); }

uint32_t Win32System::DoubleClickTime() { return GetDoubleClickTime(); }

uint32_t Win32System::CaretBlinkTime() { return GetCaretBlinkTime(); }

bool Win32System::IsClipboardTextAvailable() { return IsClipboardFormatAvailable(CF_TEXT) != 0; }

bool Win32System::GetClipboardText(std::string* text) {
  if (!OpenClipboard(nullptr)) return false;
  HANDLE data = GetClipboardData(CF_TEXT);
  const char* locked = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
  if (!locked) {
    CloseClipboard();
    return false;
  }
  // Another program's block need not hold a terminating zero; read no
  // further than the block goes.
  SIZE_T capacity = GlobalSize(data);
  text->assign(locked, strnlen(locked, capacity));
  GlobalUnlock(data);
  CloseClipboard();
  return true;
}

bool Win32System::SetClipboardText(const char* text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  size_t length = text ? std::strlen(text) : 0;
  if (length == 0) {
    SetClipboardData(CF_TEXT, nullptr);
  } else {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
      if (block) GlobalFree(block);
      CloseClipboard();
      return false;
    }
    std::memcpy(bytes, text, length + 1);
    GlobalUnlock(block);
    // The clipboard owns the block only once it took it.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
  return true;
}

bool Win32System::BrowseForFolder(const qxp::FolderDialogRequest& request, std::string* path) {
  FolderDialog dialog(request.client);
  char displayName[MAX_PATH] = "";
  BROWSEINFOA info = {};
  info.hwndOwner = static_cast<HWND>(request.owner);
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = request.title;
  info.ulFlags = request.flags;
  info.lpfn = &FolderDialog::Callback;
  info.lParam = reinterpret_cast<LPARAM>(&dialog);
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (!item) return false;
  char chosen[MAX_PATH] = "";
  bool found = SHGetPathFromIDListA(item, chosen) != 0;
  FreeItemIdList(item);
  if (found) *path = chosen;
  return found;
}

bool Win32System::GetProgramsFolder(std::string* path) {
  LPITEMIDLIST item = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &item)) || !item) return false;
  char folder[MAX_PATH] = "";
  bool found = SHGetPathFromIDListA(item, folder) != 0;
  FreeItemIdList(item);
  if (found) *path = folder;
  return found;
}

bool Win32System::WriteShellLink(const char* linkPath, const char* target, const char* workingFolder) {
  if (!linkPath || !target || !workingFolder) return false;
  HRESULT initialised = CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link));
  if (SUCCEEDED(result)) {
    link->SetPath(target);
    link->SetDescription("");
    link->SetWorkingDirectory(workingFolder);
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
      // A path that does not fit the buffer is refused rather than saved
      // under a truncated, unterminated name.
      WCHAR wide[MAX_PATH];
      if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH) == 0) {
        result = E_FAIL;
      } else {
        result = file->Save(wide, TRUE);
      }
      file->Release();
    }
    link->Release();
  }
  // Only a successful CoInitialize (S_OK or S_FALSE) is to be balanced.
  if (SUCCEEDED(initialised)) CoUninitialize();
  return result == S_OK;
}

bool Win32System::GetShellLinkTarget(const char* linkPath, std::string* target) {
  if (!linkPath || !target) return false;
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH) == 0) return false;
  HRESULT initialised = CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  bool found = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      char path[MAX_PATH] = "";
      // The path as stored: no search for a target that has moved.
      if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
          link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK && path[0]) {
        *target = path;
        found = true;
      }
      file->Release();
    }
    link->Release();
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
  return found;
}

}  // namespace qxwin32
