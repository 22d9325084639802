#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qxpack/lib/package_content.h"

namespace qxpack {

// Where a package's values go. The real one writes a container through the
// storage object; tests record the calls.
class PackageSink {
public:
  virtual ~PackageSink() = default;
  virtual bool CreateFolder(const std::string& path) = 0;
  virtual bool SetNumber(const std::string& path, ValueKind kind, uint32_t value) = 0;
  virtual bool SetString(const std::string& path, const std::string& text) = 0;
  // `packed`: store the payload as a packed block (zlib level 9); otherwise as it is.
  virtual bool SetBlock(const std::string& path, const std::vector<uint8_t>& payload, bool packed) = 0;
  // A block value as the content holds it; the payload is loaded (from its
  // file, if it has one) and given to SetBlock unless a sink packs it itself.
  virtual bool SetBlockValue(size_t index, const PackageValue& value);
  // Why the last call failed.
  virtual std::string LastError() const = 0;
  // Why a payload could not be had, when that was what failed.
  const std::string& LoadError() const { return m_loadError; }

protected:
  std::string m_loadError;
};

// Hands every value to the sink in order; stops at the first failure with
// the path and the sink's reason in `error`.
bool WritePackageContent(const PackageContent& content, PackageSink& sink, std::string& error);

}  // namespace qxpack
