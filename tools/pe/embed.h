#pragma once
#include <cstdint>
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

// The package embedded in a setup program, or false when it carries none.
bool FindPackage(const std::vector<uint8_t>& exe, std::vector<uint8_t>* package, std::string* error);

}  // namespace qxpe
