#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace qxpack {

// Runs the installer of a package on the simulated Windows in virtual time,
// as a user would go through it (agreement, destination, read-me, the
// installation, Finish), and writes a PNG of each phase into folder: the
// opening animation's steps, the pages, the run, the end and the closing.
// 0 when every picture was written; 1 when the package does not start the
// wizard or a picture cannot be written. The simulated display has the
// scale dpi (96 is 100 %), its screen and work area the same size in inches
// as the 1024 × 768 one at 100 %.
int RunPreview(const std::filesystem::path& package, const std::filesystem::path& folder,
               std::ostream& out, std::ostream& err, uint32_t dpi = 96);

// The display scale a factor of 100 % names ("1.5" is 144 DPI), for the
// supported ones: 1, 1.25, 1.5, 1.75, 2, 2.5 and 3.
std::optional<uint32_t> PreviewDpi(const std::string& factor);

}  // namespace qxpack
