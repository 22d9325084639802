#pragma once

#include "foundation/string.h"
#include "storage/package_schema.h"

class CDeploymentPlan;
class CQXF_Storage;
class CQXF_StringArray;
class CQXF_TextLog;

// What a finished installation leaves for the separate uninstaller: an entry
// in the Windows list of installed software and "Uninstall.conf" in the
// destination folder. Neither reports a failure to the user; the results are
// for the caller's bookkeeping only.
class CUninstallRecord {
public:
  // Whether name is the uninstaller's ("QXUninstall.exe", in any case).
  static bool IsUninstallerName(const CQXF_String& name);

  static constexpr const char* kConfName = qxschema::kUninstallConfName;

  // The end of a complete run: "Uninstall.conf" with the plan's installed
  // files, then, once that is there, the registry entry when the plan
  // deploys the uninstaller. False when the record could not be written.
  static bool WriteUninstallRecord(CQXF_Storage* package, const CQXF_String& destination,
                                   const char* folderLog, const CDeploymentPlan& plan,
                                   bool shortcutsMade, const CQXF_String& shortcutGroup);

  // The product name the records use: "Product>FullProductName", else "product".
  static CQXF_String GetProductName(CQXF_Storage* package);
  // The identity that stays the same across the product's versions,
  // "Product>Id"; empty when the package has none.
  static CQXF_String GetProductId(CQXF_Storage* package);

  // DisplayName, DisplayIcon and UninstallString below
  // HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<product>,
  // QuietUninstallString (the uninstaller's quoted path and /S, for removal
  // by deployment tools), then what the list of installed programs shows: DisplayVersion and
  // Publisher ("Product>Version", "Product>Publisher"; left out when the
  // package has none), InstallLocation (destination), EstimatedSize (the
  // plan's bytes in kilobytes, left out when the plan cannot be read) and
  // NoModify, NoRepair (1), CreatedFolders (the lines of folderLog that
  // name the destination or a folder above it), and the identity when the
  // package has one. The uninstaller's path is quoted in DisplayIcon and
  // UninstallString. destination ends with a backslash. Every value is
  // attempted; true when all were written. A product name that is empty or
  // holds a backslash is not made into a key. Each value written, or not,
  // goes to the log when there is one.
  static bool WriteUninstallRegistry(CQXF_Storage* package, const CQXF_String& destination,
                                     const char* folderLog = "", CQXF_TextLog* log = nullptr);
  // The lines of a folder log (each ending with a line feed) that name
  // destination or a folder above it.
  static CQXF_String FoldersOnTheWay(const char* folderLog, const CQXF_String& destination);

  // Creates destination + "Uninstall.conf" anew (a container) with the product
  // name, the folder log, every installed file and the file itself, their
  // count, the shortcut group when shortcuts were made, and the identity
  // when the package has one. The container is written and committed under
  // its part name and then takes the place of an earlier record, which stays
  // as it was when anything fails.
  static bool WriteUninstallConf(CQXF_Storage* package, const CQXF_String& destination,
                                 const char* folderLog, const CQXF_StringArray& installedFiles,
                                 bool shortcutsMade, const CQXF_String& shortcutGroup);

private:
  static bool WriteConfValues(const CQXF_String& path, CQXF_Storage* package, const CQXF_String& confPath,
                              const char* folderLog, const CQXF_StringArray& installedFiles,
                              bool shortcutsMade, const CQXF_String& shortcutGroup);
};
