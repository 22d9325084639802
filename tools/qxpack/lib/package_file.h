#pragma once
#include <filesystem>
#include <string>

#include "tools/qxpack/lib/package_content.h"

namespace qxpack {

// Writes the content as a plain container file through the storage object
// and commits it (magic and digest). The container is written under a
// temporary name beside `output` and renamed only once it is complete, so a
// failure never leaves a half-written package.
bool WritePackageFile(const PackageContent& content, const std::filesystem::path& output,
                      std::string& error);

}  // namespace qxpack
