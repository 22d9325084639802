#include "tools/qxpack/lib/windows_name.h"

#include <cctype>

namespace qxpack {
namespace {

bool IsReservedDeviceName(std::string_view name) {
  const size_t dot = name.find('.');
  std::string stem(name.substr(0, dot));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kReserved[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* reserved : kReserved) {
    if (stem == reserved) return true;
  }
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string WindowsNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name == "..") return "\"..\" leads to the parent folder";
  if (name == ".") return "\".\" is the folder itself, not a name";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return "holds a folder separator; give the folder separately";
    if (c == ':') return "holds \":\" (a drive or stream name)";
    if (byte < 0x20 || std::string_view("<>\"|?*").find(c) != std::string_view::npos) {
      return "holds a character Windows does not allow in names";
    }
  }
  if (name.back() == '.' || name.back() == ' ') {
    return "ends with a dot or a blank, which Windows removes";
  }
  if (name.size() > 255) return "is longer than 255 characters";
  if (IsReservedDeviceName(name)) return "is a reserved device name of Windows";
  return {};
}

bool NormaliseWindowsFolder(std::string_view folder, std::string& out, std::string& why) {
  out.clear();
  size_t start = 0;
  while (start < folder.size()) {
    size_t end = folder.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = folder.size();
    const std::string_view part = folder.substr(start, end - start);
    if (part.empty()) {
      why = "has an empty folder name (a leading, trailing or doubled separator)";
      return false;
    }
    const std::string problem = WindowsNameProblem(part);
    if (!problem.empty()) {
      why = part == "." || part == ".." ? problem : "folder part \"" + std::string(part) + "\" " + problem;
      return false;
    }
    if (!out.empty()) out += '\\';
    out += part;
    start = end + 1;
    if (end + 1 == folder.size()) {
      why = "has an empty folder name (a leading, trailing or doubled separator)";
      return false;
    }
  }
  return true;
}

}  // namespace qxpack
