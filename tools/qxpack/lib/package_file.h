#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/qxpack/lib/block_packer.h"
#include "tools/qxpack/lib/package_content.h"

namespace qxpack {

// A setup program's package is packed straight into its place in the
// program (WritePackageInto) when it cannot be larger than this, else
// written to a temporary file and read back in pieces, the way whose peak
// memory the large-payload benchmark measures; a package that large takes
// long enough to pack that the file's round trip is lost in it.
inline constexpr uint64_t kLargestPackageInPlace = uint64_t{16} << 20;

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
// WritePackageFile into memory: the same bytes, with no file written. The
// package is held whole, so this is for packages far smaller than memory.
bool WritePackageBytes(const PackageContent& content, const PackOptions& options, std::vector<uint8_t>& package,
                       std::string& error);

// WritePackageFile into an open file from `offset` on (a setup program, the
// package's place in it): the same bytes, `size` of them, gathered into
// writes of a few pages at a time and a packed block's bytes written from
// where they lie, so that the package is never held in memory.
bool WritePackageInto(const PackageContent& content, const PackOptions& options, int fd, uint64_t offset,
                      uint64_t& size, std::string& error);

// A size the content's package cannot exceed: its blocks not yet packed
// counted at the most deflate can make of their payloads.
uint64_t PackageSizeBound(const PackageContent& content);

}  // namespace qxpack
