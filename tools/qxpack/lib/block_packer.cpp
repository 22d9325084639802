#include "tools/qxpack/lib/block_packer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "storage/format.h"
#include "storage/md5_block.h"

namespace qxpack {
namespace {

constexpr size_t kPiece = 1u << 20;
// Blocks are started while what they hold stays under this; a larger block
// waits until it can run alone.
constexpr uint64_t kMemoryBudget = 64u << 20;
constexpr uint64_t kWorkPerThread = 512u << 10;

// The payload in pieces: a value's own bytes at once, a file a piece at a
// time. A file whose size is no longer the one it had when the content was
// made is refused: its size is already part of the package.
bool ForEachPiece(const PackageValue& value, const std::function<void(const uint8_t*, size_t)>& use,
                  std::string& error) {
  if (value.source.empty()) {
    use(value.bytes.data(), value.bytes.size());
    return true;
  }
  FILE* stream = std::fopen(value.source.c_str(), "rb");
  if (!stream) {
    error = value.source.string() + ": cannot open the file";
    return false;
  }
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(kPiece, value.sourceSize + 1)));
  uint64_t total = 0;
  size_t got;
  while ((got = std::fread(piece.data(), 1, piece.size(), stream)) > 0) {
    total += got;
    if (total > value.sourceSize) break;
    use(piece.data(), got);
  }
  const bool failed = std::ferror(stream) != 0;
  std::fclose(stream);
  if (failed) {
    error = value.source.string() + ": cannot read the file";
    return false;
  }
  if (total != value.sourceSize) {
    error = value.source.string() + ": the file changed while the package was being built";
    return false;
  }
  return true;
}

// The block the cache holds under `key` for a payload of `size` bytes.
bool FindPacked(const BlockCache& cache, const CacheKey& key, uint64_t size, std::vector<uint8_t>& block) {
  std::vector<uint8_t> meta;
  uint32_t unpacked = 0, packedSize = 0;
  if (cache.Find(key, meta, block) && meta.empty() &&
      qxfmt::ReadBlockHeader(block.data(), static_cast<uint32_t>(block.size()), unpacked, packedSize) &&
      unpacked == size) {
    return true;
  }
  block.clear();
  block.shrink_to_fit();
  return false;
}

}  // namespace

BlockDeflater::BlockDeflater(size_t largestWindow)
    : m_stream(new z_stream{}), m_largestWindow(std::max<size_t>(1, largestWindow)) {
  m_started = deflateInit(static_cast<z_stream*>(m_stream), Z_BEST_COMPRESSION) == Z_OK;
  m_ok = m_started;
  m_out.assign(qxfmt::kBlockHeaderSize, 0);
}

BlockDeflater::~BlockDeflater() {
  auto* z = static_cast<z_stream*>(m_stream);
  if (m_started) deflateEnd(z);
  delete z;
}

bool BlockDeflater::Run(const uint8_t* data, size_t size, int flush) {
  auto* z = static_cast<z_stream*>(m_stream);
  z->next_in = const_cast<Bytef*>(data);
  z->avail_in = static_cast<uInt>(size);
  for (;;) {
    if (m_out.size() == m_out.capacity()) m_out.reserve(m_out.capacity() * 2 + 65536);
    const size_t used = m_out.size();
    // Once the room grows past the window, zlib sees only the window of it:
    // what it wrote is counted from the window, not from the room.
    const size_t window = std::min(m_out.capacity() - used, m_largestWindow);
    m_out.resize(used + window);
    z->next_out = m_out.data() + used;
    z->avail_out = static_cast<uInt>(window);
    const int status = deflate(z, flush);
    m_out.resize(used + window - z->avail_out);
    if (status == Z_STREAM_END) return true;
    if (status != Z_OK && status != Z_BUF_ERROR) return false;
    if (flush == Z_NO_FLUSH && z->avail_in == 0) return true;
  }
}

void BlockDeflater::Reset() {
  m_ok = m_started && deflateReset(static_cast<z_stream*>(m_stream)) == Z_OK;
  m_out.assign(qxfmt::kBlockHeaderSize, 0);
}

bool BlockDeflater::Add(const uint8_t* data, size_t size) {
  while (m_ok && size > 0) {
    const size_t piece = std::min(size, m_largestWindow);
    m_ok = Run(data, piece, Z_NO_FLUSH);
    data += piece;
    size -= piece;
  }
  return m_ok;
}

bool BlockDeflater::Finish(uint64_t total, std::vector<uint8_t>& block) {
  const Bytef nothing = 0;
  if (!m_ok || !Run(&nothing, 0, Z_FINISH)) return false;
  auto* z = static_cast<z_stream*>(m_stream);
  if (z->total_in != total || total > 0xFFFFFFFFu) return false;
  std::memcpy(m_out.data(), qxfmt::kBlockMagic, qxfmt::kBlockMagicSize);
  qxfmt::PutU32(&m_out[qxfmt::kBlockUnpackedSizeOffset], static_cast<uint32_t>(total));
  qxfmt::PutU32(&m_out[qxfmt::kBlockPackedSizeOffset], static_cast<uint32_t>(m_out.size() - qxfmt::kBlockHeaderSize));
  if (m_out.capacity() > m_out.size() + m_out.size() / 4 + 65536) m_out.shrink_to_fit();
  block.swap(m_out);
  m_out.clear();
  return true;
}

BlockPacker::BlockPacker(const PackageContent& content, const PackOptions& options)
    : m_content(content), m_options(options) {
  const std::vector<PackageValue>& values = content.Values();
  const BlockCache& cache = options.cache;
  uint64_t largest = 0, total = 0;
  size_t forThreads = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const PackageValue& v = values[i];
    // A block the cache already had needs no packing.
    if (v.kind != ValueKind::kBlock || !v.packed || !v.cached.block.empty()) continue;
    const uint64_t size = v.source.empty() ? v.bytes.size() : v.sourceSize;
    Job job;
    job.value = i;
    if (cache.Enabled() && !v.cached.keepAs) {
      // Keyed by the payload's own bytes: for a file, by the digest its
      // record gives, so an unchanged file is not read at all. A file whose
      // record does not hold is digested on a thread.
      bool known = true;
      if (v.source.empty()) {
        CQXF_MD5Block md5;
        md5.Update(v.bytes.data(), static_cast<uint32_t>(v.bytes.size()));
        md5.Final(job.digest);
      } else {
        uint64_t found = 0;
        known = cache.RecordedDigest(v.source, job.digest, found) && found == size;
      }
      if (known) {
        job.key = PayloadKey(job.digest, size);
        job.byWriter = cache.Bundled(*job.key);
      }
    }
    if (!job.byWriter) {
      // The pieces read, and the packed stream growing to at most a little over the payload.
      job.cost = size + size / 8 + (v.source.empty() ? 0 : kPiece) + 65536;
      largest = std::max(largest, job.cost);
      total += size;
      ++forThreads;
    }
    m_jobs.push_back(std::move(job));
  }
  SkipWritersJobs();
  m_budget = std::max(kMemoryBudget, largest);
  unsigned threads = options.jobs;
  if (threads == 0 && forThreads > 0) {
    // A thread costs more to start than a small block takes to pack: by
    // default each gets at least kWorkPerThread bytes to pack.
    threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<uint64_t>(threads, 1 + total / kWorkPerThread));
  }
  threads = static_cast<unsigned>(std::min<size_t>(threads, forThreads));
  for (unsigned t = 0; t < threads; ++t) m_threads.emplace_back([this] { Work(); });
}

void BlockPacker::SkipWritersJobs() {
  while (m_next < m_jobs.size() && m_jobs[m_next].byWriter) ++m_next;
}

BlockPacker::~BlockPacker() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_room.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void BlockPacker::Work() {
  std::unique_ptr<BlockDeflater> deflater;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_room.wait(lock, [this] {
      return m_stopping ||
             (m_next < m_jobs.size() && (m_held == 0 || m_held + m_jobs[m_next].cost <= m_budget));
    });
    if (m_stopping) return;
    Job& job = m_jobs[m_next++];
    SkipWritersJobs();
    job.started = true;
    m_held += job.cost;
    lock.unlock();
    Run(job, deflater);
    lock.lock();
    job.done = true;
    // From now on the job holds only its block.
    m_held = m_held - job.cost + job.block.capacity();
    if (job.reused) ++m_reused;
    else if (job.ok) ++m_packed;
    m_done.notify_all();
    // The job now holds less, which may let a waiting worker start one.
    if (m_next < m_jobs.size()) m_room.notify_one();
  }
}

void BlockPacker::Run(Job& job, std::unique_ptr<BlockDeflater>& deflater) {
  const PackageValue& value = m_content.Values()[job.value];
  const uint64_t size = value.source.empty() ? value.bytes.size() : value.sourceSize;
  const BlockCache& cache = m_options.cache;
  if (cache.Enabled() && !value.cached.keepAs) {
    // The key of a file whose record did not hold is made from the file now.
    if (!job.key) {
      uint64_t found = 0;
      if (!cache.FileDigest(value.source, job.digest, found, nullptr, job.error)) {
        job.error = value.source.string() + ": " + job.error;
        return;
      }
      if (found != size) {
        job.error = value.source.string() + ": the file changed while the package was being built";
        return;
      }
      job.key = PayloadKey(job.digest, size);
    }
    if (FindPacked(cache, *job.key, size, job.block)) {
      job.ok = job.reused = true;
      return;
    }
  }
  const std::optional<CacheKey> key = value.cached.keepAs ? value.cached.keepAs : job.key;
  if (!deflater) deflater = std::make_unique<BlockDeflater>();
  deflater->Reset();
  bool packed = true;
  // A file is digested again as it is packed: if it changed since its key
  // was made, the block is not kept under that key.
  CQXF_MD5Block md5;
  const bool check = cache.Enabled() && !value.source.empty() && !value.cached.keepAs;
  if (!ForEachPiece(value,
                    [&](const uint8_t* p, size_t n) {
                      packed = deflater->Add(p, n) && packed;
                      if (check) md5.Update(p, static_cast<uint32_t>(n));
                    },
                    job.error)) {
    return;
  }
  if (!packed || !deflater->Finish(size, job.block)) {
    job.error = "cannot pack";
    return;
  }
  uint8_t packedDigest[CQXF_MD5Block::kDigestSize] = {};
  if (check) md5.Final(packedDigest);
  if (key && (!check || std::memcmp(packedDigest, job.digest, sizeof packedDigest) == 0)) {
    cache.Keep(*key, value.cached.meta, job.block);
  }
  job.ok = true;
}

bool BlockPacker::Take(size_t index, std::vector<uint8_t>& block, std::string& error) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_taken >= m_jobs.size() || m_jobs[m_taken].value != index) {
    error = "blocks taken out of order";
    return false;
  }
  Job& job = m_jobs[m_taken];
  if (job.byWriter) {
    // No worker touches it: it is run here, outside the lock.
    ++m_taken;
    lock.unlock();
    Run(job, m_writerDeflater);
    lock.lock();
    if (job.reused) ++m_reused;
    else if (job.ok) ++m_packed;
    const bool ok = job.ok;
    if (ok) block.swap(job.block);
    else error = job.error;
    job.block = std::vector<uint8_t>();
    return ok;
  }
  m_done.wait(lock, [&job] { return job.done; });
  ++m_taken;
  m_held -= job.block.capacity();
  const bool ok = job.ok;
  if (ok) block.swap(job.block);
  else error = job.error;
  job.block = std::vector<uint8_t>();
  if (m_next < m_jobs.size()) m_room.notify_all();
  return ok;
}

}  // namespace qxpack
