#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/pe/icon.h"
#include "tools/pe/version_resource.h"

namespace qxpe {

// The resource type and name of the package inside a setup program.
inline constexpr const char kPackageResourceName[] = "QXS4";

struct EmbedOptions {
  std::optional<VersionInfo> version;     // replaces the stub's version resource
  std::optional<std::vector<IconImage>> icon;  // replaces the stub's icons
};

// Writes the package into a copy of the stub as the resource QXS4/QXS4
// (language neutral), replacing an earlier package and keeping every other
// resource of the stub. False with a message when the stub is not a 32-bit
// PE image.
bool EmbedPackage(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& package,
                  const EmbedOptions& options, std::vector<uint8_t>* out, std::string* error);

// EmbedPackage for a package in a file, writing the program to `output`: the
// same bytes, but the package is read in pieces as the program is written, so
// that neither it nor the program is ever held in memory.
bool EmbedPackageFile(const std::vector<uint8_t>& stub, const std::string& packageFile, const EmbedOptions& options,
                      const std::string& output, std::string* error);

// EmbedPackageFile for a package in memory: the program is written to
// `output` in one pass, head, package and tail, its checksum computed first.
// The stub is taken, not copied, when the caller moves it in.
bool EmbedPackageBytes(std::vector<uint8_t> stub, const uint8_t* package, size_t size,
                       const EmbedOptions& options, const std::string& output, std::string* error);

// Writes a package into a setup program as it is made: `write` is given the
// program's file, open for reading and writing, and the offset the package
// starts at, writes the package there (seeking and reading back as it
// likes), and gives its size, the end of what it wrote; the stub is then
// laid out around it and the checksum computed over the file. The same
// bytes as EmbedPackageBytes, with the package never held in memory whole.
// The package's offset is the head's length, which its size does not move:
// the package's place in the resource section comes before the data it
// pushes along.
using PackageWriter = std::function<bool(int fd, uint64_t offset, uint64_t* size, std::string* error)>;
bool EmbedPackageWritten(std::vector<uint8_t> stub, const EmbedOptions& options, const std::string& output,
                         const PackageWriter& write, std::string* error);

// The package embedded in a setup program, or false when it carries none.
bool FindPackage(const std::vector<uint8_t>& exe, std::vector<uint8_t>* package, std::string* error);

}  // namespace qxpe
