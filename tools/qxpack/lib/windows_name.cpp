#include "tools/qxpack/lib/windows_name.h"

#include "shell/path_rules.h"

namespace qxpack {

std::string WindowsNameProblem(std::string_view name) {
  const char* why = ::WindowsNameProblem(name.data(), static_cast<uint32_t>(name.size()));
  if (!why) return {};
  std::string text = why;
  if (name.find_first_of("/\\") != std::string_view::npos) text += "; give the folder separately";
  return text;
}

bool SameWindowsTarget(const std::string& folderA, const std::string& nameA,
                       const std::string& folderB, const std::string& nameB) {
  CQXDeployedNames pair;
  return !pair.Add(folderA.c_str(), nameA.c_str()) || !pair.Add(folderB.c_str(), nameB.c_str()) ||
         pair.FindClash() >= 0;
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
