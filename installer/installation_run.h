#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "foundation/string_array.h"
#include "platform/handles.h"

class CDeploymentPlan;
class CInstalledCopy;
class CQXF_StdFile;
class CQXF_Storage;
class CQXF_TextLog;
class CQXF_ZipReader;

// Where the run shows how far it got: percent, 0 to 100.
class IInstallProgress {
public:
  virtual void SetProgress(double percent) = 0;

protected:
  ~IInstallProgress() = default;
};

// One installation run: the destination folder, every file of the plan
// unpacked and written in paced chunks, the shortcuts and the uninstall
// record. It runs synchronously and talks to the user only through message
// boxes owned by the main window. Every block is checked before anything is
// written, and each file is unpacked a chunk at a time as it is written, so
// that the largest file does not bound the memory the run needs. A silent
// run shows no box (a question it would ask is answered Abort) and writes as
// fast as the disk allows. Every step and every message goes to the log
// when there is one.
class CInstallationRun {
public:
  static constexpr uint8_t kAborted = 0;
  static constexpr uint8_t kComplete = 1;
  // The destination could not be used; the page is offered again.
  static constexpr uint8_t kError = 2;

  // The text of the destination edit field is cut to this many characters.
  static constexpr uint32_t kMaxDestinationText = 999;
  // The log of created folders, terminating zero included, over the whole run.
  static constexpr uint32_t kFolderLogSize = 26000;
  static constexpr uint32_t kMaxStepBytes = 5000000;
  // Every chunk takes at least this long, so that the bar moves visibly
  // however fast the disk is.
  static constexpr uint32_t kChunkMs = 50;

  // Where a file is written before it gets its name: beside it, with this
  // ending. A run that is killed leaves no file cut short under the name of
  // an installed one, and an earlier version stays whole until replaced.
  static constexpr char kPartEnding[] = "~";
  static CQXF_String PartPath(const CQXF_String& path);

  CInstallationRun(CQXF_Storage* package, CDeploymentPlan& plan, IInstallProgress& progress,
                   qxp::WindowHandle owner);

  void SetSilent(bool silent) { m_silent = silent; }
  // Not owned; null: no log.
  void SetLog(CQXF_TextLog* log) { m_log = log; }
  // An earlier installation of the product, which the run then updates:
  // the new files are written under their part names and put in place only
  // once all of them are complete (an abort before that restores every file
  // it replaced); after the new record, what the earlier installation made
  // and this one does not is removed by the uninstaller's rules. Null (the
  // default) is a first installation. The copy must outlive the run.
  void SetEarlierInstallation(const CInstalledCopy* earlier) { m_earlier = earlier; }

  uint8_t RunInstallation(const char* destinationText, bool addIcons,
                          const CQXF_String& shortcutGroup);
  // The status line of a result, as the wizard shows it.
  static const char* ResultText(uint8_t result);

  // After a run: the normalised destination and the folders it created.
  const CQXF_String& GetDestination() const { return m_destination; }
  const char* GetFolderLog() const { return m_folderLog; }
  bool GetShortcutsMade() const { return m_shortcutsMade; }

  // The name an earlier file has while an update replaces it.
  static constexpr char kOldSuffix[] = ".qxold";

private:
  // One file of an update on its way to its place.
  struct StagedFile {
    uint32_t index = 0;      // in the plan
    CQXF_String target;
    CQXF_String temporary;
    uint32_t size = 0;
    bool placed = false;
    bool replaced = false;   // an earlier file was moved aside to kOldSuffix
    bool ignored = false;    // the user let the earlier file stay
  };

  enum class FileOutcome { kWritten, kSkipped, kAborted, kError };

  uint8_t RunSteps(const char* destinationText, bool addIcons, const CQXF_String& shortcutGroup);
  bool CreateFolder(const char* path, CQXF_String& normalised);
  // Every block is there, unpacks, and to the size the package declares.
  bool CheckBlocks();
  FileOutcome InstallFile(uint32_t index, CQXF_String& fullPath);
  int AskCannotCreate(const CQXF_String& fullPath);
  bool CheckWrittenFiles();

  // The update's steps.
  static CQXF_String AsideName(const StagedFile& file);
  bool PlaceStagedFiles();
  bool PlaceFile(StagedFile& file);
  void DiscardStagedFiles();
  void RemoveCreatedFolders();
  bool WriteUpdateRecord(const CQXF_String& shortcutGroup);
  void RemoveEarlierInstallation();
  void ProtectCreatedFolder();
  FileOutcome WriteChunks(CQXF_StdFile& file, CQXF_ZipReader& block,
                          const CQXF_String& fullPath);
  void ShowProgress();
  void ShowError(const char* format, const char* path);
  void ShowInternalError();
  // The message box, or in a silent run its log entry alone.
  int Tell(const char* text, const char* caption, uint32_t flags);
  void Log(const char* format, ...) QXF_PRINTF_FORMAT(2, 3);

  CQXF_Storage* m_package;
  CDeploymentPlan& m_plan;
  IInstallProgress& m_progress;
  qxp::WindowHandle m_owner;
  bool m_silent = false;
  CQXF_TextLog* m_log = nullptr;
  CQXF_String m_destination;
  // One chunk of unpacked bytes, reused for every chunk of every file.
  CQXF_Mem m_chunk;
  char m_folderLog[kFolderLogSize];
  uint32_t m_folderLogLength = 0;
  uint32_t m_stepBytes = 1;
  uint64_t m_doneBytes = 0;
  // Every file written, tagged with its size, for the check at the end.
  CQXF_StringArray m_written;
  bool m_uninstallerDeployed = false;
  bool m_shortcutsMade = false;
  const CInstalledCopy* m_earlier = nullptr;
  std::vector<StagedFile> m_staged;
  std::vector<std::string> m_links;
};
