#include "shell/win32_file_system.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/system.h"

namespace {

constexpr uint32_t kMaxPathLength = CQXWIN32FileSystem::kPathBuffer - 1;

bool FitsPathBuffer(const char* path) {
  return path && std::strlen(path) <= kMaxPathLength;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool CQXWIN32FileSystem::PathExists(const char* path) const {
  if (!FitsPathBuffer(path)) return false;
  return qxp::System().PathExists(path);
}

bool CQXWIN32FileSystem::FindExistingParent(const char* path, char* out) const {
  if (!FitsPathBuffer(path)) return false;
  char copy[kPathBuffer];
  std::strcpy(copy, path);
  while (!PathExists(copy)) {
    char* slash = std::strrchr(copy, '\\');
    if (!slash) return false;
    *slash = '\0';
  }
  std::strcpy(out, copy);
  return true;
}

int32_t CQXWIN32FileSystem::GetFreeSpaceMB(const char* path) const {
  char existing[kPathBuffer];
  if (!FindExistingParent(path, existing)) return -1;
  uint64_t freeBytes = 0;
  if (!qxp::System().FreeDiskBytes(existing, &freeBytes)) return -1;
  uint64_t megabytes = freeBytes >> 20;
  return megabytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(megabytes);
}

bool CQXWIN32FileSystem::CreatePath(char* log, uint32_t logCapacity, const char* path,
                                    char* out) const {
  if (!FitsPathBuffer(path)) return false;
  // Only "X:\..." : a network path or a relative one has no drive to check.
  if (!IsLetter(path[0]) || path[1] != ':' || path[2] != '\\') return false;
  char drive = UpperAscii(path[0]);
  if (!(qxp::System().LogicalDrives() & (1u << (drive - 'A')))) return false;

  char folder[kPathBuffer] = {drive, ':', '\\', '\0'};
  uint32_t length = 3;
  if (log && logCapacity > 0) log[0] = '\0';
  uint32_t logLength = 0;

  // Folders this call created, for the rollback: the lengths of folder at
  // which each ended.
  uint32_t created[kMaxNewFolders];
  uint32_t createdCount = 0;
  auto rollback = [&]() {
    while (createdCount > 0) {
      folder[created[--createdCount]] = '\0';
      qxp::System().DeleteDirectory(folder);
    }
    return false;
  };

  const char* piece = path + 3;
  for (;;) {
    const char* end = std::strchr(piece, '\\');
    if (!end) end = piece + std::strlen(piece);
    const char* first = piece;
    const char* last = end;
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    uint32_t n = static_cast<uint32_t>(last - first);
    if (n > 0) {
      if (length + n + 1 > kMaxPathLength) return rollback();
      std::memcpy(folder + length, first, n);
      length += n;
      folder[length++] = '\\';
      folder[length] = '\0';
      uint32_t result = qxp::System().MakeDirectory(folder);
      if (result == qxw::kErrorSuccess) {
        if (createdCount == kMaxNewFolders) {
          qxp::System().DeleteDirectory(folder);
          return rollback();
        }
        created[createdCount++] = length;
        // Room for the entry, its line feed and the terminating zero.
        if (log && logLength + length + 2 < logCapacity) {
          std::memcpy(log + logLength, folder, length);
          logLength += length;
          log[logLength++] = '\n';
          log[logLength] = '\0';
        }
      } else if (result != qxw::kErrorAlreadyExists) {
        return rollback();
      }
    }
    if (!*end) break;
    piece = end + 1;
  }
  if (out) std::memcpy(out, folder, length + 1);
  return true;
}
