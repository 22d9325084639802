#include "uninstall/removal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/platform.h"
#include "platform/system.h"
#include "storage/package_schema.h"

namespace {

const char kInUse[] = "in use or access denied";
const char kOutside[] = "outside the installation folder, not removed";
const char kNotAFile[] = "a folder, not a file; not removed";
const char kNotOnTheWay[] = "not a folder of this installation, not removed";
const char kNotCreated[] = "not created by this installation, not removed";
const char kThroughLink[] = "reached through a link that leads out of the installation folder; not removed";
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
  m_confPath = m_folder.GetPath() + "\\" + qxschema::kUninstallConfName;
}

void CRemoval::Report(const std::string& path, const char* reason) {
  m_problems.push_back(Problem{path, reason});
  if (m_log) m_log->Line("Not removed: %s: %s", path.c_str(), reason);
}

void CRemoval::Log(const char* what, const std::string& path) {
  if (m_log) m_log->Line("%s %s", what, path.c_str());
}

std::string CRemoval::UninstallKey(const std::string& product) {
  return qxschema::kUninstallKey + product;
}

void CRemoval::KeepForUpdate(std::vector<std::string> paths, std::string entryKey,
                             std::vector<std::string> createdFolders) {
  m_update = true;
  m_keep = std::move(paths);
  m_keepEntry = std::move(entryKey);
  m_createdBeforeUpdate = std::move(createdFolders);
}

bool CRemoval::Kept(const std::string& path) const {
  return std::any_of(m_keep.begin(), m_keep.end(),
                     [&](const std::string& kept) { return CInstallFolder::SamePath(kept, path); });
}

std::string CRemoval::CommandProgram(const std::string& command) {
  if (command.empty() || command.front() != '"') return command;
  size_t close = command.find('"', 1);
  return close == std::string::npos ? std::string() : command.substr(1, close - 1);
}

void CRemoval::Run() {
  ReadEntry();
  if (m_update) {
    // The entry may already describe the new installation; what this one
    // created was read before it changed.
    m_createdFolders = m_createdBeforeUpdate;
    const std::string& product = m_conf.GetProduct();
    if (!m_keepEntry.empty() && product.size() == m_keepEntry.size() && EndsWithNoCase(product, m_keepEntry))
      m_entry = Entry::kNone;
  }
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

namespace {

// A string value of an open key, of either string type, taken as written
// (no expansion); false when it is missing, of another type or absurdly long.
bool ReadStringValue(qxp::RegKeyHandle key, const char* name, std::string& text) {
  qxp::ISystem& sys = qxp::System();
  uint32_t type = 0;
  uint32_t size = 0;
  if (sys.QueryRegistryValue(key, name, &type, nullptr, &size) != qxw::kErrorSuccess) return false;
  if ((type != qxw::kRegSz && type != qxw::kRegExpandSz) || size > (1u << 20)) return false;
  std::vector<char> data(size + 1, '\0');
  if (sys.QueryRegistryValue(key, name, &type, data.data(), &size) != qxw::kErrorSuccess) return false;
  text.assign(data.data(), std::min<size_t>(size, data.size() - 1));
  text.resize(std::strlen(text.c_str()));
  return true;
}

}  // namespace

// The entry is judged before anything is removed: whether its command names
// this very uninstaller decides both whether the entry may go and whether
// the folders it lists as created can be believed.
void CRemoval::ReadEntry() {
  m_entry = Entry::kNone;
  m_createdFolders.clear();
  const std::string& product = m_conf.GetProduct();
  if (product.find('\\') != std::string::npos) return;
  qxp::ISystem& sys = qxp::System();
  qxp::RegKeyHandle handle = nullptr;
  if (sys.OpenRegistryKey(qxw::RegRoot::LocalMachine, UninstallKey(product).c_str(), &handle) !=
      qxw::kErrorSuccess) {
    return;
  }
  std::string command;
  m_entry = ReadStringValue(handle, qxschema::kUninstallString, command) &&
                    CInstallFolder::SamePath(CommandProgram(command), m_uninstaller)
                ? Entry::kOurs
                : Entry::kAnother;
  std::string created;
  if (m_entry == Entry::kOurs && ReadStringValue(handle, kCreatedFoldersValue, created)) {
    size_t start = 0;
    while (start < created.size()) {
      size_t end = created.find('\n', start);
      if (end == std::string::npos) end = created.size();
      std::string folder = created.substr(start, end - start);
      if (!folder.empty()) m_createdFolders.push_back(folder);
      start = end + 1;
    }
  }
  sys.CloseRegistryKey(handle);
}

bool CRemoval::CreatedByInstallation(const std::string& folder) const {
  for (const std::string& created : m_createdFolders) {
    if (CInstallFolder::SamePath(created, folder)) return true;
  }
  return false;
}

bool CRemoval::RunsThroughLink(const CInstallFolder& base, const std::string& path) {
  qxp::ISystem& sys = qxp::System();
  for (const std::string& folder : base.FoldersBetween(path)) {
    uint32_t attributes = sys.FileAttributes(folder.c_str());
    if (attributes != qxw::kInvalidFileAttributes && (attributes & qxw::kFileAttributeReparsePoint)) return true;
  }
  return false;
}

CRemoval::Deleted CRemoval::RemoveListed(const std::string& path, int attempts) {
  qxp::ISystem& sys = qxp::System();
  for (int i = 0;; ++i) {
    uint32_t attributes = sys.FileAttributes(path.c_str());
    if (attributes == qxw::kInvalidFileAttributes) return i == 0 ? Deleted::kMissing : Deleted::kGone;
    // A link is taken away as a link; what it leads to is not looked at.
    if ((attributes & qxw::kFileAttributeDirectory) && (attributes & qxw::kFileAttributeReparsePoint)) {
      if (sys.DeleteDirectory(path.c_str())) return Deleted::kGone;
    } else if (attributes & qxw::kFileAttributeDirectory) {
      return Deleted::kNotAFile;
    } else if (sys.RemoveFile(path.c_str())) {
      return Deleted::kGone;
    }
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
    if (RunsThroughLink(m_folder, file)) {
      Report(file, kThroughLink);
      continue;
    }
    // The record and the uninstaller go last, and only when everything else did.
    if (CInstallFolder::SamePath(file, m_confPath) || CInstallFolder::SamePath(file, m_uninstaller)) continue;
    if (Kept(file)) continue;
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
  // The group and every folder on the way to it, as seen from a link in it.
  if (RunsThroughLink(programsFolder, group + "\\*")) {
    Report(group, kThroughLink);
    return;
  }
  std::vector<qxp::FolderEntry> entries;
  if (!sys.ListFolder(group.c_str(), &entries)) return;
  for (const qxp::FolderEntry& entry : entries) {
    if (entry.isFolder || !EndsWithNoCase(entry.name, ".lnk")) continue;
    std::string link = group + "\\" + entry.name;
    if (Kept(link)) continue;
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
    if (!file || Kept(*file)) continue;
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
  std::string key = UninstallKey(product);
  // Another product's entry, or this product installed again elsewhere: its
  // command does not start this uninstaller.
  if (m_entry == Entry::kNone) return;
  if (m_entry == Entry::kAnother) {
    Report("HKEY_LOCAL_MACHINE\\" + key, kEntryOfAnother);
    return;
  }
  if (qxp::System().DeleteRegistryKey(qxw::RegRoot::LocalMachine, key.c_str()) != qxw::kErrorSuccess) {
    Report("HKEY_LOCAL_MACHINE\\" + key, kEntryNotRemoved);
  } else {
    Log("Removed registry key", "HKEY_LOCAL_MACHINE\\" + key);
  }
}

void CRemoval::RemoveFolders() {
  // Deepest first, so that a folder has lost the folders below it when its
  // turn comes; folders of one depth in the order of the record. Depths are
  // bounded by the path length, so a pass per depth costs little and needs no
  // sort.
  struct Removable {
    const std::string* folder;
    size_t depth;
  };
  std::vector<Removable> folders;
  size_t deepest = 0;
  for (const std::string& folder : m_conf.GetFolders()) {
    if (!m_folder.IsOnTheWay(folder)) {
      Report(folder, kNotOnTheWay);
    } else if (m_folder.Contains(folder) ? RunsThroughLink(m_folder, folder) : !CreatedByInstallation(folder)) {
      Report(folder, m_folder.Contains(folder) ? kThroughLink : kNotCreated);
    } else {
      folders.push_back({&folder, CInstallFolder::Split(folder).size()});
      deepest = std::max(deepest, folders.back().depth);
    }
  }
  qxp::ISystem& sys = qxp::System();
  for (size_t depth = deepest + 1; depth-- > 0;) {
    for (const Removable& removable : folders) {
      if (removable.depth != depth) continue;
      const std::string& folder = *removable.folder;
      if (sys.FileAttributes(folder.c_str()) == qxw::kInvalidFileAttributes) continue;
      if (sys.DeleteDirectory(folder.c_str())) {
        Log("Removed folder", folder);
      } else {
        m_keptFolders.push_back(folder);
        Log("Kept folder, not empty:", folder);
      }
    }
  }
}
