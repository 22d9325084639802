#pragma once
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "tools/qxpack/lib/block_packer.h"
#include "tools/qxpack/lib/package_file.h"

// The commands of qxpack, callable from tests. Each answers the process exit
// code: 0 on success, 1 when the input is wrong or a check fails. Results go
// to `out`, messages to `err`.
namespace qxpack {

// With a stub, the output is a setup program: the package embedded into a
// copy of the stub with the manifest's version resource and icon.
// An uninstaller program given here is deployed as "QXUninstall.exe" in the
// destination folder, in place of the manifest's "[setup] uninstaller".
// The blocks are packed as `pack` says (threads, cache); the package is the
// same byte for byte whatever it says. A setup program's package is packed
// straight into its place in the program when it cannot be larger than
// `largestInPlace`, else into a temporary file first; the program is the
// same byte for byte either way.
int RunBuild(const std::filesystem::path& manifest, const std::filesystem::path& output,
             std::ostream& out, std::ostream& err, const std::filesystem::path& stub = {},
             const std::filesystem::path& uninstaller = {}, const PackOptions& pack = {},
             uint64_t largestInPlace = kLargestPackageInPlace);
// Writes the package into a copy of the stub as the resource "QXS4". With a
// manifest its version resource and icon replace the stub's; without one
// the stub's own stay. The package must verify.
int RunEmbed(const std::filesystem::path& stub, const std::filesystem::path& package,
             const std::filesystem::path& manifest, const std::filesystem::path& output,
             std::ostream& out, std::ostream& err);
int RunList(const std::filesystem::path& package, std::ostream& out, std::ostream& err);
int RunCat(const std::filesystem::path& package, const std::string& path, bool raw,
           std::ostream& out, std::ostream& err);
int RunVerify(const std::filesystem::path& package, std::ostream& out, std::ostream& err);
int RunExtract(const std::filesystem::path& package, const std::filesystem::path& folder,
               std::ostream& out, std::ostream& err);
int RunSkinSheet(const std::filesystem::path& skinFolder, const std::filesystem::path& output,
                 std::ostream& out, std::ostream& err);

}  // namespace qxpack
