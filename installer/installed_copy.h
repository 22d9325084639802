#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/string.h"
#include "uninstall/uninstall_conf.h"

class CQXF_Storage;

// An earlier installation of the product this package installs: an entry in
// the list of installed programs (in this program's registry view) that
// carries the package's identity, whose "Uninstall.conf" beside its
// uninstaller is present, verifies and names the same identity. A package
// without an identity has no earlier installation.
class CInstalledCopy {
public:
  // What installing this package over the copy does, by the two versions.
  enum class Change : uint8_t {
    kUpdate,     // the package is newer, or a version is unknown
    kRepair,     // the same version: every file is written again
    kDowngrade,  // the installed version is newer; the user is asked first
  };

  // Looks for the copy; false (and nothing found) when there is none.
  bool Find(CQXF_Storage* package);

  bool IsFound() const { return m_found; }
  // The entry's key name below "Uninstall".
  const CQXF_String& GetKeyName() const { return m_keyName; }
  // The folder of its uninstaller and record, with a trailing backslash.
  const CQXF_String& GetFolder() const { return m_folder; }
  const std::string& GetUninstaller() const { return m_uninstaller; }
  // "DisplayVersion" of the entry; empty when it has none.
  const CQXF_String& GetVersion() const { return m_version; }
  const CUninstallConf& GetRecord() const { return m_record; }
  // The folders on the way to its folder that the entry says it created.
  const std::vector<std::string>& GetCreatedFolders() const { return m_createdFolders; }
  Change GetChange() const { return m_change; }

  // The words the destination page shows about the copy: which version is
  // installed and what Setup will do with it; two short lines. Without the
  // version numbers, which can be too long for the page, the same news.
  CQXF_String DescribeChange(bool withVersions = true) const;
  // The question asked before a newer version is replaced.
  CQXF_String DowngradeQuestion() const;

  // Dotted version numbers ("2.0.1"; missing parts count as 0) compared:
  // -1, 0 or 1; false when either is not such a number.
  static bool CompareVersions(const char* a, const char* b, int* order);

private:
  bool m_found = false;
  CQXF_String m_keyName;
  CQXF_String m_folder;
  std::string m_uninstaller;
  CQXF_String m_version;
  CQXF_String m_packageVersion;
  CUninstallConf m_record;
  std::vector<std::string> m_createdFolders;
  Change m_change = Change::kUpdate;
};
