#include "installer/installation_run.h"

#include <cstdarg>
#include <cstring>

#include "foundation/mem.h"
#include "foundation/std_file.h"
#include "foundation/string_array.h"
#include "foundation/text_log.h"
#include "installer/deployment_plan.h"
#include "installer/destination.h"
#include "installer/uninstall_record.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/shortcut.h"
#include "shell/win32_file_system.h"
#include "storage/storage.h"
#include "storage/zip_reader.h"

namespace {

const char kErrorCaption[] = "Error!";
const char kFolderError[] = "Error!\n\nError creating folder \"%s\"";
const char kCreateError[] = "Error!\n\nFile \"%s\" cannot be created.";
const char kWriteError[] = "Error!\n\nError writing to file \"%s\"";
const char kInternalText[] = "Internal Error. Please, report to Ornimo.";
const char kInternalCaption[] = "Internal Error";

// The folder creation and the file system work on buffers of 260 bytes.
constexpr uint32_t kMaxPathLength = CQXWIN32FileSystem::kPathBuffer - 1;

void AppendBackslash(CQXF_String& path) {
  if (path.IsEmpty() || path.GetAt(path.GetLength() - 1) != '\\') path.Append("\\");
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
  if (!m_package) return false;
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
    if (outcome == FileOutcome::kAborted) return kAborted;
    if (outcome == FileOutcome::kError) return kError;
    fullPaths.Add(fullPath, outcome == FileOutcome::kWritten ? 1 : 0);
  }

  if (addIcons) {
    CQXShortcut shortcut;
    for (uint32_t i = 0; i < fullPaths.GetCount(); ++i) {
      const CQXF_String* path = fullPaths.GetAt(i);
      if (path->GetTag() != 1 || m_plan.GetShortcutFlags().GetAt(i) != 1) continue;
      const CQXF_String caption = m_plan.GetShortcutNames().GetString(i);
      const bool made = shortcut.CreateShortcut(path->GetBuffer(), shortcutGroup.GetBuffer(),
                                                caption.GetBuffer(), m_destination.GetBuffer());
      // A shortcut is a convenience: one that fails is noted, not reported.
      Log("%s Start-menu shortcut \"%s\\%s\" to %s", made ? "Made" : "Could not make",
          shortcutGroup.GetBuffer(), caption.GetBuffer(), path->GetBuffer());
      if (made) m_shortcutsMade = true;
    }
  } else {
    Log("No Start-menu shortcuts");
  }
  m_progress.SetProgress(99);
  if (!CheckWrittenFiles()) return kAborted;
  // The entry in the list of installed programs promises an uninstaller that
  // can work, so it follows the record, and only a record that is there.
  if (!CUninstallRecord::WriteUninstallConf(m_package, m_destination, m_folderLog,
                                            m_plan.GetInstalledFiles(), m_shortcutsMade, shortcutGroup)) {
    CQXF_String conf(m_destination);
    conf.Append(CUninstallRecord::kConfName);
    ShowError(kWriteError, conf.GetBuffer());
    return kAborted;
  }
  Log("Wrote %s%s", m_destination.GetBuffer(), CUninstallRecord::kConfName);
  if (m_uninstallerDeployed)
    CUninstallRecord::WriteUninstallRegistry(m_package, m_destination, m_folderLog, m_log);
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
  if (part.GetLength() > kMaxPathLength) {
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
