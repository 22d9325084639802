#include "tools/qxpack/lib/digest_record.h"

#include <cstring>

#include "storage/format.h"
#include "storage/storage.h"
#include "tools/qxpack/lib/crc32.h"
#include "tools/qxpack/lib/host_file.h"

namespace qxpack {
namespace {

constexpr char kMagic[] = "QXPKPKD1";
constexpr size_t kMagicSize = 8;
constexpr size_t kWriterOffset = 8;
constexpr size_t kWriterSize = CQXF_MD5Block::kDigestSize;
constexpr size_t kCountOffset = 24;
constexpr size_t kEntriesOffset = 28;
constexpr size_t kFingerprintSize = sizeof(Fingerprint::bytes);
constexpr size_t kEntryFixedSize = kFingerprintSize + 4 * 4 + 8;
constexpr size_t kCheckSize = 4;
constexpr size_t kMd5BlockSize = 64;

// Another build of qxpack may write a package otherwise: its records are not this one's.
CacheKey Writer() {
  static const CacheKey writer = CacheKeyMaker("package digest record").Finish();
  return writer;
}

uint64_t BytesDigested(const CQXF_MD5Block::State& state) {
  return ((uint64_t{state.count[1]} << 32) | state.count[0]) >> 3;
}

}  // namespace

Fingerprint RecordFingerprint(ValueKind kind, const std::string& path, const void* value, size_t size) {
  Fingerprinter fingerprint;
  fingerprint.AddNumber(static_cast<uint8_t>(kind));
  fingerprint.AddNumber(path.size());
  fingerprint.Add(path.data(), path.size());
  fingerprint.AddNumber(size);
  fingerprint.Add(value, size);
  return fingerprint.Finish();
}

std::filesystem::path PackageDigestRecord::FileFor(const BlockCache& cache) {
  std::filesystem::path file = cache.FileDigestsFile();
  if (!file.empty()) file += ".package";
  return file;
}

bool PackageDigestRecord::Load(const std::filesystem::path& file) {
  records = 0;
  entries.clear();
  std::vector<uint8_t> bytes;
  std::string error;
  if (file.empty() || !ReadWholeFile(file, bytes, error) || bytes.size() < kEntriesOffset + kCheckSize ||
      std::memcmp(bytes.data(), kMagic, kMagicSize) != 0 ||
      std::memcmp(&bytes[kWriterOffset], Writer().digest, kWriterSize) != 0) {
    return false;
  }
  const size_t end = bytes.size() - kCheckSize;
  if (Crc32(0, bytes.data(), end) != qxfmt::GetU32(&bytes[end])) return false;
  const uint32_t count = qxfmt::GetU32(&bytes[kCountOffset]);
  // Every entry takes at least its fixed part: a count beyond that is a lie.
  if (count > (end - kEntriesOffset) / kEntryFixedSize) return false;
  std::vector<Entry> loaded(count);
  size_t at = kEntriesOffset;
  uint64_t before = 0;
  for (Entry& entry : loaded) {
    if (end - at < kEntryFixedSize) return false;
    std::memcpy(entry.record.bytes, &bytes[at], kFingerprintSize);
    const uint8_t* p = &bytes[at + kFingerprintSize];
    for (int i = 0; i < 4; ++i) entry.digest.words[i] = qxfmt::GetU32(p + 4 * i);
    const uint64_t digested = qxfmt::GetU64(p + 16);
    // Each record adds bytes; a count that does not grow, or that MD5's
    // 64-bit bit count cannot hold, was never written by a build.
    if (digested <= before || digested >= (uint64_t{1} << 61)) return false;
    before = digested;
    const uint64_t bits = digested << 3;
    entry.digest.count[0] = static_cast<uint32_t>(bits);
    entry.digest.count[1] = static_cast<uint32_t>(bits >> 32);
    const size_t partial = static_cast<size_t>(digested % kMd5BlockSize);
    at += kEntryFixedSize;
    if (end - at < partial) return false;
    std::memset(entry.digest.buffer, 0, sizeof entry.digest.buffer);
    std::memcpy(entry.digest.buffer, &bytes[at], partial);
    at += partial;
  }
  if (at != end) return false;
  records = count;
  entries.swap(loaded);
  return true;
}

bool PackageDigestRecord::Save(const std::filesystem::path& file) const {
  if (file.empty() || entries.size() != records) return false;
  std::vector<uint8_t> bytes(kEntriesOffset);
  bytes.reserve(kEntriesOffset + entries.size() * (kEntryFixedSize + kMd5BlockSize / 2) + kCheckSize);
  std::memcpy(bytes.data(), kMagic, kMagicSize);
  std::memcpy(&bytes[kWriterOffset], Writer().digest, kWriterSize);
  qxfmt::PutU32(&bytes[kCountOffset], records);
  for (const Entry& entry : entries) {
    const uint64_t digested = BytesDigested(entry.digest);
    const size_t partial = static_cast<size_t>(digested % kMd5BlockSize);
    const size_t at = bytes.size();
    bytes.resize(at + kEntryFixedSize + partial);
    uint8_t* p = &bytes[at];
    std::memcpy(p, entry.record.bytes, kFingerprintSize);
    p += kFingerprintSize;
    for (int i = 0; i < 4; ++i) qxfmt::PutU32(p + 4 * i, entry.digest.words[i]);
    qxfmt::PutU64(p + 16, digested);
    std::memcpy(p + 24, entry.digest.buffer, partial);
  }
  const size_t end = bytes.size();
  bytes.resize(end + kCheckSize);
  qxfmt::PutU32(&bytes[end], Crc32(0, bytes.data(), end));
  return WriteFileInPlace(file, bytes.data(), bytes.size());
}

ResumedDigest::ResumedDigest(PackageDigestRecord previous, uint32_t records) : m_previous(std::move(previous)) {
  m_made.records = records;
  m_made.entries.reserve(records);
  m_matching = records > 0 && m_previous.records == records && m_previous.entries.size() == records;
}

void ResumedDigest::Before(CQXF_Storage& storage, const Fingerprint& record) {
  m_pending = record;
  m_skipping = false;
  CQXF_MD5Block* digest = storage.GetPlannedDigest();
  if (!digest) {
    m_broken = true;
    return;
  }
  const size_t index = m_made.entries.size();
  if (m_matching && index < m_previous.entries.size() && m_previous.entries[index].record == record) {
    m_skipping = true;
    storage.FeedPlannedDigest(false);
    return;
  }
  if (m_matching) {
    // The first record that differs: the digest stands where the previous
    // build's stood after the record before it (with none before, just
    // after the counters, which the plan digested).
    m_matching = false;
    if (index > 0) digest->SetState(m_previous.entries[index - 1].digest);
  }
  storage.FeedPlannedDigest(true);
}

void ResumedDigest::After(CQXF_Storage& storage) {
  CQXF_MD5Block* digest = storage.GetPlannedDigest();
  if (m_broken || !digest) {
    m_broken = true;
    return;
  }
  PackageDigestRecord::Entry entry;
  entry.record = m_pending;
  if (m_skipping) {
    entry.digest = m_previous.entries[m_made.entries.size()].digest;
    ++m_resumed;
  } else {
    entry.digest = digest->GetState();
  }
  m_made.entries.push_back(entry);
}

void ResumedDigest::Finish(CQXF_Storage& storage) {
  CQXF_MD5Block* digest = storage.GetPlannedDigest();
  if (!digest) return;
  const size_t written = m_made.entries.size();
  if (m_matching && written > 0) digest->SetState(m_previous.entries[written - 1].digest);
  m_matching = m_matching && written == m_previous.entries.size();
  storage.FeedPlannedDigest(true);
}

bool ResumedDigest::Complete() const { return !m_broken && m_made.entries.size() == m_made.records; }

bool ResumedDigest::SameAsPrevious() const { return m_matching && Complete(); }

}  // namespace qxpack
