#pragma once
#include "platform/system.h"

namespace qxwin32 {

// The real Windows behind qxp::ISystem: each service is the Win32 call (or
// the C runtime's) that the interface names, nothing more. Functions that
// older Windows versions lack are looked up at run time.
class Win32System : public qxp::ISystem {
public:
  Win32System();
  ~Win32System() override;
  Win32System(const Win32System&) = delete;
  Win32System& operator=(const Win32System&) = delete;

  std::span<const uint8_t> FindResourceBytes(const char* type, const char* name) override;
  int ShowMessageBox(qxp::WindowHandle owner, const char* text, const char* caption,
                     uint32_t flags) override;
  void Beep(uint32_t type) override;
  uint32_t OpenRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                           qxw::RegView view = qxw::RegView::Default) override;
  uint32_t OpenRegistryKeyForWriting(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                                     qxw::RegView view = qxw::RegView::Default) override;
  uint32_t CreateRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                             qxw::RegView view = qxw::RegView::Default) override;
  uint32_t QueryRegistryValue(qxp::RegKeyHandle key, const char* name, uint32_t* type, void* data,
                              uint32_t* size) override;
  uint32_t EnumRegistryKey(qxp::RegKeyHandle key, uint32_t index, char* name,
                           uint32_t* nameSize) override;
  uint32_t SetRegistryString(qxp::RegKeyHandle key, const char* name, const char* text) override;
  uint32_t SetRegistryDword(qxp::RegKeyHandle key, const char* name, uint32_t value) override;
  void CloseRegistryKey(qxp::RegKeyHandle key) override;
  uint32_t DeleteRegistryKey(qxw::RegRoot root, const char* subkey) override;
  bool IsWow64() override;
  uint32_t MakeDirectory(const char* path) override;
  bool DeleteDirectory(const char* path) override;
  uint32_t FileAttributes(const char* path) override;
  bool ChangeFileAttributes(const char* path, uint32_t attributes) override;
  bool PathExists(const char* path) override;
  bool FreeDiskBytes(const char* path, uint64_t* bytes) override;
  uint32_t LogicalDrives() override;
  std::FILE* OpenFile(const char* path, const char* mode) override;
  bool RemoveFile(const char* path) override;
  bool RenameFile(const char* from, const char* to) override;
  bool MoveFileReplacing(const char* from, const char* to) override;
  bool CopyFileTo(const char* from, const char* to) override;
  bool ListFolder(const char* folder, std::vector<qxp::FolderEntry>* entries) override;
  bool DeleteAtRestart(const char* path) override;
  bool GetTempFolder(std::string* path) override;
  uint32_t ProtectFolder(const char* path) override;
  std::string RawCommandLine() override;
  bool GetOwnPath(std::string* path) override;
  uint32_t CurrentProcessId() override;
  bool StartProcess(const char* program, const char* commandLine, const char* workingFolder,
                    uint32_t* processId) override;
  bool WaitForProcessEnd(uint32_t processId, uint32_t timeoutMs) override;
  qxp::LocalTime CurrentLocalTime() override;
  uint32_t Milliseconds() override;
  void Sleep(uint32_t ms) override;
  uint32_t DoubleClickTime() override;
  uint32_t CaretBlinkTime() override;
  bool IsClipboardTextAvailable() override;
  bool GetClipboardText(std::string* text) override;
  bool SetClipboardText(const char* text) override;
  bool BrowseForFolder(const qxp::FolderDialogRequest& request, std::string* path) override;
  bool GetProgramsFolder(std::string* path) override;
  bool WriteShellLink(const char* linkPath, const char* target, const char* workingFolder) override;
  bool GetShellLinkTarget(const char* linkPath, std::string* target) override;

private:
  void LoadShellLightweightApi();

  bool m_shlwapiTried = false;
  void* m_shlwapi = nullptr;          // the module, when it loaded
  void* m_pathFileExists = nullptr;   // its PathFileExistsA, when found
  bool m_winmmTried = false;
  void* m_winmm = nullptr;
  void* m_timeGetTime = nullptr;
};

}  // namespace qxwin32
