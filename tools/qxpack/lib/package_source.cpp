#include "tools/qxpack/lib/package_source.h"

#include "tools/pe/embed.h"
#include "tools/qxpack/lib/host_file.h"

namespace qxpack {

bool ReadPackageBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes, bool& inSetup,
                      std::string& error) {
  inSetup = false;
  if (!ReadWholeFile(file, bytes, error)) return false;
  // Containers start with their magic; every Windows program with "MZ".
  if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') return true;
  std::vector<uint8_t> package;
  std::string why;
  if (!qxpe::FindPackage(bytes, &package, &why)) {
    error = "a Windows program without a package (" + why + ")";
    return false;
  }
  bytes.swap(package);
  inSetup = true;
  return true;
}

}  // namespace qxpack
