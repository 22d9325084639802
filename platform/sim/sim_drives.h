#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qxsim {

// The simulated Windows' drives: each letter maps to a host folder, and
// Windows paths are resolved with the Windows rules the system relies on
// (backslashes or slashes, names matched without regard to case, the
// drive-relative form "C:" naming the drive's root, repeated backslashes
// collapsed, "." and ".." resolved). C: maps to a fresh temporary folder that
// is removed again with the object.
//
// A file's attributes are the simulation's own too: read-only refuses writes
// and deletion, hidden and system refuse a new file in their place ("wb"),
// as Windows does; a rename takes them along.
//
// Faults are the simulation's own, never host permissions (tests may run as
// root): a drive can be absent, read-only or given a number of free bytes
// that writes use up; a file can be held open by another program, refuse to
// be created, or fail its writes after some bytes; a folder can refuse to be
// created.
class SimDrives {
public:
  SimDrives();
  ~SimDrives();
  SimDrives(const SimDrives&) = delete;
  SimDrives& operator=(const SimDrives&) = delete;

  // The host folder under which the temporary drives live.
  const std::filesystem::path& TempRoot() const { return m_tempRoot; }

  // Maps letter to a fresh empty folder below the temporary root.
  void AddDrive(char letter);
  // Maps letter to an existing host folder, which is left in place afterwards.
  void MapDrive(char letter, const std::filesystem::path& hostFolder);
  void RemoveDrive(char letter);
  // The free bytes reported for the drive; from now on every byte written to
  // a file on it uses one up, and a write that finds none left fails.
  void SetFreeBytes(char letter, uint64_t bytes);
  void SetFull(char letter) { SetFreeBytes(letter, 0); }
  void SetReadOnly(char letter, bool readOnly);

  // The host path for a Windows path; empty when the path is malformed or not
  // on a mapped drive. Existing names are found without regard to case; the
  // rest is taken as written.
  std::filesystem::path HostPath(std::string_view windowsPath) const;
  // The Windows path of an existing file or folder with the case of the names
  // on disk ("C:\Program Files"); empty when nothing is there.
  std::string CanonicalPath(std::string_view windowsPath) const;

  // A directory link (a junction, as "mklink /J" makes it) at link that
  // leads to the existing folder target, both Windows paths. Windows reports
  // it with the reparse-point attribute, lets paths run through it, and
  // removes the link itself, never what it leads to.
  bool MakeDirectoryLink(std::string_view link, std::string_view target);

  // Faults, each for one Windows path.
  void SetHeldOpen(std::string_view path, bool heldOpen);
  void DenyFileCreation(std::string_view path);
  void FailWritesAfter(std::string_view path, uint64_t bytes);
  void DenyFolderCreation(std::string_view path);

  // The services of qxp::ISystem, with the same meaning.
  uint32_t LogicalDrives() const;
  uint32_t MakeDirectory(const char* path);
  bool DeleteDirectory(const char* path);
  uint32_t FileAttributes(const char* path) const;
  bool ChangeFileAttributes(const char* path, uint32_t attributes);
  bool FreeDiskBytes(const char* path, uint64_t* bytes) const;
  std::FILE* OpenFile(const char* path, const char* mode);
  bool RemoveFile(const char* path);
  bool RenameFile(const char* from, const char* to);
  bool MoveFileReplacing(const char* from, const char* to);
  bool CopyFileTo(const char* from, const char* to);
  // Names as they are on disk, sorted without regard to case.
  bool ListFolder(const char* folder, std::vector<std::pair<std::string, bool>>* entries) const;

  // Number of streams opened through OpenFile and not yet closed.
  int OpenStreamCount() const;

  struct Shared;  // state that open streams share with the drives

private:
  struct Resolved;
  Resolved Resolve(std::string_view windowsPath) const;
  void MoveAttributes(const std::string& from, const std::string& to);

  std::filesystem::path m_tempRoot;
  std::shared_ptr<Shared> m_shared;
};

}  // namespace qxsim
