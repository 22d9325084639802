#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text_log.h"
#include "storage/package_schema.h"

class CUninstallConf;
class CRemoval;

// The uninstaller, "QXUninstall.exe", in the folder of an installation. A
// running program cannot delete its own file, so the work is done by a copy:
//
//   started by the user (no arguments): checks "Uninstall.conf" beside
//     itself, asks once, copies itself into a new private folder below the
//     temporary folder, starts the copy with
//       --from-temp <its own process id> <its own path>
//     and ends;
//   the copy (--from-temp): waits for the first process to end, removes the
//     installation, tells the user the outcome, and has its own file and
//     folder deleted (at the next restart, where Windows allows no more).
//
// Options, for deployment tools, after the first process's name and after
// the copy's three arguments alike (the first hands its own on):
//   /S          silent: no question, no box; the exit codes still tell
//   /LOG        a log of the removal in the temporary folder
//   /LOG=FILE   the log in FILE (the copy continues the first's log)
class CUninstallApp {
public:
  // Exit codes. The first process ends with kRemoved once the copy runs.
  static constexpr int kRemoved = 0;
  static constexpr int kSomethingLeft = 1;
  static constexpr int kNothingDone = 2;

  // How long the copy waits for the first process.
  static constexpr uint32_t kWaitForFirstMs = 60000;
  // Attempts at a new private folder name below the temporary folder.
  static constexpr int kTempFolderAttempts = 100;

  static constexpr char kFromTemp[] = "--from-temp";
  static constexpr char kCopyFolderPrefix[] = "QXUninstall-";
  static constexpr const char* kCopyName = qxschema::kUninstallerName;

  // arguments: the command line's arguments after the program's own name.
  int Run(const std::vector<std::string>& arguments);

private:
  int Start(const std::vector<std::string>& arguments);
  // Takes the options from arguments[from] on; false (and the reason in
  // error) for anything else.
  bool ParseOptions(const std::vector<std::string>& arguments, size_t from, std::string& error);
  int Refuse(const std::string& error);
  int RunFirst();
  int RunCopy(uint32_t firstProcess, const std::string& uninstaller);
  // The record beside the uninstaller; false after telling the user.
  bool ReadRecord(const std::string& uninstaller, CUninstallConf& conf);
  // Opens the log that /LOG asks for; product names the file /LOG makes.
  void OpenLog(const std::string& product, bool append);
  bool StartCopy(const std::string& own);
  void RemoveOwnCopy();
  void ShowOutcome(const CUninstallConf& conf, const CRemoval& removal);
  // A box to the user (none when silent); always a line in the log.
  void Tell(const std::string& text, const std::string& caption, uint32_t icon);

  bool m_silent = false;
  bool m_wantsLog = false;
  // Empty for /LOG until the first process names the file.
  std::string m_logPath;
  CQXF_TextLog m_log;
};

// The portable entry of the uninstaller, called by the platform's entry
// point with the C runtime's arguments; the result is the exit code.
int QxUninstallMain(int argc, char** argv);
