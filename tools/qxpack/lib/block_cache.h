#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qxpack {

// Packed blocks kept between builds, each under the digest and size of the
// bytes it packs, so that a rebuild repacks only what changed. An entry is
// only ever a hint: whoever takes one unpacks it and compares it with the
// bytes it claims to pack before using it (see BlockPacker). Entries are
// written under a temporary name and renamed into place, so two builds at
// once never see half an entry.
class BlockCache {
public:
  // No folder: a cache that finds nothing and keeps nothing.
  BlockCache() = default;
  explicit BlockCache(std::filesystem::path folder);

  // The user's cache folder for qxpack: $XDG_CACHE_HOME/qxpack, else
  // ~/.cache/qxpack; empty when neither can be told.
  static std::filesystem::path DefaultFolder();

  bool Enabled() const { return !m_folder.empty(); }
  // The stored entry for these bytes, or false when there is none.
  bool Find(const uint8_t digest[16], uint64_t size, std::vector<uint8_t>& block) const;
  // Keeps the block for these bytes; a failure only costs the next build time.
  void Keep(const uint8_t digest[16], uint64_t size, const std::vector<uint8_t>& block) const;
  std::filesystem::path EntryFile(const uint8_t digest[16], uint64_t size) const;

private:
  std::filesystem::path m_folder;
};

}  // namespace qxpack
