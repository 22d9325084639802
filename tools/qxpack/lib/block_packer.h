#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/qxpack/lib/block_cache.h"
#include "tools/qxpack/lib/package_content.h"

namespace qxpack {

class BlockDeflater;

struct PackOptions {
  // Threads that deflate; 0 takes one per processor.
  unsigned jobs = 0;
  BlockCache cache;
};

// Packs a content's packed blocks (zlib level 9, the container's block
// header before each stream) on a pool of threads, ahead of the writer that
// takes them one by one in content order. Every block is packed alone and
// packing is deterministic, so the blocks are the same whatever the number
// of threads. Files are read in pieces as they are packed, and blocks are
// started only while the memory they hold (packed and waiting, or being
// packed) stays under a budget, so a payload larger than memory still packs.
// A block whose key is known without reading its file and that the cache's
// bundle holds is taken by the writer itself when it comes to it: threads
// are started only for the others, and no more than there are of them.
class BlockPacker {
public:
  BlockPacker(const PackageContent& content, const PackOptions& options);
  ~BlockPacker();
  BlockPacker(const BlockPacker&) = delete;
  BlockPacker& operator=(const BlockPacker&) = delete;

  // The packed block of the content's value at `index`; values must be taken
  // in content order. On failure `error` says why (a file that cannot be read).
  bool Take(size_t index, SharedBytes& block, std::string& error);

  // What the cache did, for the build's summary.
  size_t Reused() const { return m_reused; }
  size_t Packed() const { return m_packed; }

private:
  struct Job {
    size_t value;
    uint64_t cost;
    bool byWriter = false;  // the bundle holds it
    bool started = false;
    bool done = false;
    bool ok = false;
    bool reused = false;
    // The payload's key and digest once known, for a block keyed by its payload.
    std::optional<CacheKey> key;
    uint8_t digest[CQXF_MD5Block::kDigestSize] = {};
    SharedBytes block;
    uint64_t blockHeld = 0;  // the memory the block holds, room to spare included
    std::string error;
  };

  void Work();
  // The deflater is made when a block must be packed, not taken from the cache.
  void Run(Job& job, std::unique_ptr<BlockDeflater>& deflater);
  // Moves m_next past the jobs the writer takes itself.
  void SkipWritersJobs();

  const PackageContent& m_content;
  const PackOptions& m_options;
  std::vector<Job> m_jobs;
  size_t m_next = 0;   // the next job to start
  size_t m_taken = 0;  // jobs the writer has taken
  uint64_t m_held = 0;
  uint64_t m_budget = 0;
  bool m_stopping = false;
  size_t m_reused = 0;
  size_t m_packed = 0;
  std::mutex m_mutex;
  // Workers wait on the one for room to start a job, the writer on the other
  // for its job to be done: each is woken only by what it waits for.
  std::condition_variable m_room;
  std::condition_variable m_done;
  std::vector<std::thread> m_threads;
  std::unique_ptr<BlockDeflater> m_writerDeflater;
};

// Packs one payload, given in pieces, as zlib's compress2 at level 9 packs it
// whole, with the block header before it.
class BlockDeflater {
public:
  // zlib counts its input and output in 32 bits: it is given at most this
  // much of either at a time.
  static constexpr size_t kLargestWindow = size_t{1} << 30;

  explicit BlockDeflater(size_t largestWindow = kLargestWindow);
  ~BlockDeflater();
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Starts a new payload, as a fresh deflater would (zlib's state is kept
  // and reset rather than made again: a worker packs many blocks).
  void Reset();
  bool Add(const uint8_t* data, size_t size);
  // The finished block; `total` is the payload size, which must be what was added.
  bool Finish(uint64_t total, std::vector<uint8_t>& block);

private:
  bool Run(const uint8_t* data, size_t size, int flush);

  void* m_stream;
  size_t m_largestWindow;
  bool m_started = false;  // zlib's state exists
  bool m_ok = false;       // and has not failed since the last Reset
  std::vector<uint8_t> m_out;
};

}  // namespace qxpack
