#include "platform/sim/sim_system.h"

#include <cstring>

#include "platform/sim/sim_text.h"

namespace qxsim {
namespace {

constexpr char kDefaultProgramsFolder[] =
    "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr char kDefaultTempFolder[] = "C:\\Users\\User\\AppData\\Local\\Temp";
constexpr char kLinkMagic[] = "[QXSIM ShellLink]";

// The answers a message box of this type can give, its first button first.
std::vector<int> Buttons(uint32_t flags) {
  switch (flags & qxw::kMbTypeMask) {
    case qxw::kMbOk: return {qxw::kIdOk};
    case qxw::kMbOkCancel: return {qxw::kIdOk, qxw::kIdCancel};
    case qxw::kMbAbortRetryIgnore: return {qxw::kIdAbort, qxw::kIdRetry, qxw::kIdIgnore};
    case qxw::kMbYesNoCancel: return {qxw::kIdYes, qxw::kIdNo, qxw::kIdCancel};
    case qxw::kMbYesNo: return {qxw::kIdYes, qxw::kIdNo};
    case qxw::kMbRetryCancel: return {qxw::kIdRetry, qxw::kIdCancel};
    case qxw::kMbCancelTryContinue: return {qxw::kIdCancel, qxw::kIdTryAgain, qxw::kIdContinue};
    default: return {};
  }
}

std::string ResourceKey(const char* type, const char* name) {
  return UpperCase(type) + "/" + UpperCase(name);
}

}  // namespace

// The dialog while BrowseForFolder runs: a selection on the simulated
// drives, changed by the client or by the script's clicks.
class SimSystem::FolderDialog : public qxp::IFolderDialog {
public:
  FolderDialog(SimSystem& sim, FolderDialogRecord& record, qxp::IFolderDialogClient* client)
      : m_sim(sim), m_record(record), m_client(client) {}

  qxp::WindowHandle Window() const override { return const_cast<FolderDialog*>(this); }

  void SetSelection(const char* path) override {
    std::string folder = path ? m_sim.m_drives.CanonicalPath(path) : std::string();
    if (!folder.empty() && (m_sim.m_drives.FileAttributes(folder.c_str()) & qxw::kFileAttributeDirectory)) {
      Select(folder);
    }
  }

  void SetStatusText(const char* text) override { m_record.statusTexts.push_back(text ? text : ""); }

  // As in the shell's tree, selecting the item already selected reports no
  // change.
  void Select(const std::string& folder) {
    if (m_hasSelection && folder == m_selection) return;
    m_hasSelection = true;
    m_selection = folder;
    m_record.selections.push_back(folder);
    if (m_client) m_client->OnSelChanged(*this, folder.c_str());
  }

  void Click(const std::string& path) {
    if (path.empty()) {
      Select(std::string());
      return;
    }
    std::string folder = m_sim.m_drives.CanonicalPath(path);
    if (folder.empty() || !(m_sim.m_drives.FileAttributes(folder.c_str()) & qxw::kFileAttributeDirectory)) {
      m_sim.m_scriptErrors.push_back("folder dialog: no folder " + path + " to click");
      return;
    }
    Select(folder);
  }

  const std::string& Selection() const { return m_selection; }

private:
  SimSystem& m_sim;
  FolderDialogRecord& m_record;
  qxp::IFolderDialogClient* m_client;
  bool m_hasSelection = false;
  std::string m_selection;
};

// Not a delegation to the other constructor: naming m_ownClock in a
// delegating call would touch the member before the object exists.
SimSystem::SimSystem() : m_clock(&m_ownClock) {
  SetProgramsFolder(kDefaultProgramsFolder);
  SetTempFolder(kDefaultTempFolder);
}

SimSystem::SimSystem(VirtualClock& clock) : m_clock(&clock) {
  SetProgramsFolder(kDefaultProgramsFolder);
  SetTempFolder(kDefaultTempFolder);
}

void SimSystem::SetUpTypicalWindows() {
  m_drives.MakeDirectory("C:\\Program Files");
  SetProtectedPlace("C:\\Program Files");
  m_registry.Load(R"([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion]
"ProgramFilesDir"="C:\Program Files"
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall]
[HKEY_CURRENT_USER\Software]
)");
}

void SimSystem::SetResource(const std::string& type, const std::string& name, std::vector<uint8_t> bytes) {
  m_resources[ResourceKey(type.c_str(), name.c_str())] = std::move(bytes);
}

std::span<const uint8_t> SimSystem::FindResourceBytes(const char* type, const char* name) {
  if (!type || !name) return {};
  auto it = m_resources.find(ResourceKey(type, name));
  if (it == m_resources.end()) return {};
  return std::span<const uint8_t>(it->second.data(), it->second.size());
}

void SimSystem::QueueMessageBoxAnswer(int answer, std::function<void()> whileShown) {
  m_answers.push_back(ScriptedAnswer{answer, std::move(whileShown)});
}

int SimSystem::ShowMessageBox(qxp::WindowHandle owner, const char* text, const char* caption,
                              uint32_t flags) {
  MessageBoxRecord record;
  record.owner = owner;
  record.text = text ? text : "";
  // MessageBoxA titles a box without caption "Error".
  record.caption = caption ? caption : "Error";
  record.flags = flags;
  std::vector<int> buttons = Buttons(flags);
  if (buttons.empty()) {
    m_scriptErrors.push_back("message box \"" + record.caption + "\": invalid button flags");
    m_messageBoxes.push_back(record);
    return 0;
  }
  size_t defaultIndex = (flags & qxw::kMbDefMask) >> 8;
  int answer = buttons[defaultIndex < buttons.size() ? defaultIndex : 0];
  if (m_answers.empty()) {
    m_scriptErrors.push_back("message box \"" + record.caption + "\": no answer scripted");
  } else {
    ScriptedAnswer scripted = std::move(m_answers.front());
    m_answers.pop_front();
    if (scripted.whileShown) scripted.whileShown();
    bool possible = false;
    for (int b : buttons) possible = possible || b == scripted.answer;
    if (possible) {
      answer = scripted.answer;
    } else {
      m_scriptErrors.push_back("message box \"" + record.caption + "\": it has no button " +
                               std::to_string(scripted.answer));
    }
  }
  record.answer = answer;
  m_messageBoxes.push_back(record);
  return answer;
}

void SimSystem::Beep(uint32_t type) { m_beeps.push_back(type); }

uint32_t SimSystem::OpenRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                                    qxw::RegView view) {
  return m_registry.Open(root, subkey, false, key, view);
}

uint32_t SimSystem::OpenRegistryKeyForWriting(qxw::RegRoot root, const char* subkey,
                                              qxp::RegKeyHandle* key, qxw::RegView view) {
  return m_registry.Open(root, subkey, true, key, view);
}

uint32_t SimSystem::CreateRegistryKey(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                                      qxw::RegView view) {
  return m_registry.Create(root, subkey, key, view);
}

uint32_t SimSystem::QueryRegistryValue(qxp::RegKeyHandle key, const char* name, uint32_t* type,
                                       void* data, uint32_t* size) {
  return m_registry.Query(key, name, type, data, size);
}

uint32_t SimSystem::EnumRegistryKey(qxp::RegKeyHandle key, uint32_t index, char* name,
                                    uint32_t* nameSize) {
  return m_registry.Enum(key, index, name, nameSize);
}

uint32_t SimSystem::SetRegistryString(qxp::RegKeyHandle key, const char* name, const char* text) {
  const char* t = text ? text : "";
  SimRegValue value;
  value.type = qxw::kRegSz;
  value.data.assign(t, t + std::strlen(t) + 1);
  return m_registry.Set(key, name, std::move(value));
}

uint32_t SimSystem::SetRegistryDword(qxp::RegKeyHandle key, const char* name, uint32_t n) {
  SimRegValue value;
  value.type = qxw::kRegDword;
  value.data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                static_cast<uint8_t>(n >> 24)};
  return m_registry.Set(key, name, std::move(value));
}

void SimSystem::CloseRegistryKey(qxp::RegKeyHandle key) { m_registry.Close(key); }
bool SimSystem::IsWow64() { return m_wow64; }

uint32_t SimSystem::DeleteRegistryKey(qxw::RegRoot root, const char* subkey) {
  return m_registry.Remove(root, subkey);
}

uint32_t SimSystem::MakeDirectory(const char* path) { return m_drives.MakeDirectory(path); }
bool SimSystem::DeleteDirectory(const char* path) { return m_drives.DeleteDirectory(path); }
uint32_t SimSystem::FileAttributes(const char* path) { return m_drives.FileAttributes(path); }
bool SimSystem::ChangeFileAttributes(const char* path, uint32_t attributes) {
  return m_drives.ChangeFileAttributes(path, attributes);
}

bool SimSystem::PathExists(const char* path) {
  return m_drives.FileAttributes(path) != qxw::kInvalidFileAttributes;
}

bool SimSystem::FreeDiskBytes(const char* path, uint64_t* bytes) {
  return m_drives.FreeDiskBytes(path, bytes);
}

uint32_t SimSystem::LogicalDrives() { return m_drives.LogicalDrives(); }

std::FILE* SimSystem::OpenFile(const char* path, const char* mode) { return m_drives.OpenFile(path, mode); }
bool SimSystem::RemoveFile(const char* path) { return m_drives.RemoveFile(path); }
bool SimSystem::RenameFile(const char* from, const char* to) { return m_drives.RenameFile(from, to); }

bool SimSystem::MoveFileReplacing(const char* from, const char* to) {
  return m_drives.MoveFileReplacing(from, to);
}
bool SimSystem::CopyFileTo(const char* from, const char* to) { return m_drives.CopyFileTo(from, to); }

bool SimSystem::ListFolder(const char* folder, std::vector<qxp::FolderEntry>* entries) {
  std::vector<std::pair<std::string, bool>> found;
  entries->clear();
  if (!m_drives.ListFolder(folder, &found)) return false;
  for (auto& [name, isFolder] : found) entries->push_back(qxp::FolderEntry{std::move(name), isFolder});
  return true;
}

bool SimSystem::DeleteAtRestart(const char* path) {
  if (!path || m_drives.FileAttributes(path) == qxw::kInvalidFileAttributes) return false;
  m_restartDeletes.push_back(path);
  return true;
}

void SimSystem::SetTempFolder(const std::string& path) {
  m_tempFolder = path;
  if (path.empty()) return;
  std::filesystem::path host = m_drives.HostPath(path);
  std::error_code ec;
  if (!host.empty()) std::filesystem::create_directories(host, ec);
}

uint32_t SimSystem::ProtectFolder(const char* path) {
  std::string folder = m_drives.CanonicalPath(path ? path : "");
  if (folder.empty() || !(m_drives.FileAttributes(folder.c_str()) & qxw::kFileAttributeDirectory)) {
    return qxw::kErrorPathNotFound;
  }
  if (m_withoutPermissions.count(static_cast<char>(FoldUpper(static_cast<unsigned char>(folder[0]))))) {
    return qxw::kErrorNotSupported;
  }
  m_protectedFolders.push_back(folder);
  return qxw::kErrorSuccess;
}

void SimSystem::SetProtectedPlace(const std::string& folder) { m_protectedPlaces.push_back(folder); }

void SimSystem::SetWithoutPermissions(char drive, bool without) {
  char letter = static_cast<char>(FoldUpper(static_cast<unsigned char>(drive)));
  if (without) {
    m_withoutPermissions.insert(letter);
  } else {
    m_withoutPermissions.erase(letter);
  }
}

bool SimSystem::HasProtectedPermissions(const std::string& path) {
  std::string at = UpperCase(m_drives.CanonicalPath(path));
  if (at.empty()) return false;
  for (const auto* folders : {&m_protectedFolders, &m_protectedPlaces}) {
    for (const std::string& folder : *folders) {
      std::string holder = UpperCase(m_drives.CanonicalPath(folder));
      if (holder.empty()) continue;
      if (holder.back() != '\\') holder += '\\';
      if (at + '\\' == holder || at.compare(0, holder.size(), holder) == 0) return true;
    }
  }
  return false;
}

bool SimSystem::GetTempFolder(std::string* path) {
  if (m_tempFolder.empty()) return false;
  *path = m_tempFolder;
  return true;
}

bool SimSystem::GetOwnPath(std::string* path) {
  if (m_ownPath.empty()) return false;
  *path = m_ownPath;
  return true;
}

bool SimSystem::StartProcess(const char* program, const char* commandLine, const char* workingFolder,
                             uint32_t* processId) {
  if (!program || !commandLine || !workingFolder || m_failStarts) return false;
  uint32_t attributes = m_drives.FileAttributes(program);
  if (attributes == qxw::kInvalidFileAttributes || (attributes & qxw::kFileAttributeDirectory)) return false;
  uint32_t folder = m_drives.FileAttributes(workingFolder);
  if (folder == qxw::kInvalidFileAttributes || !(folder & qxw::kFileAttributeDirectory)) return false;
  uint32_t id = m_nextProcessId++;
  m_started.push_back(ProcessRecord{program, commandLine, workingFolder, id});
  m_running.insert(id);
  if (processId) *processId = id;
  return true;
}

void SimSystem::SetProcessRunning(uint32_t processId, bool running) {
  if (running) {
    m_running.insert(processId);
  } else {
    m_running.erase(processId);
  }
}

bool SimSystem::WaitForProcessEnd(uint32_t processId, uint32_t timeoutMs) {
  m_waits.push_back(processId);
  if (processId != m_processId && !m_running.count(processId)) return true;
  m_clock->Advance(timeoutMs);
  return false;
}

uint32_t SimSystem::Milliseconds() { return m_clock->Now(); }

void SimSystem::Sleep(uint32_t ms) {
  ++m_sleepCount;
  m_clock->Advance(ms);
  if (m_sleepHook) m_sleepHook();
}

bool SimSystem::IsClipboardTextAvailable() { return m_clipboardHasText; }

bool SimSystem::GetClipboardText(std::string* text) {
  if (m_clipboardBusy || !m_clipboardHasText || !m_clipboardText) return false;
  *text = *m_clipboardText;
  return true;
}

bool SimSystem::SetClipboardText(const char* text) {
  if (m_clipboardBusy) return false;
  m_clipboardHasText = true;
  // An empty text is announced without data (SetClipboardData with no
  // block): the format is listed, but reading it gives nothing.
  if (text && *text) {
    m_clipboardText = text;
  } else {
    m_clipboardText.reset();
  }
  return true;
}

void SimSystem::QueueFolderDialog(FolderDialogScript script) { m_folderScripts.push_back(std::move(script)); }

bool SimSystem::BrowseForFolder(const qxp::FolderDialogRequest& request, std::string* path) {
  m_folderDialogs.emplace_back();
  FolderDialogRecord& record = m_folderDialogs.back();
  record.owner = request.owner;
  record.title = request.title ? request.title : "";
  record.flags = request.flags;
  if (m_folderScripts.empty()) {
    m_scriptErrors.push_back("folder dialog: no script");
    return false;
  }
  FolderDialogScript script = std::move(m_folderScripts.front());
  m_folderScripts.pop_front();

  FolderDialog dialog(*this, record, request.client);
  if (request.client) request.client->OnInitialized(dialog);
  for (const std::string& click : script.clicks) dialog.Click(click);
  if (script.cancel || dialog.Selection().empty()) return false;
  record.chosen = true;
  record.path = dialog.Selection();
  *path = record.path;
  return true;
}

void SimSystem::SetProgramsFolder(const std::string& path) {
  m_programsFolder = path;
  if (path.empty()) return;
  std::filesystem::path host = m_drives.HostPath(path);
  std::error_code ec;
  if (!host.empty()) std::filesystem::create_directories(host, ec);
}

bool SimSystem::GetProgramsFolder(std::string* path) {
  if (m_programsFolder.empty()) return false;
  *path = m_programsFolder;
  return true;
}

bool SimSystem::WriteShellLink(const char* linkPath, const char* target, const char* workingFolder) {
  // The link path goes to the shell as UTF-16 in a buffer of MAX_PATH.
  if (!linkPath || !target || !workingFolder || std::strlen(linkPath) >= qxw::kMaxPath) return false;
  std::FILE* f = m_drives.OpenFile(linkPath, "wb");
  if (!f) return false;
  int written = std::fprintf(f, "%s\nTarget=%s\nWorkingFolder=%s\n", kLinkMagic, target, workingFolder);
  bool closed = std::fclose(f) == 0;
  return written > 0 && closed;
}

bool SimSystem::GetShellLinkTarget(const char* linkPath, std::string* target) {
  if (!linkPath || !target) return false;
  std::optional<ShellLinkRecord> link = ReadShellLink(linkPath);
  if (!link) return false;
  *target = link->target;
  return true;
}

std::optional<ShellLinkRecord> SimSystem::ReadShellLink(const std::string& linkPath) {
  std::FILE* f = m_drives.OpenFile(linkPath.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string content;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
  std::fclose(f);

  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  const std::string targetKey = "Target=", folderKey = "WorkingFolder=";
  if (lines.size() != 3 || lines[0] != kLinkMagic || lines[1].rfind(targetKey, 0) != 0 ||
      lines[2].rfind(folderKey, 0) != 0) {
    return std::nullopt;
  }
  return ShellLinkRecord{lines[1].substr(targetKey.size()), lines[2].substr(folderKey.size())};
}

}  // namespace qxsim
