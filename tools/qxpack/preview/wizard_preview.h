#pragma once
#include <filesystem>
#include <ostream>

namespace qxpack {

// Runs the installer of a package on the simulated Windows in virtual time,
// as a user would go through it (agreement, destination, read-me, the
// installation, Finish), and writes a PNG of each phase into folder: the
// opening animation's steps, the pages, the run, the end and the closing.
// 0 when every picture was written; 1 when the package does not start the
// wizard or a picture cannot be written.
int RunPreview(const std::filesystem::path& package, const std::filesystem::path& folder,
               std::ostream& out, std::ostream& err);

}  // namespace qxpack
