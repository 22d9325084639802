#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/qxpack/lib/block_cache.h"
#include "tools/qxpack/lib/shared_bytes.h"

namespace qxpack {

// Value kinds of the container, as stored.
enum class ValueKind : uint8_t {
  kFolder = 0,
  kByte = 1,
  kWord = 2,
  kDWord = 3,
  kString = 4,
  kBlock = 5,
};

// What the block cache knows of a packed value made from sources (a skin's
// picture, a rendered font): either its finished block, found under the key
// of those sources, or the key and meta to keep it under once it is packed.
// A copy shares the bytes: the package refers to the skin's blocks.
struct CachedPacking {
  SharedBytes block;  // the packed block, header included; the payload is then not held
  std::optional<CacheKey> keepAs;
  SharedBytes meta;
};

struct PackageValue {
  std::string path;  // names joined by ">"
  ValueKind kind = ValueKind::kFolder;
  uint32_t number = 0;          // kByte, kWord, kDWord
  std::string text;             // kString, Windows-1252
  std::vector<uint8_t> bytes;   // kBlock: the payload before packing
  bool packed = false;          // kBlock: stored as a packed block (zlib level 9)
  // kBlock: a payload left in its file until it is packed, of the size the
  // file had when the content was made (bytes then stays empty).
  std::filesystem::path source;
  uint64_t sourceSize = 0;
  CachedPacking cached;         // kBlock, packed
};

// The payload of a block value, its file read when it has one.
bool LoadPayload(const PackageValue& value, std::vector<uint8_t>& bytes, std::string& error);

// Everything a package will hold, in writing order, before anything is
// written: folders come before their children, and a package writer only has
// to walk the list.
class PackageContent {
public:
  void AddNumber(const std::string& path, ValueKind kind, uint32_t value);
  void AddString(const std::string& path, const std::string& text);
  void AddBlock(const std::string& path, std::vector<uint8_t> bytes, bool packed, CachedPacking cached = {});
  void AddFileBlock(const std::string& path, const std::filesystem::path& source, uint64_t size);

  const std::vector<PackageValue>& Values() const { return m_values; }
  const PackageValue* Find(const std::string& path) const;

private:
  PackageValue& Add(const std::string& path, ValueKind kind);

  std::vector<PackageValue> m_values;
  std::set<std::string> m_folders;
};

}  // namespace qxpack
