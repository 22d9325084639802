#include "installer/installed_copy.h"

#include <cstring>

#include "installer/uninstall_record.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/registry.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "uninstall/install_folder.h"
#include "uninstall/removal.h"

namespace {

// Version numbers have at most four parts.
constexpr int kVersionParts = 4;

// Entries hold a few paths; anything longer was not written by a setup.
constexpr uint32_t kMaxValueSize = 64 * 1024;

// A REG_SZ value of an open key up to its first zero; false for a missing
// value, another type or an absurd length.
bool QueryString(qxp::RegKeyHandle key, const char* name, std::string& out) {
  qxp::ISystem& sys = qxp::System();
  uint32_t type = qxw::kRegNone;
  uint32_t size = 0;
  if (sys.QueryRegistryValue(key, name, &type, nullptr, &size) != qxw::kErrorSuccess || type != qxw::kRegSz ||
      size > kMaxValueSize)
    return false;
  std::vector<char> text(size + 1, '\0');
  if (sys.QueryRegistryValue(key, name, &type, text.data(), &size) != qxw::kErrorSuccess || type != qxw::kRegSz)
    return false;
  out.assign(text.data());
  return true;
}


// Identities are compared as the letters and digits they are made of,
// without regard to case.
bool SameIdentity(const std::string& a, const char* b) {
  CQXF_String left(a.c_str());
  return !a.empty() && left.CompareNoCase(b) == 0;
}

bool ParseVersion(const char* text, uint32_t parts[kVersionParts]) {
  for (int i = 0; i < kVersionParts; ++i) parts[i] = 0;
  if (!text || !*text) return false;
  const char* p = text;
  for (int i = 0;; ++i) {
    if (i == kVersionParts || *p < '0' || *p > '9') return false;
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
      if (value > 99999) return false;
      value = value * 10 + static_cast<uint32_t>(*p++ - '0');
    }
    parts[i] = value;
    if (*p == '\0') return true;
    if (*p++ != '.') return false;
  }
}

}  // namespace

bool CInstalledCopy::CompareVersions(const char* a, const char* b, int* order) {
  uint32_t x[kVersionParts], y[kVersionParts];
  if (!ParseVersion(a, x) || !ParseVersion(b, y)) return false;
  *order = 0;
  for (int i = 0; i < kVersionParts && *order == 0; ++i) {
    if (x[i] != y[i]) *order = x[i] < y[i] ? -1 : 1;
  }
  return true;
}

bool CInstalledCopy::Find(CQXF_Storage* package) {
  *this = CInstalledCopy();
  const CQXF_String identity = CUninstallRecord::GetProductId(package);
  if (identity.IsEmpty()) return false;
  if (package) package->GetString(CQXF_String(qxschema::kVersionPath), m_packageVersion);

  qxp::ISystem& sys = qxp::System();
  // The list's own key, without the backslash that ends its name.
  const CQXF_String list = CQXF_String(qxschema::kUninstallKey).Left(sizeof qxschema::kUninstallKey - 2);
  char name[kRegistryNameBuffer];
  for (uint32_t index = 0; EnumRegistrySubkey(list.GetBuffer(), qxw::RegRoot::LocalMachine, index, name);
       ++index) {
    CQXF_String keyPath(qxschema::kUninstallKey);
    keyPath.Append(name);
    qxp::RegKeyHandle key = nullptr;
    if (sys.OpenRegistryKey(qxw::RegRoot::LocalMachine, keyPath.GetBuffer(), &key) != qxw::kErrorSuccess)
      continue;
    std::string entryIdentity, command, version, created;
    const bool ours = QueryString(key, qxschema::kEntryProductId, entryIdentity) &&
                      SameIdentity(entryIdentity, identity.GetBuffer()) &&
                      QueryString(key, qxschema::kUninstallString, command);
    if (ours) {
      QueryString(key, qxschema::kDisplayVersion, version);
      QueryString(key, qxschema::kCreatedFolders, created);
    }
    sys.CloseRegistryKey(key);
    if (!ours) continue;

    // The command names the uninstaller, quoted or not; its record lies beside it.
    command = CRemoval::CommandProgram(command);
    const std::string folder = CInstallFolder::Parent(command);
    const std::string program = command.substr(folder.size() + (folder.empty() ? 0 : 1));
    if (!CInstallFolder(folder).IsUsable() ||
        !CUninstallRecord::IsUninstallerName(CQXF_String(program.c_str())))
      continue;
    CUninstallConf record;
    if (record.Read(folder + "\\" + qxschema::kUninstallConfName) != CUninstallConf::Result::kRead ||
        !SameIdentity(record.GetProductId(), identity.GetBuffer()))
      continue;

    m_found = true;
    m_keyName.Assign(name);
    m_folder.Assign(folder.c_str());
    m_folder.Append("\\");
    m_uninstaller = command;
    m_version.Assign(version.c_str());
    m_record = record;
    m_createdFolders = CInstallFolder::SplitLines(created);
    int order = 0;
    if (CompareVersions(m_version.GetBuffer(), m_packageVersion.GetBuffer(), &order))
      m_change = order == 0 ? Change::kRepair : order > 0 ? Change::kDowngrade : Change::kUpdate;
    return true;
  }
  return false;
}

CQXF_String CInstalledCopy::DescribeChange(bool withVersions) const {
  CQXF_String text;
  if (!m_found) return text;
  if (!withVersions) {
    switch (m_change) {
      case Change::kRepair:
        text.Assign("This version of the product is installed.\r\n"
                    "Setup will repair it: every file is written again.");
        return text;
      case Change::kDowngrade:
        text.Assign("A newer version of this product is installed:\r\n"
                    "Setup would replace it with this older one.");
        return text;
      case Change::kUpdate:
        break;
    }
  }
  if (!withVersions || m_version.IsEmpty()) {
    text.Assign("An earlier version of this product is installed.\r\nSetup will update it.");
    return text;
  }
  switch (m_change) {
    case Change::kRepair:
      text.Format("Version %s of this product is installed.\r\n"
                  "Setup will repair it: every file is written again.",
                  m_version.GetBuffer());
      break;
    case Change::kDowngrade:
      text.Format("Version %s of this product is installed. It is newer:\r\n"
                  "Setup would replace it with version %s.",
                  m_version.GetBuffer(), m_packageVersion.GetBuffer());
      break;
    case Change::kUpdate:
      if (m_packageVersion.IsEmpty())
        text.Format("Version %s of this product is installed.\r\nSetup will update it.",
                    m_version.GetBuffer());
      else
        text.Format("Version %s of this product is installed.\r\nSetup will update it to version %s.",
                    m_version.GetBuffer(), m_packageVersion.GetBuffer());
      break;
  }
  return text;
}

CQXF_String CInstalledCopy::DowngradeQuestion() const {
  CQXF_String text;
  text.Format("Version %s of this product is installed, which is newer than this one.\n\n"
              "Do you want to replace it with the older version %s?",
              m_version.GetBuffer(), m_packageVersion.GetBuffer());
  return text;
}
