// libFuzzer target for what qxpack reads back from its cache folder: with
// the first byte even, the rest is a manifest's bundle of entries, else an
// entry file. Every key that the bytes name after an entry's magic is asked
// for, and what the "build" learnt is saved, so that a damaged bundle is
// written anew from the entry files too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/qxpack/lib/block_cache.h"
#include "tools/qxpack/lib/host_file.h"

namespace {

// One cache folder per process (parallel jobs do not meet), removed at the end.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    const char* dir = std::getenv("TMPDIR");
    path = std::filesystem::path(dir && *dir ? dir : "/tmp") / ("qx-fuzz-cache-" + std::to_string(getpid()));
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path manifest = Folder() / "manifest.toml";
  std::vector<qxpack::CacheKey> keys;
  static const char kEntryMagic[] = "QXPKENT2";
  for (size_t at = 1; at + 24 <= size; ++at) {
    if (std::memcmp(data + at, kEntryMagic, 8) != 0) continue;
    qxpack::CacheKey key;
    std::memcpy(key.digest, data + at + 8, sizeof key.digest);
    keys.push_back(key);
  }
  keys.push_back(qxpack::CacheKeyMaker("fuzz").Finish());
  std::filesystem::path target;
  {
    const qxpack::BlockCache cache(Folder());
    cache.UseFileDigestsOf(manifest);
    target = data[0] % 2 == 0 ? cache.BundleFile() : cache.EntryFile(keys.front());
  }
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  std::string error;
  if (!qxpack::WriteWholeFile(target, data + 1, size - 1, error)) return 0;
  const qxpack::BlockCache cache(Folder());
  cache.UseFileDigestsOf(manifest);
  qxpack::SharedBytes meta, block;
  for (const qxpack::CacheKey& key : keys) cache.Find(key, meta, block);
  cache.SaveFileDigests();
  return 0;
}
