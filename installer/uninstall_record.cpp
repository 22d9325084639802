#include "installer/uninstall_record.h"

#include "foundation/string_array.h"
#include "foundation/text_log.h"
#include "installer/deployment_plan.h"
#include "installer/installation_run.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/registry.h"
#include "storage/package_schema.h"
#include "storage/storage.h"

namespace {

void LogValue(CQXF_TextLog* log, const CQXF_String& path, const char* shown, bool written) {
  if (log)
    log->Line("%s registry value HKEY_LOCAL_MACHINE\\%s = %s", written ? "Wrote" : "Could not write",
                path.GetBuffer(), shown);
}

bool WriteValue(CQXF_TextLog* log, const CQXF_String& keyPath, const char* valueName,
                const CQXF_String& text) {
  CQXF_String path(keyPath);
  path.Append(valueName);
  const bool written = WriteRegistryString(path.GetBuffer(), text.GetBuffer());
  if (log) {
    // One value, one line of the log: line feeds in it are shown as \n.
    CQXF_String shown("\"");
    const char* p = text.GetBuffer();
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
      const char c[2] = {p[i], '\0'};
      shown.Append(p[i] == '\n' ? "\\n" : c);
    }
    shown.Append("\"");
    LogValue(log, path, shown.GetBuffer(), written);
  }
  return written;
}

bool WriteNumber(CQXF_TextLog* log, const CQXF_String& keyPath, const char* valueName,
                 uint32_t value) {
  CQXF_String path(keyPath);
  path.Append(valueName);
  const bool written = WriteRegistryDword(path.GetBuffer(), value);
  CQXF_String shown;
  shown.Format("%u", value);
  LogValue(log, path, shown.GetBuffer(), written);
  return written;
}

// A package string shown in the list of installed programs; nothing is
// written when the package has none.
bool WriteOptionalValue(CQXF_TextLog* log, CQXF_Storage* package, const char* packagePath,
                        const CQXF_String& keyPath, const char* valueName) {
  CQXF_String text;
  if (!package || !package->GetString(CQXF_String(packagePath), text)) return true;
  return WriteValue(log, keyPath, valueName, text);
}

// The list of installed programs counts sizes in kilobytes; a started one
// counts whole.
uint32_t Kilobytes(uint64_t bytes) {
  const uint64_t kilobytes = (bytes + 1023) / 1024;
  return kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kilobytes);
}

}  // namespace

bool CUninstallRecord::IsUninstallerName(const CQXF_String& name) {
  return name.CompareNoCase(qxschema::kUninstallerName) == 0;
}

bool CUninstallRecord::WriteUninstallRecord(CQXF_Storage* package, const CQXF_String& destination,
                                            const char* folderLog, const CDeploymentPlan& plan,
                                            bool shortcutsMade, const CQXF_String& shortcutGroup) {
  if (!WriteUninstallConf(package, destination, folderLog, plan.GetInstalledFiles(), shortcutsMade,
                          shortcutGroup)) {
    return false;
  }
  const CQXF_StringArray& names = plan.GetFileNames();
  for (uint32_t i = 0; i < names.GetCount(); ++i) {
    if (IsUninstallerName(names.GetString(i))) {
      WriteUninstallRegistry(package, destination, folderLog);
      break;
    }
  }
  return true;
}

CQXF_String CUninstallRecord::GetProductName(CQXF_Storage* package) {
  CQXF_String name("product");
  if (package) package->GetString(CQXF_String(qxschema::kFullProductNamePath), name);
  return name;
}

CQXF_String CUninstallRecord::GetProductId(CQXF_Storage* package) {
  CQXF_String id;
  if (package) package->GetString(CQXF_String(qxschema::kProductIdPath), id);
  return id;
}

CQXF_String CUninstallRecord::FoldersOnTheWay(const char* folderLog, const CQXF_String& destination) {
  const CQXF_String log(folderLog ? folderLog : "");
  CQXF_String created;
  uint32_t start = 0;
  while (start < log.GetLength()) {
    int32_t end = log.Find("\n", static_cast<int32_t>(start));
    uint32_t stop = end < 0 ? log.GetLength() : static_cast<uint32_t>(end);
    CQXF_String line = log.Mid(start, stop - start);
    if (!line.IsEmpty() && destination.Left(line.GetLength()).CompareNoCase(line) == 0) {
      created.Append(line);
      created.Append("\n");
    }
    start = stop + 1;
  }
  return created;
}

bool CUninstallRecord::WriteUninstallRegistry(CQXF_Storage* package, const CQXF_String& destination,
                                              const char* folderLog, CQXF_TextLog* log) {
  CQXF_String product = GetProductName(package);
  // The name comes from the package and becomes one key below "Uninstall": an
  // empty name would write into the list's own key, a backslash would reach
  // into another key.
  if (product.IsEmpty() || product.Find("\\") >= 0) {
    if (log) log->Line("No uninstall entry: the product name \"%s\" cannot name one", product.GetBuffer());
    return false;
  }
  CQXF_String keyPath(qxschema::kUninstallKey);
  keyPath.Append(product);
  keyPath.Append("\\");

  CQXF_String displayName(product);
  displayName.Append(" (Remove Only)");
  // Quoted: Windows would try "C:\Program.exe" first for an unquoted path
  // with blanks, and a user may be able to put a program there.
  CQXF_String uninstaller("\"");
  uninstaller.Append(destination);
  uninstaller.Append(qxschema::kUninstallerName);
  uninstaller.Append("\"");
  CQXF_String icon(uninstaller);
  icon.Append(",0");

  bool ok = WriteValue(log, keyPath, "DisplayName", displayName);
  ok = WriteValue(log, keyPath, "DisplayIcon", icon) && ok;
  ok = WriteValue(log, keyPath, qxschema::kUninstallString, uninstaller) && ok;
  // For deployment tools and Windows' own unattended removal.
  ok = WriteValue(log, keyPath, qxschema::kQuietUninstallString, uninstaller + " /S") && ok;

  // What the list of installed programs shows beside the name; the
  // uninstaller reads only the three above.
  ok = WriteOptionalValue(log, package, qxschema::kVersionPath, keyPath, qxschema::kDisplayVersion) && ok;
  ok = WriteOptionalValue(log, package, qxschema::kPublisherPath, keyPath, "Publisher") && ok;
  ok = WriteValue(log, keyPath, "InstallLocation", destination) && ok;
  // The folders on the way to the destination that the run created, for the
  // uninstaller, which believes no record in a folder users may write to
  // about folders outside it.
  ok = WriteValue(log, keyPath, qxschema::kCreatedFolders, FoldersOnTheWay(folderLog, destination)) && ok;
  CDeploymentPlan plan;
  if (package && plan.ReadDeploymentPlan(*package))
    ok = WriteNumber(log, keyPath, "EstimatedSize", Kilobytes(plan.GetTotalBytes())) && ok;
  // The uninstaller only removes: Windows offers no Change or Repair for it.
  ok = WriteNumber(log, keyPath, "NoModify", 1) && ok;
  ok = WriteNumber(log, keyPath, "NoRepair", 1) && ok;
  // How the next version's setup recognises this installation.
  const CQXF_String id = GetProductId(package);
  if (!id.IsEmpty()) ok = WriteValue(log, keyPath, qxschema::kEntryProductId, id) && ok;
  return ok;
}

bool CUninstallRecord::WriteUninstallConf(CQXF_Storage* package, const CQXF_String& destination,
                                          const char* folderLog,
                                          const CQXF_StringArray& installedFiles,
                                          bool shortcutsMade, const CQXF_String& shortcutGroup) {
  CQXF_String confPath(destination);
  confPath.Append(qxschema::kUninstallConfName);
  // Written whole under another name first: a record rewritten in place
  // would be lost, or left cut short, when the disk fills half way.
  const CQXF_String part = CInstallationRun::PartPath(confPath);
  bool ok = WriteConfValues(part, package, confPath, folderLog, installedFiles, shortcutsMade, shortcutGroup) &&
            qxp::System().MoveFileReplacing(part.GetBuffer(), confPath.GetBuffer());
  if (!ok) qxp::System().RemoveFile(part.GetBuffer());
  return ok && qxp::System().PathExists(confPath.GetBuffer());
}

bool CUninstallRecord::WriteConfValues(const CQXF_String& path, CQXF_Storage* package,
                                       const CQXF_String& confPath, const char* folderLog,
                                       const CQXF_StringArray& installedFiles, bool shortcutsMade,
                                       const CQXF_String& shortcutGroup) {
  CQXF_Storage conf;
  if (!conf.OpenFile(path, CQXF_Storage::kCreate)) return false;

  bool ok = conf.SetString(CQXF_String(qxschema::kRecordProduct), GetProductName(package));
  const CQXF_String log(folderLog ? folderLog : "");
  ok = conf.SetString(CQXF_String(qxschema::kRecordPathLog), log) && ok;
  uint32_t count = installedFiles.GetCount();
  CQXF_String name;
  for (uint32_t i = 0; i < count; ++i) {
    name.Format(qxschema::kRecordFileFormat, i);
    ok = conf.SetString(name, installedFiles.GetString(i)) && ok;
  }
  name.Format(qxschema::kRecordFileFormat, count);
  ok = conf.SetString(name, confPath) && ok;
  ok = conf.SetDWord(CQXF_String(qxschema::kRecordTotalFiles), count + 1) && ok;
  if (shortcutsMade) {
    ok = conf.SetString(CQXF_String(qxschema::kRecordShortcutGroup), shortcutGroup) && ok;
  }
  const CQXF_String id = GetProductId(package);
  if (!id.IsEmpty()) ok = conf.SetString(CQXF_String(qxschema::kRecordProductId), id) && ok;
  return conf.Close() && ok;
}
