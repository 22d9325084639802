#pragma once
#include <string>
#include <vector>

#include "foundation/text_log.h"
#include "uninstall/install_folder.h"
#include "uninstall/uninstall_conf.h"

// Removes what one installation left, as its record lists it, and keeps
// account of everything that stays.
//
// Only what lies inside the installation folder (the folder of the record)
// is touched: a listed file elsewhere is skipped, a shortcut is removed only
// when its target lies inside, a logged folder only when it is on the way to
// the folder. Files the user added stay, and so do the folders that hold
// them. When an installed file cannot be deleted (in use), the uninstaller,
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

  // Attempts at deleting the installed uninstaller: the process that ran it
  // may have ended a moment before Windows lets its file go.
  static constexpr int kSelfDeleteAttempts = 50;
  static constexpr unsigned kSelfDeleteRetryMs = 100;

private:
  enum class Deleted { kGone, kMissing, kFailed, kNotAFile };

  Deleted RemoveListed(const std::string& path, int attempts);
  void RemoveProductFiles();
  void RemoveShortcuts();
  void RemoveRecord();
  void RemoveRegistryEntry();
  void RemoveFolders();
  void Report(const std::string& path, const char* reason);
  void Log(const char* what, const std::string& path);

  const CUninstallConf& m_conf;
  CInstallFolder m_folder;
  std::string m_uninstaller;
  std::string m_confPath;
  std::vector<Problem> m_problems;
  std::vector<std::string> m_keptFolders;
  CQXF_TextLog* m_log = nullptr;
  bool m_fileLeft = false;
  bool m_recordKept = false;
};
