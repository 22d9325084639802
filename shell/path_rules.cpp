#include "shell/path_rules.h"

#include <cstring>

namespace {

// A piece made only of dots and blanks, with at least one dot, climbs or stays
// put on some Windows version ("..." went up two levels on Windows 9x).
bool IsDotPiece(const char* begin, const char* end) {
  bool dot = false;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '.')
      dot = true;
    else if (*p != ' ')
      return false;
  }
  return dot;
}

}  // namespace

bool IsPlainFileName(const char* name) {
  if (!name || !*name) return false;
  if (std::strpbrk(name, "\\/:")) return false;
  const char* end = name + std::strlen(name);
  bool onlyBlanks = true;
  for (const char* p = name; p < end; ++p)
    if (*p != ' ') onlyBlanks = false;
  return !onlyBlanks && !IsDotPiece(name, end);
}

bool IsRelativeFolder(const char* folder) {
  if (!folder) return false;
  if (std::strpbrk(folder, "/:")) return false;
  if (folder[0] == '\\') return false;
  const char* piece = folder;
  for (;;) {
    const char* end = std::strchr(piece, '\\');
    if (!end) end = piece + std::strlen(piece);
    if (IsDotPiece(piece, end)) return false;
    if (!*end) return true;
    piece = end + 1;
  }
}
