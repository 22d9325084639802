#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/clock.h"
#include "platform/sim/sim_drives.h"
#include "platform/sim/sim_registry.h"
#include "platform/system.h"

namespace qxsim {

struct MessageBoxRecord {
  qxp::WindowHandle owner = nullptr;
  std::string text;
  std::string caption;
  uint32_t flags = 0;
  int answer = 0;
};

// What the simulated user does in one folder dialog: select each of clicks
// in turn (an empty entry selects an item without a path, like "My
// Computer"), then press Cancel, or OK on the current selection.
struct FolderDialogScript {
  std::vector<std::string> clicks;
  bool cancel = false;
};

struct FolderDialogRecord {
  qxp::WindowHandle owner = nullptr;
  std::string title;
  uint32_t flags = 0;
  std::vector<std::string> selections;   // every folder selected, in order
  std::vector<std::string> statusTexts;  // every status text set, in order
  bool chosen = false;
  std::string path;  // the folder returned when chosen
};

struct ShellLinkRecord {
  std::string target;
  std::string workingFolder;
};

// A program started through StartProcess.
struct ProcessRecord {
  std::string program;
  std::string commandLine;
  std::string workingFolder;
  uint32_t processId = 0;
};

// The simulated Windows' system services: deterministic, with every answer
// that Windows or the user would give scripted by the test and every request
// recorded. Files and folders live on the drive map (Drives()), the registry
// in memory (Registry()), time on a virtual clock that Sleep advances.
//
// Answers that a test forgot to script do not stop the run: a message box
// gets its default button, a folder dialog is cancelled; both leave a line in
// ScriptErrors() for the test to check.
class SimSystem : public qxp::ISystem {
public:
  SimSystem();
  // Shares a clock with other simulated services (the window simulation).
  explicit SimSystem(VirtualClock& clock);

  // Makes the machine one the installer usually meets: "C:\Program Files"
  // and the registry value that names it, the uninstall list, and the
  // current user's Software key. A fresh SimSystem has none of these.
  void SetUpTypicalWindows();

  VirtualClock& Clock() { return *m_clock; }
  SimDrives& Drives() { return m_drives; }
  SimRegistry& Registry() { return m_registry; }
  const std::vector<std::string>& ScriptErrors() const { return m_scriptErrors; }

  // The program's resources: the bytes are kept by the simulation.
  void SetResource(const std::string& type, const std::string& name, std::vector<uint8_t> bytes);

  // The next message box is answered with answer; whileShown runs while the
  // box is up (the user acting elsewhere before clicking).
  void QueueMessageBoxAnswer(int answer, std::function<void()> whileShown = {});
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_messageBoxes; }
  const std::vector<uint32_t>& Beeps() const { return m_beeps; }

  void QueueFolderDialog(FolderDialogScript script);
  const std::vector<FolderDialogRecord>& FolderDialogs() const { return m_folderDialogs; }

  // The Programs folder reported (and created on the drives when missing);
  // empty makes GetProgramsFolder fail.
  void SetProgramsFolder(const std::string& path);
  // Reads a link file written by WriteShellLink; nothing when the file is
  // missing or is not such a link.
  std::optional<ShellLinkRecord> ReadShellLink(const std::string& linkPath);

  // The running program: its file (empty makes GetOwnPath fail) and id.
  void SetOwnPath(const std::string& path) { m_ownPath = path; }
  // The command line the program was started with; a fresh simulation has
  // "setup.exe" and nothing after it.
  void SetCommandLine(const std::string& line) { m_commandLine = line; }
  // The local calendar's moment; it stands still while the clock runs.
  void SetLocalTime(const qxp::LocalTime& time) { m_localTime = time; }
  void SetCurrentProcessId(uint32_t id) { m_processId = id; }
  // The temporary folder reported (and created on the drives when missing);
  // empty makes GetTempFolder fail.
  void SetTempFolder(const std::string& path);
  // Programs are not run: each start is recorded, and the started process
  // counts as running until the test ends it. A start fails when the
  // program file or the working folder is missing, or after
  // FailProcessStarts.
  const std::vector<ProcessRecord>& StartedProcesses() const { return m_started; }
  void FailProcessStarts(bool fail) { m_failStarts = fail; }
  // A process the waits see running (also one this program did not start).
  void SetProcessRunning(uint32_t processId, bool running);
  // Every id waited for, in order; a wait for a running process lets its
  // whole timeout pass on the clock.
  const std::vector<uint32_t>& ProcessWaits() const { return m_waits; }
  // The paths DeleteAtRestart accepted, in order.
  const std::vector<std::string>& RestartDeletes() const { return m_restartDeletes; }
  // Permissions: the folders ProtectFolder was given, in order, as found on
  // the drives; a folder that holds the protected places' permissions
  // itself (SetProtectedPlace: "C:\Program Files" on a typical Windows) or
  // inherits them from a folder above it; a drive whose file system has no
  // permissions, where ProtectFolder fails.
  const std::vector<std::string>& ProtectedFolders() const { return m_protectedFolders; }
  void SetProtectedPlace(const std::string& folder);
  bool HasProtectedPermissions(const std::string& path);
  void SetWithoutPermissions(char drive, bool without);

  // Another program holds the clipboard open: every clipboard call fails.
  void SetClipboardBusy(bool busy) { m_clipboardBusy = busy; }

  void SetDoubleClickTime(uint32_t ms) { m_doubleClickTime = ms; }
  void SetCaretBlinkTime(uint32_t ms) { m_caretBlinkTime = ms; }
  // What IsWow64Process answers. A 32-bit program on 64-bit Windows is told
  // true and sees the registry of Registry().SetSixtyFourBit(true); told
  // false there, it is one that cannot tell (no such function).
  void SetWow64(bool wow64) { m_wow64 = wow64; }
  // Number of Sleep calls so far.
  uint64_t SleepCount() const { return m_sleepCount; }
  // Runs after every Sleep has advanced the clock: the rest of the machine
  // acting while the program waits.
  void OnSleep(std::function<void()> hook) { m_sleepHook = std::move(hook); }

  // qxp::ISystem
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
  std::string RawCommandLine() override { return m_commandLine; }
  bool GetOwnPath(std::string* path) override;
  uint32_t CurrentProcessId() override { return m_processId; }
  bool StartProcess(const char* program, const char* commandLine, const char* workingFolder,
                    uint32_t* processId) override;
  bool WaitForProcessEnd(uint32_t processId, uint32_t timeoutMs) override;
  qxp::LocalTime CurrentLocalTime() override { return m_localTime; }
  uint32_t Milliseconds() override;
  void Sleep(uint32_t ms) override;
  uint32_t DoubleClickTime() override { return m_doubleClickTime; }
  uint32_t CaretBlinkTime() override { return m_caretBlinkTime; }
  bool IsClipboardTextAvailable() override;
  bool GetClipboardText(std::string* text) override;
  bool SetClipboardText(const char* text) override;
  bool BrowseForFolder(const qxp::FolderDialogRequest& request, std::string* path) override;
  bool GetProgramsFolder(std::string* path) override;
  bool WriteShellLink(const char* linkPath, const char* target, const char* workingFolder) override;
  bool GetShellLinkTarget(const char* linkPath, std::string* target) override;

private:
  struct ScriptedAnswer {
    int answer;
    std::function<void()> whileShown;
  };
  class FolderDialog;

  VirtualClock m_ownClock;
  VirtualClock* m_clock;
  SimDrives m_drives;
  SimRegistry m_registry;
  std::vector<std::string> m_scriptErrors;
  std::map<std::string, std::vector<uint8_t>> m_resources;  // "TYPE/NAME" in upper case
  std::deque<ScriptedAnswer> m_answers;
  std::vector<MessageBoxRecord> m_messageBoxes;
  std::vector<uint32_t> m_beeps;
  std::deque<FolderDialogScript> m_folderScripts;
  std::vector<FolderDialogRecord> m_folderDialogs;
  std::string m_programsFolder;
  std::string m_tempFolder;
  std::string m_ownPath;
  std::string m_commandLine = "setup.exe";
  qxp::LocalTime m_localTime{2024, 5, 6, 7, 8, 9};
  uint32_t m_processId = 1000;
  uint32_t m_nextProcessId = 2000;
  bool m_failStarts = false;
  std::vector<ProcessRecord> m_started;
  std::set<uint32_t> m_running;
  std::vector<uint32_t> m_waits;
  std::vector<std::string> m_restartDeletes;
  std::vector<std::string> m_protectedFolders;
  std::vector<std::string> m_protectedPlaces;
  std::set<char> m_withoutPermissions;
  bool m_clipboardBusy = false;
  bool m_clipboardHasText = false;
  std::optional<std::string> m_clipboardText;  // none: the text was announced but never given
  uint32_t m_doubleClickTime = 500;
  uint32_t m_caretBlinkTime = 530;
  uint64_t m_sleepCount = 0;
  std::function<void()> m_sleepHook;
  bool m_wow64 = false;
};

}  // namespace qxsim
