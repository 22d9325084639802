#pragma once
#include <string>
#include <vector>

#include "foundation/text_log.h"
#include "storage/package_schema.h"
#include "uninstall/install_folder.h"
#include "uninstall/uninstall_conf.h"

// Removes what one installation left, as its record lists it, and keeps
// account of everything that stays.
//
// Only what lies inside the installation folder (the folder of the record)
// is touched: a listed file elsewhere is skipped, a shortcut is removed only
// when its target lies inside, a logged folder below the folder only when it
// is inside. A path is judged by where it really leads, not by its text: one
// that runs through a junction or symbolic link below the folder is skipped,
// and a link at a listed path is removed as a link. The folder itself and the
// folders above it that the record logs go only when the installation's
// entry in the list of installed programs (which only administrators can
// write, unlike the record in a folder users may write to) names this
// uninstaller and says that the installation created them. Files the user
// added stay, and so do the folders that hold them. When an installed file cannot be deleted (in use), the uninstaller,
// the record and the registry entry stay too, so that the user can run the
// uninstaller again later and finish.
class CRemoval {
public:
  struct Problem {
    std::string path;
    std::string reason;
  };

  // uninstaller: the installed uninstaller's path (the program the user
  // started); it is removed with the record, last.
  CRemoval(const CUninstallConf& conf, const std::string& installFolder, const std::string& uninstaller);

  // Not owned; null: no log. Every removal and every problem goes to it.
  void SetLog(CQXF_TextLog* log) { m_log = log; }

  void Run();

  // For an update: the installation that replaces this one keeps these
  // files and links (it wrote them anew, maybe at the same paths) and its
  // entry in the list of installed programs, the key named entryKey (which
  // may be this installation's key, rewritten). createdFolders are the
  // folders on the way that this installation's entry listed before the
  // update began.
  void KeepForUpdate(std::vector<std::string> paths, std::string entryKey,
                     std::vector<std::string> createdFolders);

  // Something the installation made is still there (the exit code 1).
  bool SomethingLeft() const { return !m_problems.empty(); }
  const std::vector<Problem>& GetProblems() const { return m_problems; }
  // Folders kept because they hold files that were not installed; not a
  // failure.
  const std::vector<std::string>& GetKeptFolders() const { return m_keptFolders; }
  // Whether the record and the uninstaller were kept for another run.
  bool RecordKept() const { return m_recordKept; }

  // The registry key of a product below HKEY_LOCAL_MACHINE.
  static std::string UninstallKey(const std::string& product);
  // The program a command line of the list of installed programs starts:
  // the quoted first part, or the whole text of an unquoted one.
  static std::string CommandProgram(const std::string& command);
  // The value of the entry that lists the folders on the way to the
  // installation folder that the installation created, one a line.
  static constexpr const char* kCreatedFoldersValue = qxschema::kCreatedFolders;

  // Attempts at deleting the installed uninstaller: the process that ran it
  // may have ended a moment before Windows lets its file go.
  static constexpr int kSelfDeleteAttempts = 50;
  static constexpr unsigned kSelfDeleteRetryMs = 100;

private:
  enum class Deleted { kGone, kMissing, kFailed, kNotAFile };
  enum class Entry { kNone, kOurs, kAnother };

  void ReadEntry();
  bool RunsThroughLink(const CInstallFolder& base, const std::string& path);
  bool CreatedByInstallation(const std::string& folder) const;
  Deleted RemoveListed(const std::string& path, int attempts);
  void RemoveProductFiles();
  void RemoveShortcuts();
  void RemoveRecord();
  void RemoveRegistryEntry();
  void RemoveFolders();
  void Report(const std::string& path, const char* reason);
  void Log(const char* what, const std::string& path);
  bool Kept(const std::string& path) const;

  const CUninstallConf& m_conf;
  CInstallFolder m_folder;
  std::string m_uninstaller;
  std::string m_confPath;
  std::vector<Problem> m_problems;
  std::vector<std::string> m_keptFolders;
  CQXF_TextLog* m_log = nullptr;
  Entry m_entry = Entry::kNone;
  std::vector<std::string> m_createdFolders;  // the entry's, when it is ours
  bool m_fileLeft = false;
  bool m_recordKept = false;
  bool m_update = false;
  std::vector<std::string> m_keep;
  std::string m_keepEntry;
  std::vector<std::string> m_createdBeforeUpdate;
};
