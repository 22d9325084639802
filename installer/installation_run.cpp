#include "installer/installation_run.h"

#include <cstdarg>
#include <cstring>

#include "foundation/mem.h"
#include "foundation/std_file.h"
#include "foundation/string_array.h"
#include "foundation/text_log.h"
#include "installer/deployment_plan.h"
#include "installer/destination.h"
#include "installer/installed_copy.h"
#include "installer/uninstall_record.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/shortcut.h"
#include "shell/win32_file_system.h"
#include "storage/storage.h"
#include "storage/zip_reader.h"
#include "uninstall/install_folder.h"
#include "uninstall/removal.h"

namespace {

const char kErrorCaption[] = "Error!";
const char kFolderError[] = "Error!\n\nError creating folder \"%s\"";
const char kCreateError[] = "Error!\n\nFile \"%s\" cannot be created.";
const char kWriteError[] = "Error!\n\nError writing to file \"%s\"";
const char kInternalText[] = "Internal Error. Please, report to Ornimo.";
const char kInternalCaption[] = "Internal Error";

// The folder creation and the file system work on buffers of 260 bytes.
constexpr uint32_t kMaxPathLength = CQXWIN32FileSystem::kPathBuffer - 1;

// Attributes that keep a file from being replaced or deleted.
constexpr uint32_t kInTheWay =
    qxw::kFileAttributeReadOnly | qxw::kFileAttributeHidden | qxw::kFileAttributeSystem;

void AppendBackslash(CQXF_String& path) {
  if (path.IsEmpty() || path.GetAt(path.GetLength() - 1) != '\\') path.Append("\\");
}

std::string Text(const CQXF_String& string) { return std::string(string.GetBuffer(), string.GetLength()); }

// Deletes a file whatever its attributes say.
bool ForceRemove(const char* path) {
  qxp::ISystem& sys = qxp::System();
  const uint32_t attributes = sys.FileAttributes(path);
  if (attributes == qxw::kInvalidFileAttributes) return true;
  if (attributes & qxw::kFileAttributeDirectory) return false;
  if (attributes & kInTheWay) sys.ChangeFileAttributes(path, qxw::kFileAttributeNormal);
  return sys.RemoveFile(path);
}

}  // namespace

CInstallationRun::CInstallationRun(CQXF_Storage* package, CDeploymentPlan& plan,
                                   IInstallProgress& progress, qxp::WindowHandle owner)
    : m_package(package), m_plan(plan), m_progress(progress), m_owner(owner) {
  m_folderLog[0] = '\0';
}

void CInstallationRun::Log(const char* format, ...) {
  if (!m_log) return;
  va_list args;
  va_start(args, format);
  m_log->LineArgs(format, args);
  va_end(args);
}

int CInstallationRun::Tell(const char* text, const char* caption, uint32_t flags) {
  Log("Message \"%s\": %s", caption, text);
  if (!m_silent) return qxp::System().ShowMessageBox(m_owner, text, caption, flags);
  // Nobody is there to answer: a question of what to do about a failure
  // ends the run.
  return (flags & qxw::kMbTypeMask) == qxw::kMbAbortRetryIgnore ? qxw::kIdAbort : qxw::kIdOk;
}

void CInstallationRun::ShowError(const char* format, const char* path) {
  CQXF_String text;
  text.Format(format, path);
  Tell(text.GetBuffer(), kErrorCaption, qxw::kMbIconHand);
}

void CInstallationRun::ShowInternalError() {
  Tell(kInternalText, kInternalCaption, qxw::kMbIconHand);
}

bool CInstallationRun::CreateFolder(const char* path, CQXF_String& normalised) {
  // Every creation appends to what the run logged before; once the log is
  // full, further folders are still created but no longer logged.
  char out[CQXWIN32FileSystem::kPathBuffer];
  char* log = m_folderLog + m_folderLogLength;
  uint32_t room = kFolderLogSize - m_folderLogLength;
  CQXWIN32FileSystem fileSystem;
  bool created = fileSystem.CreatePath(log, room, path, out);
  const uint32_t logged = static_cast<uint32_t>(std::strlen(log));
  if (created && m_log) {
    for (const char* line = log; line < log + logged;) {
      const char* end = std::strchr(line, '\n');
      if (!end) end = log + logged;
      Log("Created folder %.*s", static_cast<int>(end - line), line);
      line = end + 1;
    }
  }
  m_folderLogLength += logged;
  if (!created) return false;
  normalised.Assign(out);
  return true;
}

const char* CInstallationRun::ResultText(uint8_t result) {
  switch (result) {
    case kComplete: return "Setup complete";
    case kAborted: return "Setup has been aborted";
    default: return "Setup could not use the destination";
  }
}

CQXF_String CInstallationRun::PartPath(const CQXF_String& path) {
  CQXF_String part(path);
  part.Append(kPartEnding);
  return part;
}

bool CInstallationRun::CheckBlocks() {
  if (!m_package) return m_plan.GetFileCount() == 0;
  for (uint32_t i = 0; i < m_plan.GetFileCount(); ++i) {
    CQXF_ZipReader block;
    if (!block.Open(*m_package, m_plan.GetBlockPaths().GetString(i)) ||
        block.GetUnpackedSize() != m_plan.GetDeclaredSizes().GetAt(i) || !block.Check())
      return false;
  }
  return true;
}

uint8_t CInstallationRun::RunInstallation(const char* destinationText, bool addIcons,
                                          const CQXF_String& shortcutGroup) {
  const uint8_t result = RunSteps(destinationText, addIcons, shortcutGroup);
  Log("%s", ResultText(result));
  return result;
}

uint8_t CInstallationRun::RunSteps(const char* destinationText, bool addIcons,
                                   const CQXF_String& shortcutGroup) {
  const uint64_t stepBytes = m_plan.GetTotalBytes() / 100 + 1;
  m_stepBytes = stepBytes > kMaxStepBytes ? kMaxStepBytes : static_cast<uint32_t>(stepBytes);
  m_doneBytes = 0;
  m_folderLog[0] = '\0';
  m_folderLogLength = 0;
  m_uninstallerDeployed = false;
  m_shortcutsMade = false;
  m_plan.GetInstalledFiles().Clear();
  m_written.Clear();
  m_staged.clear();
  m_links.clear();

  // A damaged package, or one whose sizes do not match its blocks, would
  // otherwise show only after some of it is on disk.
  if (!CheckBlocks()) {
    ShowInternalError();
    return kAborted;
  }

  CQXF_String typed = CQXF_String(destinationText).Left(kMaxDestinationText);
  AppendBackslash(typed);
  Log("Installing %u files, %llu bytes, into %s", m_plan.GetFileCount(),
      static_cast<unsigned long long>(m_plan.GetTotalBytes()), typed.GetBuffer());
  if (!CreateFolder(typed.GetBuffer(), m_destination)) {
    ShowError(kFolderError, typed.GetBuffer());
    return kError;
  }
  Log("Destination folder %s", m_destination.GetBuffer());
  ProtectCreatedFolder();

  // The full path of every file, tagged 1 when it was written (a file the
  // user chose to ignore is tagged 0 and gets no shortcut).
  CQXF_StringArray fullPaths;
  for (uint32_t i = 0; i < m_plan.GetFileCount(); ++i) {
    CQXF_String fullPath;
    FileOutcome outcome = InstallFile(i, fullPath);
    if (outcome == FileOutcome::kAborted || outcome == FileOutcome::kError) {
      // An update that stops here leaves the earlier installation as it was.
      if (m_earlier) DiscardStagedFiles();
      return outcome == FileOutcome::kAborted ? kAborted : kError;
    }
    fullPaths.Add(fullPath, outcome == FileOutcome::kWritten ? 1 : 0);
  }
  if (m_earlier) {
    if (!PlaceStagedFiles()) return kAborted;
    for (const StagedFile& file : m_staged) {
      if (file.ignored) fullPaths.GetAt(file.index)->SetTag(0);
    }
  }

  if (addIcons) {
    CQXShortcut shortcut;
    for (uint32_t i = 0; i < fullPaths.GetCount(); ++i) {
      const CQXF_String* path = fullPaths.GetAt(i);
      if (path->GetTag() != 1 || m_plan.GetShortcutFlags().GetAt(i) != 1) continue;
      const CQXF_String caption = m_plan.GetShortcutNames().GetString(i);
      char link[CQXShortcut::kPathBuffer];
      const bool made = shortcut.CreateShortcut(path->GetBuffer(), shortcutGroup.GetBuffer(),
                                                caption.GetBuffer(), m_destination.GetBuffer(), link);
      // A shortcut is a convenience: one that fails is noted, not reported.
      Log("%s Start-menu shortcut \"%s\\%s\" to %s", made ? "Made" : "Could not make",
          shortcutGroup.GetBuffer(), caption.GetBuffer(), path->GetBuffer());
      if (made) {
        m_shortcutsMade = true;
        m_links.push_back(link);
      }
    }
  } else {
    Log("No Start-menu shortcuts");
  }
  m_progress.SetProgress(99);
  if (!CheckWrittenFiles()) return kAborted;
  // The entry in the list of installed programs promises an uninstaller that
  // can work, so it follows the record, and only a record that is there. An
  // update's record comes first too: should the run end during the removal
  // of the earlier installation, what is still to go is listed in it.
  const bool recorded = m_earlier ? WriteUpdateRecord(shortcutGroup)
                                  : CUninstallRecord::WriteUninstallConf(m_package, m_destination, m_folderLog,
                                                                         m_plan.GetInstalledFiles(),
                                                                         m_shortcutsMade, shortcutGroup);
  if (!recorded) {
    CQXF_String conf(m_destination);
    conf.Append(CUninstallRecord::kConfName);
    ShowError(kWriteError, conf.GetBuffer());
    return kAborted;
  }
  Log("Wrote %s%s", m_destination.GetBuffer(), CUninstallRecord::kConfName);
  if (m_earlier) {
    // The folders that the earlier installation created on the way here are
    // this one's to remove now.
    std::string created;
    for (const std::string& folder : m_earlier->GetCreatedFolders()) created += folder + "\n";
    created.append(m_folderLog, m_folderLogLength);
    if (m_uninstallerDeployed)
      CUninstallRecord::WriteUninstallRegistry(m_package, m_destination, created.c_str(), m_log);
    Log("Removing what the earlier installation in %s made and this one does not",
        m_earlier->GetFolder().GetBuffer());
    RemoveEarlierInstallation();
    const bool updated = WriteUpdateRecord(shortcutGroup);
    Log("%s %s%s for the whole update", updated ? "Wrote" : "Could not write", m_destination.GetBuffer(),
        CUninstallRecord::kConfName);
  } else if (m_uninstallerDeployed) {
    CUninstallRecord::WriteUninstallRegistry(m_package, m_destination, m_folderLog, m_log);
  }
  m_progress.SetProgress(100);
  return kComplete;
}

// Below C:\ and in most folders of other drives every user may add and
// change files, and a new folder inherits that: anyone could replace the
// uninstaller or the plug-in that an administrator later runs. So the
// outermost folder the destination's creation made (the log's first line)
// gets the permissions Windows gives the Program Files folder, unless it
// lies there and inherits them anyway. A drive without permissions (FAT)
// refuses; the run goes on, as it would there with any installer.
void CInstallationRun::ProtectCreatedFolder() {
  const char* end = std::strchr(m_folderLog, '\n');
  if (!end) return;
  const CQXF_String folder = CQXF_String(m_folderLog).Left(static_cast<uint32_t>(end - m_folderLog));
  if (CDestination::InProgramFiles(folder)) return;
  qxp::System().ProtectFolder(folder.GetBuffer());
}

// What the run wrote is still there, whole: nothing else may have taken a
// file or its folder away before the user is told that all went well.
bool CInstallationRun::CheckWrittenFiles() {
  for (uint32_t i = 0; i < m_written.GetCount(); ++i) {
    const CQXF_String* path = m_written.GetAt(i);
    CQXF_StdFile file;
    if (!file.Open(*path, CQXF_StdFile::kModeRead) || file.GetSize() != static_cast<int32_t>(path->GetTag())) {
      ShowError(kWriteError, path->GetBuffer());
      return false;
    }
  }
  return true;
}

int CInstallationRun::AskCannotCreate(const CQXF_String& fullPath) {
  CQXF_String text;
  text.Format(kCreateError, fullPath.GetBuffer());
  return Tell(text.GetBuffer(), kErrorCaption, qxw::kMbAbortRetryIgnore | qxw::kMbIconWarning);
}

CQXF_String CInstallationRun::AsideName(const StagedFile& file) {
  CQXF_String aside(file.target);
  aside.Append(kOldSuffix);
  return aside;
}

bool CInstallationRun::PlaceFile(StagedFile& file) {
  qxp::ISystem& sys = qxp::System();
  const char* target = file.target.GetBuffer();
  const uint32_t attributes = sys.FileAttributes(target);
  if (attributes != qxw::kInvalidFileAttributes) {
    if (attributes & qxw::kFileAttributeDirectory) return false;
    // The earlier file is moved aside, not deleted, so that an abort can put
    // it back; a rename is allowed whatever its attributes are.
    const CQXF_String aside = AsideName(file);
    if (!ForceRemove(aside.GetBuffer()) || !sys.RenameFile(target, aside.GetBuffer())) return false;
    file.replaced = true;
  }
  if (sys.RenameFile(file.temporary.GetBuffer(), target)) return true;
  if (file.replaced) {
    sys.RenameFile(AsideName(file).GetBuffer(), target);
    file.replaced = false;
  }
  return false;
}

bool CInstallationRun::PlaceStagedFiles() {
  for (StagedFile& file : m_staged) {
    while (!PlaceFile(file)) {
      const int answer = AskCannotCreate(file.target);
      if (answer == qxw::kIdRetry) continue;
      if (answer == qxw::kIdIgnore) {
        // The file at that place stays as it is.
        ForceRemove(file.temporary.GetBuffer());
        file.ignored = true;
        break;
      }
      DiscardStagedFiles();
      return false;
    }
    file.placed = !file.ignored;
    if (file.placed) m_written.Add(file.target, file.size);
  }
  // Every new file is in place: the earlier ones moved aside can go, and a
  // file left out is not this installation's.
  CQXF_StringArray& installed = m_plan.GetInstalledFiles();
  for (size_t i = m_staged.size(); i-- > 0;) {
    const StagedFile& file = m_staged[i];
    if (file.ignored) {
      for (uint32_t k = installed.GetCount(); k-- > 0;) {
        if (installed.GetString(k).CompareNoCase(file.target) == 0) installed.RemoveAt(k);
      }
    }
    if (!file.replaced) continue;
    const CQXF_String aside = AsideName(file);
    if (!ForceRemove(aside.GetBuffer())) qxp::System().DeleteAtRestart(aside.GetBuffer());
  }
  return true;
}

void CInstallationRun::DiscardStagedFiles() {
  qxp::ISystem& sys = qxp::System();
  // Back in the reverse order of placing.
  for (size_t i = m_staged.size(); i-- > 0;) {
    StagedFile& file = m_staged[i];
    if (file.placed) {
      ForceRemove(file.target.GetBuffer());
      file.placed = false;
    } else {
      ForceRemove(file.temporary.GetBuffer());
    }
    if (file.replaced) {
      sys.RenameFile(AsideName(file).GetBuffer(), file.target.GetBuffer());
      file.replaced = false;
    }
  }
  m_staged.clear();
  RemoveCreatedFolders();
}

void CInstallationRun::RemoveCreatedFolders() {
  // The log lists parents first; the last created is the deepest. Only empty
  // folders go: anything else in them is not the run's.
  const std::vector<std::string> folders =
      CInstallFolder::SplitLines(std::string(m_folderLog, m_folderLogLength));
  qxp::ISystem& sys = qxp::System();
  for (size_t i = folders.size(); i-- > 0;) sys.DeleteDirectory(folders[i].c_str());
}

bool CInstallationRun::WriteUpdateRecord(const CQXF_String& shortcutGroup) {
  qxp::ISystem& sys = qxp::System();
  const CUninstallConf& earlier = m_earlier->GetRecord();
  const CInstallFolder here(Text(m_destination));
  CQXF_String confPath(m_destination);
  confPath.Append(CUninstallRecord::kConfName);

  // Now installed: this run's files, and what the earlier installation put
  // into this folder that is still there (its files that this run does not
  // replace, until they are removed; one that cannot be is kept on record).
  CQXF_StringArray files;
  const CQXF_StringArray& installed = m_plan.GetInstalledFiles();
  for (uint32_t i = 0; i < installed.GetCount(); ++i) files.Add(installed.GetString(i), 0);
  for (const std::string& file : earlier.GetFiles()) {
    if (!here.Contains(file) || CInstallFolder::SamePath(file, Text(confPath))) continue;
    bool listed = false;
    for (uint32_t i = 0; i < files.GetCount() && !listed; ++i)
      listed = CInstallFolder::SamePath(file, Text(files.GetString(i)));
    const uint32_t attributes = sys.FileAttributes(file.c_str());
    if (listed || attributes == qxw::kInvalidFileAttributes || (attributes & qxw::kFileAttributeDirectory))
      continue;
    files.Add(file.c_str(), 0);
  }

  // The folders that the earlier installation created on the way to this
  // one's and that are still there count as created, before this run's own.
  std::string log;
  const std::string ownLog(m_folderLog, m_folderLogLength);
  for (const std::string& folder : earlier.GetFolders()) {
    const uint32_t attributes = sys.FileAttributes(folder.c_str());
    if (!here.IsOnTheWay(folder) || attributes == qxw::kInvalidFileAttributes ||
        !(attributes & qxw::kFileAttributeDirectory))
      continue;
    bool logged = false;
    for (const std::string& own : CInstallFolder::SplitLines(ownLog))
      logged = logged || CInstallFolder::SamePath(folder, own);
    if (!logged) log += folder + "\\\n";
  }
  log += ownLog;
  return CUninstallRecord::WriteUninstallConf(m_package, m_destination, log.c_str(), files, m_shortcutsMade,
                                              shortcutGroup);
}

void CInstallationRun::RemoveEarlierInstallation() {
  std::vector<std::string> keep;
  const CQXF_StringArray& installed = m_plan.GetInstalledFiles();
  for (uint32_t i = 0; i < installed.GetCount(); ++i) keep.push_back(Text(installed.GetString(i)));
  CQXF_String confPath(m_destination);
  confPath.Append(CUninstallRecord::kConfName);
  keep.push_back(Text(confPath));
  keep.insert(keep.end(), m_links.begin(), m_links.end());
  // A file the user chose to leave as it was stays too.
  for (const StagedFile& file : m_staged) {
    if (file.ignored) keep.push_back(Text(file.target));
  }
  // The entry this run wrote is the product's now, whatever its name was.
  const std::string entry = m_uninstallerDeployed ? Text(CUninstallRecord::GetProductName(m_package)) : "";

  std::string folder = Text(m_earlier->GetFolder());
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  CRemoval removal(m_earlier->GetRecord(), folder, m_earlier->GetUninstaller());
  removal.KeepForUpdate(keep, entry, m_earlier->GetCreatedFolders());
  removal.SetLog(m_log);
  removal.Run();
}

CInstallationRun::FileOutcome CInstallationRun::InstallFile(uint32_t index,
                                                            CQXF_String& fullPath) {
  CQXF_ZipReader block;
  if (!m_package || !block.Open(*m_package, m_plan.GetBlockPaths().GetString(index))) {
    ShowInternalError();
    return FileOutcome::kAborted;
  }

  CQXF_String folder(m_destination);
  const CQXF_String subFolder = m_plan.GetFolders().GetString(index);
  if (!subFolder.IsEmpty()) {
    AppendBackslash(folder);
    folder.Append(subFolder);
    AppendBackslash(folder);
    CQXF_String created;
    if (!CreateFolder(folder.GetBuffer(), created)) {
      ShowError(kFolderError, folder.GetBuffer());
      return FileOutcome::kError;
    }
    folder = created;
  }
  const CQXF_String name = m_plan.GetFileNames().GetString(index);
  fullPath = folder;
  fullPath.Append(name);
  // A longer path cannot be opened (nor its part written); a shorter
  // destination is the remedy, so the page comes back for another try.
  const CQXF_String part = PartPath(fullPath);
  // An update also needs room for the earlier file's name while it is replaced.
  const uint32_t room = m_earlier ? kMaxPathLength - (sizeof kOldSuffix - 1) : kMaxPathLength;
  if (part.GetLength() > kMaxPathLength || fullPath.GetLength() > room) {
    ShowError(kCreateError, fullPath.GetBuffer());
    return FileOutcome::kError;
  }

  qxp::ISystem& system = qxp::System();
  CQXF_StdFile file;
  while (!file.Open(part, CQXF_StdFile::kModeWrite)) {
    int answer = AskCannotCreate(fullPath);
    if (answer == qxw::kIdRetry) continue;
    if (answer != qxw::kIdIgnore) return FileOutcome::kAborted;
    // Ignore leaves this file out and goes on with the next one. The file is
    // not listed for the uninstaller: what is at that path is not ours.
    Log("Left out %s", fullPath.GetBuffer());
    m_doneBytes += block.GetUnpackedSize();
    ShowProgress();
    return FileOutcome::kSkipped;
  }
  FileOutcome written = WriteChunks(file, block, fullPath);
  if (!file.Close() && written == FileOutcome::kWritten) {
    ShowError(kWriteError, fullPath.GetBuffer());
    written = FileOutcome::kAborted;
  }
  if (written != FileOutcome::kWritten) {
    system.RemoveFile(part.GetBuffer());
    return written;
  }
  if (m_earlier) {
    // An update puts its files in place only once all of them are written.
    if (CUninstallRecord::IsUninstallerName(name)) m_uninstallerDeployed = true;
    m_plan.GetInstalledFiles().Add(fullPath, 0);
    StagedFile staged;
    staged.index = index;
    staged.target = fullPath;
    staged.temporary = part;
    staged.size = block.GetUnpackedSize();
    m_staged.push_back(staged);
    return FileOutcome::kWritten;
  }
  // The file at its name may be held open by another program.
  while (!system.MoveFileReplacing(part.GetBuffer(), fullPath.GetBuffer())) {
    int answer = AskCannotCreate(fullPath);
    if (answer == qxw::kIdRetry) continue;
    system.RemoveFile(part.GetBuffer());
    if (answer != qxw::kIdIgnore) return FileOutcome::kAborted;
    Log("Left out %s", fullPath.GetBuffer());
    return FileOutcome::kSkipped;
  }
  m_plan.GetInstalledFiles().Add(fullPath, 0);
  m_written.Add(fullPath, block.GetUnpackedSize());
  if (CUninstallRecord::IsUninstallerName(name)) m_uninstallerDeployed = true;
  Log("Wrote %s (%u bytes)", fullPath.GetBuffer(), block.GetUnpackedSize());
  return FileOutcome::kWritten;
}

void CInstallationRun::ShowProgress() {
  const uint64_t totalBytes = m_plan.GetTotalBytes();
  double percent = totalBytes == 0 ? 0.0 : static_cast<double>(m_doneBytes) * 98.0 / static_cast<double>(totalBytes);
  m_progress.SetProgress(percent);
}

CInstallationRun::FileOutcome CInstallationRun::WriteChunks(CQXF_StdFile& file,
                                                            CQXF_ZipReader& block,
                                                            const CQXF_String& fullPath) {
  const uint32_t size = block.GetUnpackedSize();
  const uint32_t chunk = size < m_stepBytes ? size : m_stepBytes;
  if (m_chunk.GetSize() < chunk && !m_chunk.Alloc(chunk)) {
    ShowInternalError();
    return FileOutcome::kAborted;
  }
  qxp::ISystem& system = qxp::System();
  uint32_t written = 0;
  // At least one chunk, also for an empty file.
  do {
    const uint32_t start = system.Milliseconds();
    uint32_t n = size - written;
    if (n > m_stepBytes) n = m_stepBytes;
    if (!block.Read(m_chunk.GetData(), n)) {
      ShowInternalError();
      return FileOutcome::kAborted;
    }
    // Flushed chunk by chunk: a full disk shows at the chunk that meets it,
    // not later when the stream is closed.
    if (file.Write(n, m_chunk.GetData()) != static_cast<int32_t>(n) || !file.Flush()) {
      ShowError(kWriteError, fullPath.GetBuffer());
      return FileOutcome::kAborted;
    }
    written += n;
    m_doneBytes += n;
    ShowProgress();
    if (m_silent) continue;
    system.Sleep(1);
    for (uint32_t now = system.Milliseconds(); now >= start && now - start < kChunkMs;
         now = system.Milliseconds())
      system.Sleep(1);
  } while (written < size);
  return FileOutcome::kWritten;
}
