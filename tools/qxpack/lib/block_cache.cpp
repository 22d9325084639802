#include "tools/qxpack/lib/block_cache.h"

#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "tools/qxpack/lib/host_file.h"

namespace qxpack {

BlockCache::BlockCache(std::filesystem::path folder) {
  if (folder.empty()) return;
  // zlib's version is part of the place: another zlib may pack the same
  // bytes differently, and a build must write what a plain build writes.
  m_folder = std::move(folder) / ("blocks-zlib" + std::string(zlibVersion()) + "-9");
  std::error_code ec;
  std::filesystem::create_directories(m_folder, ec);
  if (ec) m_folder.clear();
}

std::filesystem::path BlockCache::DefaultFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "qxpack";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".cache" / "qxpack";
  return {};
}

std::filesystem::path BlockCache::EntryFile(const uint8_t digest[16], uint64_t size) const {
  static const char kHex[] = "0123456789abcdef";
  std::string name;
  for (int i = 0; i < 16; ++i) {
    name += kHex[digest[i] >> 4];
    name += kHex[digest[i] & 15];
  }
  name += "-" + std::to_string(size);
  return m_folder / name.substr(0, 2) / name;
}

bool BlockCache::Find(const uint8_t digest[16], uint64_t size, std::vector<uint8_t>& block) const {
  if (!Enabled()) return false;
  std::string error;
  std::error_code ec;
  const std::filesystem::path file = EntryFile(digest, size);
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  return ReadWholeFile(file, block, error);
}

void BlockCache::Keep(const uint8_t digest[16], uint64_t size, const std::vector<uint8_t>& block) const {
  if (!Enabled()) return;
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path file = EntryFile(digest, size);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temporary = file;
  temporary += "." + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(serial++) + ".tmp";
  std::string error;
  if (WriteWholeFile(temporary, block.data(), block.size(), error)) {
    std::filesystem::rename(temporary, file, ec);
  }
  if (ec || !error.empty()) std::filesystem::remove(temporary, ec);
}

}  // namespace qxpack
