#pragma once
#include <string>
#include <string_view>

// Rules for the names the installer turns into paths on the user's disk:
// deployed file names, their sub-folders, shortcut captions and folder names.
// A name that could leave the destination folder (a separator, "..", a drive)
// or that Windows would refuse or silently change is rejected here, before it
// reaches a package.
namespace qxpack {

// Empty when `name` is one plain Windows file name; otherwise why it is not.
std::string WindowsNameProblem(std::string_view name);

// A relative folder below the destination: names separated by "/" or "\".
// Gives it joined with backslashes in `out`; empty input is the destination
// itself. Otherwise `why` says which part is wrong.
bool NormaliseWindowsFolder(std::string_view folder, std::string& out, std::string& why);

}  // namespace qxpack
