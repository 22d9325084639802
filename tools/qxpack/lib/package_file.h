#pragma once
#include <filesystem>
#include <string>

#include "tools/qxpack/lib/block_packer.h"
#include "tools/qxpack/lib/package_content.h"

namespace qxpack {

// Writes the content as a plain container file through the storage object
// and commits it (magic and digest). The container is written under a
// temporary name beside `output` and renamed only once it is complete, so a
// failure never leaves a half-written package.
// The packed blocks come from a BlockPacker with these options: packed on
// every processor by default, and without a cache unless one is given.
bool WritePackageFile(const PackageContent& content, const std::filesystem::path& output,
                      const PackOptions& options, std::string& error);
bool WritePackageFile(const PackageContent& content, const std::filesystem::path& output,
                      std::string& error);

}  // namespace qxpack
