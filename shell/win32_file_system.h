#pragma once
#include <cstdint>

// The installer's file-system helpers. Paths are Windows paths of at most 259
// characters (buffers of 260 bytes); a longer path is refused. Folder strings
// handed out end with a backslash.
class CQXWIN32FileSystem {
public:
  virtual ~CQXWIN32FileSystem() = default;

  bool PathExists(const char* path) const;

  // The deepest part of path that exists, cut at backslashes (the backslash
  // itself dropped: C:\a\b with only C:\ present gives "C:"), into out
  // (kPathBuffer bytes). False when nothing of it exists.
  bool FindExistingParent(const char* path, char* out) const;

  // Free megabytes available to the caller on the drive of the deepest
  // existing part of path; -1 when unknown.
  int32_t GetFreeSpaceMB(const char* path) const;

  // Creates path ("X:\" and folder names) with every missing parent. Names
  // are trimmed of blanks, empty names dropped and the drive letter raised,
  // so "c:\ A \\B" creates and gives C:\A\B\ (into out, kPathBuffer bytes,
  // when out is not null). Each folder created is appended to the log with a
  // line feed while it fits (the log is emptied at log first; logCapacity is
  // the room from log on, terminating zero included). On failure every
  // folder this call created is removed again, newest first; log entries
  // already written stay. A path that needs more than kMaxNewFolders new
  // folders fails the same way.
  bool CreatePath(char* log, uint32_t logCapacity, const char* path, char* out) const;

  static constexpr uint32_t kPathBuffer = 260;
  static constexpr uint32_t kMaxNewFolders = 100;
};
