#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/win_system_constants.h"

namespace qxp {

// The folder dialog while it is open, as its client sees it in the callbacks.
class IFolderDialog {
public:
  // The dialog's own window (for owning further boxes).
  virtual WindowHandle Window() const = 0;
  // Selects the folder given by its path; a path that names no folder leaves
  // the selection as it was (BFFM_SETSELECTIONA).
  virtual void SetSelection(const char* path) = 0;
  // The line of text above the tree (BFFM_SETSTATUSTEXTA); shown only when
  // the request's flags include qxw::kBifStatusText.
  virtual void SetStatusText(const char* text) = 0;

protected:
  ~IFolderDialog() = default;
};

// The behaviour of the folder dialog, supplied by portable code.
class IFolderDialogClient {
public:
  // The dialog is open and about to be shown (BFFM_INITIALIZED).
  virtual void OnInitialized(IFolderDialog& dialog) = 0;
  // The user moved the selection; path is the selected item's file-system
  // path, empty when the item has none ("My Computer", a network root).
  virtual void OnSelChanged(IFolderDialog& dialog, const char* path) = 0;

protected:
  ~IFolderDialogClient() = default;
};

// One entry of a folder listing.
struct FolderEntry {
  std::string name;  // without the folder
  bool isFolder = false;
};

// A moment of the local calendar (GetLocalTime).
struct LocalTime {
  uint16_t year = 0;
  uint16_t month = 0;  // 1 to 12
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
};

struct FolderDialogRequest {
  WindowHandle owner = nullptr;
  const char* title = "";
  uint32_t flags = 0;                      // qxw::kBif...
  IFolderDialogClient* client = nullptr;   // null: no callbacks
};

// Operating-system services other than windows and drawing (those are in
// platform/gui.h). Paths are Windows paths in the system's single-byte code
// page ("C:\Program Files\..."); the simulated Windows maps them to host
// folders. Results named uint32_t error are Win32 error codes
// (qxw::kErrorSuccess when the call worked).
class ISystem {
public:
  virtual ~ISystem() = default;

  // --- Resources

  // The bytes of the running program's resource of this type and name (both
  // matched without regard to case). The bytes are not copied: they stay
  // valid and owned by the system for the life of the process. Empty when
  // the resource is missing, empty or cannot be loaded.
  virtual std::span<const uint8_t> FindResourceBytes(const char* type, const char* name) = 0;

  // --- Message boxes and sounds

  // A modal message box (MessageBoxA); the answer is qxw::kIdOk etc., 0 when
  // the box could not be shown.
  virtual int ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                             uint32_t flags) = 0;
  // MessageBeep; qxw::kBeepSimple is the simple beep.
  virtual void Beep(uint32_t type) = 0;

  // --- Registry. An empty subkey names the root itself; a null or empty
  // value name is the key's default value. The view chooses between the two
  // trees of HKEY_LOCAL_MACHINE\SOFTWARE that a 32-bit program on 64-bit
  // Windows can open (see IsWow64); an opened key stays in its view.

  // Opens an existing key for reading (KEY_READ).
  virtual uint32_t OpenRegistryKey(qxw::RegRoot root, const char* subkey, RegKeyHandle* key,
                                   qxw::RegView view = qxw::RegView::Default) = 0;
  // Opens an existing key for reading and writing (KEY_ALL_ACCESS).
  virtual uint32_t OpenRegistryKeyForWriting(qxw::RegRoot root, const char* subkey,
                                             RegKeyHandle* key,
                                             qxw::RegView view = qxw::RegView::Default) = 0;
  // Opens a key for reading and writing, creating it and its missing parents
  // (RegCreateKeyExA, non-volatile).
  virtual uint32_t CreateRegistryKey(qxw::RegRoot root, const char* subkey, RegKeyHandle* key,
                                     qxw::RegView view = qxw::RegView::Default) = 0;
  // RegQueryValueExA: *size holds the capacity of data on entry and the
  // value's length on return; data may be null to ask for the length and
  // type only. qxw::kErrorMoreData when the value does not fit,
  // qxw::kErrorFileNotFound when there is no such value.
  virtual uint32_t QueryRegistryValue(RegKeyHandle key, const char* name, uint32_t* type,
                                      void* data, uint32_t* size) = 0;
  // RegEnumKeyExA: the name of subkey number index. *nameSize holds the
  // capacity of name (with its zero) on entry and the name's length (without
  // it) on return. qxw::kErrorNoMoreItems past the last subkey.
  virtual uint32_t EnumRegistryKey(RegKeyHandle key, uint32_t index, char* name,
                                   uint32_t* nameSize) = 0;
  // A REG_SZ value stored with its terminating zero.
  virtual uint32_t SetRegistryString(RegKeyHandle key, const char* name, const char* text) = 0;
  virtual uint32_t SetRegistryDword(RegKeyHandle key, const char* name, uint32_t value) = 0;
  virtual void CloseRegistryKey(RegKeyHandle key) = 0;
  // RegDeleteKeyA: removes a key that has no subkeys (one that has them is
  // refused). qxw::kErrorFileNotFound when there is no such key.
  virtual uint32_t DeleteRegistryKey(qxw::RegRoot root, const char* subkey) = 0;
  // Whether this 32-bit program runs on 64-bit Windows (IsWow64Process,
  // looked up at run time: false where Windows lacks it).
  virtual bool IsWow64() = 0;

  // --- Folders and files

  // Creates one folder (CreateDirectoryA; a trailing backslash is allowed).
  // qxw::kErrorAlreadyExists when a folder or file of that name is there;
  // qxw::kErrorPathNotFound when the parent folder or the drive is missing.
  virtual uint32_t MakeDirectory(const char* path) = 0;
  // Removes an empty folder (RemoveDirectoryA).
  virtual bool DeleteDirectory(const char* path) = 0;
  // GetFileAttributesA: qxw::kFileAttribute... bits, or
  // qxw::kInvalidFileAttributes when nothing is at path.
  virtual uint32_t FileAttributes(const char* path) = 0;
  // SetFileAttributesA on a file: qxw::kFileAttributeNormal alone clears
  // every attribute. A read-only file refuses to be written or deleted, and
  // a hidden or system one to be created anew over ("wb"); both can be
  // renamed.
  virtual bool ChangeFileAttributes(const char* path, uint32_t attributes) = 0;
  // Whether a file or folder is at path (PathFileExistsA where the system has
  // it, otherwise the attributes). "C:" names the drive's current folder.
  virtual bool PathExists(const char* path) = 0;
  // The free bytes available to the caller on the drive that holds the
  // existing folder path; false when that is unknown (no such folder or
  // drive).
  virtual bool FreeDiskBytes(const char* path, uint64_t* bytes) = 0;
  // GetLogicalDrives: bit 0 is A:, bit 2 is C:.
  virtual uint32_t LogicalDrives() = 0;

  // Opens a C stdio stream for a Windows path, with an fopen mode ("rb",
  // "wb", "r+b", "w+b"); null when the file cannot be opened. Everything
  // after the open is plain stdio on the returned stream.
  virtual std::FILE* OpenFile(const char* path, const char* mode) = 0;
  // Deletes a file (the C runtime's remove).
  virtual bool RemoveFile(const char* path) = 0;
  // Renames a file (the C runtime's rename: the new name must not exist and
  // must be on the same drive).
  virtual bool RenameFile(const char* from, const char* to) = 0;
  // Gives a file its final name on the same drive, replacing a file of that
  // name (MoveFileExA with MOVEFILE_REPLACE_EXISTING and
  // MOVEFILE_WRITE_THROUGH); fails when to is a folder or a file that cannot
  // be replaced (held open, read-only).
  virtual bool MoveFileReplacing(const char* from, const char* to) = 0;
  // Copies a file with its contents (CopyFileA); fails when to exists.
  virtual bool CopyFileTo(const char* from, const char* to) = 0;
  // The files and folders directly inside folder, without "." and "..", in
  // no particular order; false when folder cannot be listed.
  virtual bool ListFolder(const char* folder, std::vector<FolderEntry>* entries) = 0;
  // Has Windows delete a file, or an empty folder, when it next starts
  // (MoveFileExA with MOVEFILE_DELAY_UNTIL_REBOOT; needs administrator
  // rights).
  virtual bool DeleteAtRestart(const char* path) = 0;
  // The user's folder for temporary files (GetTempPathA), without a
  // trailing backslash.
  virtual bool GetTempFolder(std::string* path) = 0;
  // Gives a folder the permissions of the places Windows protects, as the
  // Program Files folder has them: full control for SYSTEM and the
  // Administrators, read and execute for the Users, inherited by everything
  // below the folder and no longer by it from its parent
  // (SetNamedSecurityInfoA with a protected DACL). A Win32 error; drives
  // without permissions (FAT) refuse.
  virtual uint32_t ProtectFolder(const char* path) = 0;

  // --- Processes

  // The program's whole command line as Windows hands it over
  // (GetCommandLineA): the program's own name first, then everything after
  // it exactly as typed, quotes and blanks included.
  virtual std::string RawCommandLine() = 0;
  // The running program's own file (GetModuleFileNameA, in its long form).
  virtual bool GetOwnPath(std::string* path) = 0;
  virtual uint32_t CurrentProcessId() = 0;
  // Starts program with the whole command line (its first argument the
  // program itself, as the started program's C runtime expects), in
  // workingFolder (a process's current folder cannot be removed while it
  // runs). True with the new process's id once it runs.
  virtual bool StartProcess(const char* program, const char* commandLine, const char* workingFolder,
                            uint32_t* processId) = 0;
  // Waits for the process to end: true once it has ended (also when no
  // process has that id), false when timeoutMs passed first.
  virtual bool WaitForProcessEnd(uint32_t processId, uint32_t timeoutMs) = 0;

  // --- Time

  // The date and time of the local calendar.
  virtual LocalTime CurrentLocalTime() = 0;
  // The millisecond clock (timeGetTime); wraps after 49 days.
  virtual uint32_t Milliseconds() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual uint32_t DoubleClickTime() = 0;
  virtual uint32_t CaretBlinkTime() = 0;

  // --- Clipboard (CF_TEXT)

  virtual bool IsClipboardTextAvailable() = 0;
  // False when the clipboard cannot be opened or holds no text.
  virtual bool GetClipboardText(std::string* text) = 0;
  // Replaces the clipboard's contents; an empty text leaves it with no text.
  // False when the clipboard cannot be opened or memory runs out.
  virtual bool SetClipboardText(const char* text) = 0;

  // --- Shell

  // Runs the modal folder dialog (SHBrowseForFolderA). True with the chosen
  // folder's path; false when the user cancelled or chose an item without a
  // file-system path.
  virtual bool BrowseForFolder(const FolderDialogRequest& request, std::string* path) = 0;
  // The user's Start-menu Programs folder (CSIDL_PROGRAMS), without a
  // trailing backslash.
  virtual bool GetProgramsFolder(std::string* path) = 0;
  // Writes the shell link file linkPath (an existing one is replaced) that
  // points at target and starts in workingFolder, with an empty description.
  virtual bool WriteShellLink(const char* linkPath, const char* target,
                              const char* workingFolder) = 0;
  // The target path of a shell link file; false when the file is missing or
  // is not a link.
  virtual bool GetShellLinkTarget(const char* linkPath, std::string* target) = 0;
};

}  // namespace qxp
