#pragma once
#include <string>
#include <string_view>

// The installer's own name rules (shell/path_rules.h) in the package tool's
// terms: a reason as text, and folders as the manifest writes them. What the
// tool accepts here is exactly what the installer accepts.
namespace qxpack {

// Empty when `name` is one plain Windows file name; otherwise why it is not.
std::string WindowsNameProblem(std::string_view name);

// Two deployed files that Windows would take for one (names that differ only
// in case) or where one stands in place of the other's folder. Folders with
// backslashes, as NormaliseWindowsFolder gives them.
bool SameWindowsTarget(const std::string& folderA, const std::string& nameA,
                       const std::string& folderB, const std::string& nameB);

// A relative folder below the destination: names separated by "/" or "\".
// Gives it joined with backslashes in `out`; empty input is the destination
// itself. Otherwise `why` says which part is wrong.
bool NormaliseWindowsFolder(std::string_view folder, std::string& out, std::string& why);

}  // namespace qxpack
