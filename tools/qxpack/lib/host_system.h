#pragma once
#include <cstdio>
#include <memory>

#include "platform/sim/sim_system.h"

namespace qxpack {

// The platform services qxpack runs on: the host's own files under the
// paths the user gives (the storage opens its files through the platform),
// and for everything else, which the tool does not use, the simulated
// Windows. That one is made only when something asks for it: it lays out a
// drive in a temporary folder, which would cost every command, a rebuild
// included, more than a millisecond. Installed by main and by tests that
// write or read containers.
class HostSystem : public qxp::ISystem {
public:
  std::FILE* OpenFile(const char* path, const char* mode) override { return std::fopen(path, mode); }

  std::span<const uint8_t> FindResourceBytes(const char* type, const char* name) override {
    return Sim().FindResourceBytes(type, name);
  }
  int ShowMessageBox(qxp::WindowHandle owner, const char* text, const char* caption, uint32_t flags) override {
    return Sim().ShowMessageBox(owner, text, caption, flags);
  }
  void Beep(uint32_t type) override { Sim().Beep(type); }
  uint32_t OpenRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key, qxw::RegView view) override {
    return Sim().OpenRegistryKey(root, subkey, key, view);
  }
  uint32_t OpenRegistryKeyForWriting(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                                     qxw::RegView view) override {
    return Sim().OpenRegistryKeyForWriting(root, subkey, key, view);
  }
  uint32_t CreateRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                             qxw::RegView view) override {
    return Sim().CreateRegistryKey(root, subkey, key, view);
  }
  uint32_t QueryRegistryValue(qxp::RegKeyHandle key, const char* name, uint32_t* type, void* data,
                              uint32_t* size) override {
    return Sim().QueryRegistryValue(key, name, type, data, size);
  }
  uint32_t EnumRegistryKey(qxp::RegKeyHandle key, uint32_t index, char* name, uint32_t* nameSize) override {
    return Sim().EnumRegistryKey(key, index, name, nameSize);
  }
  uint32_t SetRegistryString(qxp::RegKeyHandle key, const char* name, const char* text) override {
    return Sim().SetRegistryString(key, name, text);
  }
  uint32_t SetRegistryDword(qxp::RegKeyHandle key, const char* name, uint32_t value) override {
    return Sim().SetRegistryDword(key, name, value);
  }
  void CloseRegistryKey(qxp::RegKeyHandle key) override { Sim().CloseRegistryKey(key); }
  uint32_t DeleteRegistryKey(qxw::RegRoot root, const char* subkey) override {
    return Sim().DeleteRegistryKey(root, subkey);
  }
  bool IsWow64() override { return Sim().IsWow64(); }
  uint32_t MakeDirectory(const char* path) override { return Sim().MakeDirectory(path); }
  bool DeleteDirectory(const char* path) override { return Sim().DeleteDirectory(path); }
  uint32_t FileAttributes(const char* path) override { return Sim().FileAttributes(path); }
  bool ChangeFileAttributes(const char* path, uint32_t attributes) override {
    return Sim().ChangeFileAttributes(path, attributes);
  }
  bool PathExists(const char* path) override { return Sim().PathExists(path); }
  bool FreeDiskBytes(const char* path, uint64_t* bytes) override { return Sim().FreeDiskBytes(path, bytes); }
  uint32_t LogicalDrives() override { return Sim().LogicalDrives(); }
  bool RemoveFile(const char* path) override { return Sim().RemoveFile(path); }
  bool RenameFile(const char* from, const char* to) override { return Sim().RenameFile(from, to); }
  bool MoveFileReplacing(const char* from, const char* to) override { return Sim().MoveFileReplacing(from, to); }
  bool CopyFileTo(const char* from, const char* to) override { return Sim().CopyFileTo(from, to); }
  bool ListFolder(const char* folder, std::vector<qxp::FolderEntry>* entries) override {
    return Sim().ListFolder(folder, entries);
  }
  bool DeleteAtRestart(const char* path) override { return Sim().DeleteAtRestart(path); }
  bool GetTempFolder(std::string* path) override { return Sim().GetTempFolder(path); }
  uint32_t ProtectFolder(const char* path) override { return Sim().ProtectFolder(path); }
  std::string RawCommandLine() override { return Sim().RawCommandLine(); }
  bool GetOwnPath(std::string* path) override { return Sim().GetOwnPath(path); }
  uint32_t CurrentProcessId() override { return Sim().CurrentProcessId(); }
  bool StartProcess(const char* program, const char* commandLine, const char* workingFolder,
                    uint32_t* processId) override {
    return Sim().StartProcess(program, commandLine, workingFolder, processId);
  }
  bool WaitForProcessEnd(uint32_t processId, uint32_t timeoutMs) override {
    return Sim().WaitForProcessEnd(processId, timeoutMs);
  }
  qxp::LocalTime CurrentLocalTime() override { return Sim().CurrentLocalTime(); }
  uint32_t Milliseconds() override { return Sim().Milliseconds(); }
  void Sleep(uint32_t ms) override { Sim().Sleep(ms); }
  uint32_t DoubleClickTime() override { return Sim().DoubleClickTime(); }
  uint32_t CaretBlinkTime() override { return Sim().CaretBlinkTime(); }
  bool IsClipboardTextAvailable() override { return Sim().IsClipboardTextAvailable(); }
  bool GetClipboardText(std::string* text) override { return Sim().GetClipboardText(text); }
  bool SetClipboardText(const char* text) override { return Sim().SetClipboardText(text); }
  bool BrowseForFolder(const qxp::FolderDialogRequest& request, std::string* path) override {
    return Sim().BrowseForFolder(request, path);
  }
  bool GetProgramsFolder(std::string* path) override { return Sim().GetProgramsFolder(path); }
  bool WriteShellLink(const char* linkPath, const char* target, const char* workingFolder) override {
    return Sim().WriteShellLink(linkPath, target, workingFolder);
  }
  bool GetShellLinkTarget(const char* linkPath, std::string* target) override {
    return Sim().GetShellLinkTarget(linkPath, target);
  }

private:
  qxsim::SimSystem& Sim() {
    if (!m_sim) m_sim = std::make_unique<qxsim::SimSystem>();
    return *m_sim;
  }

  std::unique_ptr<qxsim::SimSystem> m_sim;
};

}  // namespace qxpack
