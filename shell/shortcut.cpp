#include "shell/shortcut.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/system.h"
#include "shell/path_rules.h"

namespace {

constexpr size_t kMaxPathLength = CQXShortcut::kPathBuffer - 1;
const char kLinkExtension[] = ".lnk";

bool EndsWithLinkExtension(const char* name) {
  size_t n = std::strlen(name);
  if (n < 4) return false;
  const char* tail = name + n - 4;
  for (int i = 0; i < 4; ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kLinkExtension[i]) return false;
  }
  return true;
}

// Appends text to a path buffer; false (buffer unchanged) when the result
// would pass 259 characters.
bool AppendBounded(char* buffer, const char* text) {
  size_t length = std::strlen(buffer);
  size_t n = std::strlen(text);
  if (length + n > kMaxPathLength) return false;
  std::memcpy(buffer + length, text, n + 1);
  return true;
}

}  // namespace

bool CQXShortcut::GetProgramsFolder(char* buffer) {
  buffer[0] = '\0';
  std::string folder;
  if (!qxp::System().GetProgramsFolder(&folder) || folder.size() > kMaxPathLength) return false;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return true;
}

bool CQXShortcut::EnsureGroupFolder(char* buffer, const char* group) {
  // The group name comes from the package: it must stay below the Programs
  // folder.
  if (!group || !IsRelativeFolder(group)) return false;
  size_t length = std::strlen(buffer);
  if ((length == 0 || buffer[length - 1] != '\\') && !AppendBounded(buffer, "\\")) return false;
  if (!AppendBounded(buffer, group)) return false;
  uint32_t result = qxp::System().MakeDirectory(buffer);
  return result == qxw::kErrorSuccess || result == qxw::kErrorAlreadyExists;
}

bool CQXShortcut::WriteLink(const char* linkPath, const char* target, const char* workingFolder) {
  return qxp::System().WriteShellLink(linkPath, target, workingFolder);
}

bool CQXShortcut::CreateShortcut(const char* target, const char* group, const char* caption,
                                 const char* workingFolder, char* linkPath) {
  if (!caption || !IsPlainFileName(caption)) return false;
  char path[kPathBuffer];
  if (!GetProgramsFolder(path)) return false;
  if (!EnsureGroupFolder(path, group)) return false;
  if (!AppendBounded(path, "\\") || !AppendBounded(path, caption)) return false;
  if (!EndsWithLinkExtension(path) && !AppendBounded(path, kLinkExtension)) return false;
  if (!WriteLink(path, target, workingFolder)) return false;
  if (linkPath) std::memcpy(linkPath, path, std::strlen(path) + 1);
  return true;
}
