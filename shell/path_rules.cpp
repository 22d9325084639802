#include "shell/path_rules.h"

#include <algorithm>
#include <cstring>

#include "foundation/mem.h"
#include "foundation/stable_sort.h"

namespace {

constexpr uint32_t kMaxNameLength = 255;

char Upper(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
  return c;
}

// The stem (the part before the first dot, blanks at its end ignored) names a
// device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 and LPT1 to LPT9,
// also with the superscript digits one to three of Windows-1252.
bool IsDeviceName(const char* name, uint32_t length) {
  uint32_t stem = 0;
  while (stem < length && name[stem] != '.') ++stem;
  while (stem > 0 && name[stem - 1] == ' ') --stem;
  if (stem < 3 || stem > 7) return false;
  char upper[8] = {};
  for (uint32_t i = 0; i < stem; ++i) upper[i] = Upper(name[i]);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices)
    if (std::strcmp(upper, device) == 0) return true;
  if (stem != 4 || (std::memcmp(upper, "COM", 3) != 0 && std::memcmp(upper, "LPT", 3) != 0))
    return false;
  const auto digit = static_cast<unsigned char>(upper[3]);
  return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

bool IsBlank(char c) { return c == ' '; }

}  // namespace

const char* WindowsNameProblem(const char* name, uint32_t length) {
  if (!name || length == 0) return "is empty";
  if (length == 1 && name[0] == '.') return "\".\" is the folder itself, not a name";
  if (length == 2 && name[0] == '.' && name[1] == '.') return "\"..\" leads to the parent folder";
  for (uint32_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (c == '/' || c == '\\') return "holds a folder separator";
    if (c == ':') return "holds \":\" (a drive or stream name)";
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>\"|?*", c))
      return "holds a character Windows does not allow in names";
  }
  const char last = name[length - 1];
  if (last == '.' || IsBlank(last)) return "ends with a dot or a blank, which Windows removes";
  if (length > kMaxNameLength) return "is longer than 255 characters";
  if (IsDeviceName(name, length)) return "is a reserved device name of Windows";
  return nullptr;
}

const char* WindowsNameProblem(const char* name) {
  return WindowsNameProblem(name, name ? static_cast<uint32_t>(std::strlen(name)) : 0);
}

bool IsPlainFileName(const char* name) { return WindowsNameProblem(name) == nullptr; }

const char* RelativeFolderProblem(const char* folder) {
  if (!folder) return "is missing";
  if (std::strchr(folder, '/')) return "holds a forward slash";
  if (folder[0] == '\\') return "starts with a backslash";
  const char* piece = folder;
  for (;;) {
    const char* end = std::strchr(piece, '\\');
    if (!end) end = piece + std::strlen(piece);
    // The folder creation removes the blanks in front of a name; what is left
    // must be a name of its own.
    const char* start = piece;
    while (start < end && IsBlank(*start)) ++start;
    if (start < end) {
      const char* why = WindowsNameProblem(start, static_cast<uint32_t>(end - start));
      if (why) return why;
    }
    if (!*end) return nullptr;
    piece = end + 1;
  }
}

bool IsRelativeFolder(const char* folder) { return RelativeFolderProblem(folder) == nullptr; }

char FoldNameCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
  // Windows-1252: à to þ except the division sign, and the letters with
  // caron, the ligature oe and y with diaeresis.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<char>(byte - 0x20);
  switch (byte) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
  }
}

namespace {

// Appends a piece folded to upper case, with a backslash in front unless the
// key is still empty.
bool AppendFolded(CQXF_String& key, const char* begin, const char* end) {
  const uint32_t start = key.GetLength();
  const uint32_t add = static_cast<uint32_t>(end - begin) + (start ? 1 : 0);
  CQXF_String old(key);
  char* out = key.SetLength(start + add);
  if (!out) return false;
  std::memcpy(out, old.GetBuffer(), start);
  out += start;
  if (start) *out++ = '\\';
  for (const char* p = begin; p < end; ++p) *out++ = FoldNameCase(*p);
  return true;
}

// Tags: the file's number times two, plus one for a folder on its way.
constexpr uint32_t kFolderTag = 1;

}  // namespace

bool CQXDeployedNames::Add(const char* folder, const char* name) {
  const uint32_t number = m_files.GetCount();
  CQXF_String key;
  const char* piece = folder ? folder : "";
  while (*piece) {
    const char* end = std::strchr(piece, '\\');
    if (!end) end = piece + std::strlen(piece);
    const char* start = piece;
    while (start < end && IsBlank(*start)) ++start;
    const char* stop = end;
    while (stop > start && IsBlank(stop[-1])) --stop;
    if (stop > start) {
      if (!AppendFolded(key, start, stop)) return false;
      if (m_folders.Add(key, number * 2 + kFolderTag) < 0) return false;
    }
    if (!*end) break;
    piece = end + 1;
  }
  if (!AppendFolded(key, name, name + std::strlen(name))) return false;
  return m_files.Add(key, number * 2) >= 0;
}

int32_t CQXDeployedNames::FindClash() {
  // Every key once, in one order; a run of equal keys clashes when it holds
  // two files, or a file and a folder.
  const uint32_t files = m_files.GetCount();
  const uint32_t count = files + m_folders.GetCount();
  CQXF_Mem order;
  if (count == 0) return -1;
  if (!order.Alloc(count * sizeof(uint32_t))) return 0;
  auto* keys = reinterpret_cast<uint32_t*>(order.GetData());
  const auto key = [this, files](uint32_t i) { return i < files ? m_files.GetAt(i) : m_folders.GetAt(i - files); };
  for (uint32_t i = 0; i < count; ++i) keys[i] = i;
  const bool sorted = qxf::StableSort(keys, count, [&key](uint32_t i, uint32_t j) {
    const CQXF_String* a = key(i);
    const CQXF_String* b = key(j);
    const uint32_t n = std::min(a->GetLength(), b->GetLength());
    const int order = std::memcmp(a->GetBuffer(), b->GetBuffer(), n);
    return order != 0 ? order < 0 : a->GetLength() < b->GetLength();
  });
  if (!sorted) return 0;
  for (uint32_t run = 0; run < count;) {
    const CQXF_String* first = key(keys[run]);
    uint32_t end = run + 1;
    while (end < count && key(keys[end])->GetLength() == first->GetLength() &&
           std::memcmp(key(keys[end])->GetBuffer(), first->GetBuffer(), first->GetLength()) == 0)
      ++end;
    // A file's own folders are shorter than its key, so the entries of one
    // run always belong to different files.
    uint32_t fileCount = 0;
    uint32_t latest = 0;
    for (uint32_t i = run; i < end; ++i) {
      if ((key(keys[i])->GetTag() & kFolderTag) == 0) ++fileCount;
      latest = std::max(latest, key(keys[i])->GetTag() / 2);
    }
    if (fileCount > 1 || (fileCount == 1 && end - run > 1)) return static_cast<int32_t>(latest);
    run = end;
  }
  return -1;
}
