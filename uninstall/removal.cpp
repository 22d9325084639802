#include "uninstall/removal.h"

#include <algorithm>
#include <cctype>

#include "platform/platform.h"
#include "platform/system.h"

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kConfName[] = "Uninstall.conf";

const char kInUse[] = "in use or access denied";
const char kOutside[] = "outside the installation folder, not removed";
const char kNotAFile[] = "a folder, not a file; not removed";
const char kNotOnTheWay[] = "not a folder of this installation, not removed";
const char kKeptForRetry[] = "kept, so that the uninstaller can be run again";
const char kEntryNotRemoved[] = "the entry in the list of installed programs could not be removed";
const char kEntryOfAnother[] = "the entry in the list of installed programs belongs to another installation; kept";
const char kEntryBadName[] = "the product name cannot name an entry in the list of installed programs";
const char kGroupOutside[] = "the Start-menu group is not below the Programs folder; not touched";

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - end.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

CRemoval::CRemoval(const CUninstallConf& conf, const std::string& installFolder,
                   const std::string& uninstaller)
    : m_conf(conf), m_folder(installFolder), m_uninstaller(uninstaller) {
  m_confPath = m_folder.GetPath() + "\\" + kConfName;
}

void CRemoval::Report(const std::string& path, const char* reason) {
  m_problems.push_back(Problem{path, reason});
  if (m_log) m_log->Line("Not removed: %s: %s", path.c_str(), reason);
}

void CRemoval::Log(const char* what, const std::string& path) {
  if (m_log) m_log->Line("%s %s", what, path.c_str());
}

std::string CRemoval::UninstallKey(const std::string& product) { return kUninstallKey + product; }

void CRemoval::Run() {
  RemoveProductFiles();
  RemoveShortcuts();
  if (m_fileLeft) {
    m_recordKept = true;
    Report(m_uninstaller, kKeptForRetry);
    Report(m_confPath, kKeptForRetry);
  } else {
    RemoveRecord();
    RemoveRegistryEntry();
  }
  RemoveFolders();
}

CRemoval::Deleted CRemoval::RemoveListed(const std::string& path, int attempts) {
  qxp::ISystem& sys = qxp::System();
  for (int i = 0;; ++i) {
    uint32_t attributes = sys.FileAttributes(path.c_str());
    if (attributes == qxw::kInvalidFileAttributes) return i == 0 ? Deleted::kMissing : Deleted::kGone;
    if (attributes & qxw::kFileAttributeDirectory) return Deleted::kNotAFile;
    if (sys.RemoveFile(path.c_str())) return Deleted::kGone;
    if (i + 1 >= attempts) return Deleted::kFailed;
    sys.Sleep(kSelfDeleteRetryMs);
  }
}

void CRemoval::RemoveProductFiles() {
  for (const std::string& file : m_conf.GetFiles()) {
    if (!m_folder.Contains(file)) {
      Report(file, kOutside);
      continue;
    }
    // The record and the uninstaller go last, and only when everything else did.
    if (CInstallFolder::SamePath(file, m_confPath) || CInstallFolder::SamePath(file, m_uninstaller)) continue;
    switch (RemoveListed(file, 1)) {
      case Deleted::kGone: Log("Removed", file); break;
      case Deleted::kMissing: Log("Already gone:", file); break;
      case Deleted::kNotAFile: Report(file, kNotAFile); break;
      case Deleted::kFailed:
        Report(file, kInUse);
        m_fileLeft = true;
        break;
    }
  }
}

void CRemoval::RemoveShortcuts() {
  if (!m_conf.HasShortcutGroup() || m_conf.GetShortcutGroup().empty()) return;
  qxp::ISystem& sys = qxp::System();
  std::string programs;
  if (!sys.GetProgramsFolder(&programs)) return;
  CInstallFolder programsFolder(programs);
  std::string group = programs + "\\" + m_conf.GetShortcutGroup();
  if (!programsFolder.Contains(group)) {
    Report(m_conf.GetShortcutGroup(), kGroupOutside);
    return;
  }
  std::vector<qxp::FolderEntry> entries;
  if (!sys.ListFolder(group.c_str(), &entries)) return;
  for (const qxp::FolderEntry& entry : entries) {
    if (entry.isFolder || !EndsWithNoCase(entry.name, ".lnk")) continue;
    std::string link = group + "\\" + entry.name;
    std::string target;
    if (!sys.GetShellLinkTarget(link.c_str(), &target) || !m_folder.Contains(target)) continue;
    if (sys.RemoveFile(link.c_str())) {
      Log("Removed shortcut", link);
    } else {
      Report(link, kInUse);
    }
  }
  // Other programs' links keep the group.
  if (sys.DeleteDirectory(group.c_str())) Log("Removed folder", group);
}

void CRemoval::RemoveRecord() {
  bool listed = false;
  for (const std::string& file : m_conf.GetFiles()) {
    listed = listed || CInstallFolder::SamePath(file, m_uninstaller);
  }
  const std::string* last[] = {listed ? &m_uninstaller : nullptr, &m_confPath};
  for (const std::string* file : last) {
    if (!file) continue;
    switch (RemoveListed(*file, file == &m_uninstaller ? kSelfDeleteAttempts : 1)) {
      case Deleted::kFailed: Report(*file, kInUse); break;
      case Deleted::kMissing: Log("Already gone:", *file); break;
      default: Log("Removed", *file); break;
    }
  }
}

void CRemoval::RemoveRegistryEntry() {
  const std::string& product = m_conf.GetProduct();
  // One key name: a product name with a backslash would reach into another
  // program's entry.
  if (product.find('\\') != std::string::npos) {
    Report(product, kEntryBadName);
    return;
  }
  qxp::ISystem& sys = qxp::System();
  std::string key = UninstallKey(product);
  qxp::RegKeyHandle handle = nullptr;
  if (sys.OpenRegistryKey(qxw::RegRoot::LocalMachine, key.c_str(), &handle) != qxw::kErrorSuccess) return;
  char command[qxw::kMaxPath * 2] = "";
  uint32_t type = 0;
  uint32_t size = sizeof command - 1;
  uint32_t found = sys.QueryRegistryValue(handle, "UninstallString", &type, command, &size);
  sys.CloseRegistryKey(handle);
  // The same product installed again elsewhere took the entry over.
  if (found == qxw::kErrorSuccess && type == qxw::kRegSz) {
    command[std::min<uint32_t>(size, sizeof command - 1)] = '\0';
    std::string program(command);
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
      program = program.substr(1, program.size() - 2);
    }
    if (!CInstallFolder::SamePath(program, m_uninstaller)) {
      Report("HKEY_LOCAL_MACHINE\\" + key, kEntryOfAnother);
      return;
    }
  }
  if (sys.DeleteRegistryKey(qxw::RegRoot::LocalMachine, key.c_str()) != qxw::kErrorSuccess) {
    Report("HKEY_LOCAL_MACHINE\\" + key, kEntryNotRemoved);
  } else {
    Log("Removed registry key", "HKEY_LOCAL_MACHINE\\" + key);
  }
}

void CRemoval::RemoveFolders() {
  std::vector<std::string> folders;
  for (const std::string& folder : m_conf.GetFolders()) {
    if (m_folder.IsOnTheWay(folder)) {
      folders.push_back(folder);
    } else {
      Report(folder, kNotOnTheWay);
    }
  }
  std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return CInstallFolder::Split(a).size() > CInstallFolder::Split(b).size();
  });
  qxp::ISystem& sys = qxp::System();
  for (const std::string& folder : folders) {
    if (sys.FileAttributes(folder.c_str()) == qxw::kInvalidFileAttributes) continue;
    if (sys.DeleteDirectory(folder.c_str())) {
      Log("Removed folder", folder);
    } else {
      m_keptFolders.push_back(folder);
      Log("Kept folder, not empty:", folder);
    }
  }
}
