#include "tools/qxpack/lib/block_cache.h"

#include <fcntl.h>
#include <link.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <unordered_map>

#include "storage/format.h"
#include "tools/qxpack/lib/crc32.h"
#include "tools/qxpack/lib/host_file.h"

namespace qxpack {
namespace {

constexpr size_t kDigestSize = CQXF_MD5Block::kDigestSize;

// ---- Entry file --------------------------------------------------------------
//   0  8  magic "QXPKENT1"
//   8 16  the key
//  24  4  meta size m
//  28  4  block size b
//  32  4  CRC-32 of bytes [0, 32) and [36, end)
//  36  m  meta
//  36+m b block
// A CRC rather than a digest: it is there to notice damage (a flipped bit,
// a cut), which it always does for bursts up to 32 bits, at three times the
// speed of MD5 over the hundreds of kilobytes a warm build reads. The block
// inside is a zlib stream with its own check, which verify and the setup
// test when they unpack it.
constexpr char kEntryMagic[] = "QXPKENT2";
constexpr size_t kEntryMagicSize = 8;
constexpr size_t kEntryKeyOffset = 8;
constexpr size_t kEntryMetaSizeOffset = 24;
constexpr size_t kEntryBlockSizeOffset = 28;
constexpr size_t kEntryCheckOffset = 32;
constexpr size_t kEntryHeaderSize = 36;

// ---- Bundle ------------------------------------------------------------------
//   0  8  magic "QXPKBUN2"
//   8  4  entry count n
//  12 8n  each entry's meta size and block size (4 bytes each)
//  12+8n  the n entries back to back, each laid out as an entry file, in the
//         order of their keys (two builds of the same files write the same
//         bundle)
// The sizes ahead of the entries tell where each lies before any is looked
// at: a rebuild maps the bundle and hands its metas and blocks out where
// they lie, without copying megabytes into fresh memory whose every page
// costs a fault. Each entry keeps its own CRC, so that one damaged entry
// costs only itself: it is read from its own file instead.
constexpr char kBundleMagic[] = "QXPKBUN2";
constexpr size_t kBundleMagicSize = 8;
constexpr size_t kBundleCountOffset = 8;
constexpr size_t kBundleHeaderSize = 12;
constexpr size_t kBundleSizesSize = 8;  // per entry
// A larger entry stays out of the bundle: reading it costs its bytes far more
// than opening its file does, and the bundle is rewritten whole.
constexpr size_t kLargestBundledEntry = 1u << 20;
// What a bundle may hold at most, so that a manifest of many files does not
// make a rebuild read and hold (and a changed build write) more than this at
// once: what the bundle gives stays in memory until it is asked for.
constexpr uint64_t kLargestBundle = 32u << 20;

// ---- File digests ------------------------------------------------------------
//   0  8  magic "QXPKDIG1"
//   8  4  record count
//  12     records: 2-byte path length p, p bytes of path, then device, inode,
//         size, modification time, change time and the time the file was read
//         (8 bytes each, times in nanoseconds), then the 16-byte digest
// end-16  MD5 of everything before
constexpr char kDigestsMagic[] = "QXPKDIG1";
constexpr size_t kDigestsMagicSize = 8;
constexpr size_t kRecordFixedSize = 2 + 6 * 8 + kDigestSize;
constexpr size_t kPiece = 1u << 20;

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
           changed == other.changed;
  }
};

struct DigestRecord {
  FileIdentity identity;
  int64_t read = 0;
  uint8_t digest[kDigestSize] = {};
};

// The record stands for the file as it is now (see BlockCache). A file whose
// times lie closer than `settled` to the moment it was read may have been
// written again in the same tick of the file system's clock (FAT keeps
// modification times to 2 s): its record is not trusted.
bool Holds(const DigestRecord& record, const FileIdentity& identity, int64_t settled) {
  return record.identity == identity && identity.modified <= record.read - settled &&
         identity.changed <= record.read - settled;
}

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return Nanoseconds(t);
}

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity id;
  id.device = static_cast<uint64_t>(info.st_dev);
  id.inode = static_cast<uint64_t>(info.st_ino);
  id.size = static_cast<uint64_t>(info.st_size);
  id.modified = Nanoseconds(info.st_mtim);
  id.changed = Nanoseconds(info.st_ctim);
  return id;
}

std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

bool ReadFully(int fd, uint8_t* bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t got = read(fd, bytes + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// The whole of a small file, read without the stream library: entries are
// read by the hundred on every build.
bool ReadSmallFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < (int64_t{1} << 31);
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    ok = ReadFully(fd, bytes.data(), bytes.size());
  }
  close(fd);
  return ok;
}

// An entry's CRC, of its header up to the CRC, its meta and its block.
uint32_t EntryCheck(const uint8_t* header, std::span<const uint8_t> meta, std::span<const uint8_t> block) {
  uint32_t crc = Crc32(0, header, kEntryCheckOffset);
  crc = Crc32(crc, meta.data(), meta.size());
  return Crc32(crc, block.data(), block.size());
}

// True when the header, meta and block are the whole entry of `key`.
bool EntryHolds(const uint8_t* header, std::span<const uint8_t> meta, std::span<const uint8_t> block,
                const CacheKey& key) {
  return std::memcmp(header, kEntryMagic, kEntryMagicSize) == 0 &&
         std::memcmp(header + kEntryKeyOffset, key.digest, kDigestSize) == 0 &&
         qxfmt::GetU32(header + kEntryMetaSizeOffset) == meta.size() &&
         qxfmt::GetU32(header + kEntryBlockSizeOffset) == block.size() &&
         EntryCheck(header, meta, block) == qxfmt::GetU32(header + kEntryCheckOffset);
}

// An entry file's bytes split into its meta and block, when they are the
// whole entry of `key`; both then share the entry's bytes.
bool TakeEntry(const SharedBytes& entry, const CacheKey& key, SharedBytes& meta, SharedBytes& block) {
  if (entry.size() < kEntryHeaderSize) return false;
  const uint64_t metaSize = qxfmt::GetU32(&entry[kEntryMetaSizeOffset]);
  if (kEntryHeaderSize + metaSize + qxfmt::GetU32(&entry[kEntryBlockSizeOffset]) != entry.size()) return false;
  const size_t blockStart = kEntryHeaderSize + static_cast<size_t>(metaSize);
  const SharedBytes foundMeta = entry.Part(kEntryHeaderSize, static_cast<size_t>(metaSize));
  const SharedBytes foundBlock = entry.Part(blockStart, entry.size() - blockStart);
  if (!EntryHolds(entry.data(), foundMeta, foundBlock, key)) return false;
  meta = foundMeta;
  block = foundBlock;
  return true;
}

struct KeyHash {
  size_t operator()(const CacheKey& key) const {
    size_t hash;
    std::memcpy(&hash, key.digest, sizeof hash);
    return hash;
  }
};

// One entry of a bundle, where it lies in the bundle's bytes; it is checked
// when a Find first asks for it.
struct BundledEntry {
  const uint8_t* header = nullptr;
  SharedBytes meta;
  SharedBytes block;
  bool taken = false;
};

// A key a build asks for more than once (two looks of the same picture at
// the same place) is in the bundle as often, one after the other.
struct Bundle {
  SharedBytes bytes;  // what the headers lie in, kept after their entries are taken
  std::vector<BundledEntry> entries;
  std::unordered_map<CacheKey, size_t, KeyHash> byKey;  // the first entry of each key

  BundledEntry* Untaken(const CacheKey& key) {
    const auto found = byKey.find(key);
    if (found == byKey.end()) return nullptr;
    for (size_t i = found->second; i < entries.size(); ++i) {
      BundledEntry& entry = entries[i];
      if (std::memcmp(entry.header + kEntryKeyOffset, key.digest, kDigestSize) != 0) break;
      if (!entry.taken) return &entry;
    }
    return nullptr;
  }
};

// The whole of an open file of `size` bytes, mapped where it can be and read
// where not. Mapped, a rebuild's entries are the page cache's own pages,
// handed to the package and the text layout as they are: reading them would
// copy megabytes into fresh memory, each of its pages a fault. A mapping
// sees the file's inode, not its name; the cache only ever writes a new file
// and renames it over the old one, so another build's bundle replaces this
// one's name without touching the pages mapped here.
SharedBytes MapWholeFile(int fd, size_t size) {
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapped != MAP_FAILED) {
    const auto* data = static_cast<const uint8_t*>(mapped);
    std::shared_ptr<const void> owner(mapped, [size](const void* at) { munmap(const_cast<void*>(at), size); });
    return SharedBytes(std::move(owner), data, size);
  }
  // Filled by the read: a buffer zeroed first would be written twice.
  std::shared_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes || !ReadFully(fd, bytes.get(), size)) return {};
  const uint8_t* data = bytes.get();
  return SharedBytes(std::move(bytes), data, size);
}

enum class BundleRead { kNone, kWhole, kDamaged };

// Splits a bundle's bytes into its entries, each a part of them. A bundle
// that is cut short, too long or not a bundle at all is damaged and not
// used; its entries are checked one by one only when they are used.
bool SplitBundle(const SharedBytes& bytes, Bundle& bundle) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  if (size < kBundleHeaderSize || std::memcmp(data, kBundleMagic, kBundleMagicSize) != 0) return false;
  const uint64_t count = qxfmt::GetU32(data + kBundleCountOffset);
  // The sizes of at most a few million entries fit the largest bundle: no sum below can overflow.
  uint64_t total = kBundleHeaderSize + count * kBundleSizesSize;
  if (total > size) return false;
  const uint8_t* sizes = data + kBundleHeaderSize;
  for (size_t i = 0; i < count; ++i) {
    total += kEntryHeaderSize + uint64_t{qxfmt::GetU32(sizes + i * kBundleSizesSize)} +
             qxfmt::GetU32(sizes + i * kBundleSizesSize + 4);
  }
  if (total != size) return false;
  bundle.entries.resize(static_cast<size_t>(count));
  size_t at = kBundleHeaderSize + static_cast<size_t>(count) * kBundleSizesSize;
  for (size_t i = 0; i < count; ++i) {
    BundledEntry& entry = bundle.entries[i];
    const size_t metaSize = qxfmt::GetU32(sizes + i * kBundleSizesSize);
    const size_t blockSize = qxfmt::GetU32(sizes + i * kBundleSizesSize + 4);
    entry.header = data + at;
    at += kEntryHeaderSize;
    entry.meta = bytes.Part(at, metaSize);
    at += metaSize;
    entry.block = bytes.Part(at, blockSize);
    at += blockSize;
    CacheKey key;
    std::memcpy(key.digest, entry.header + kEntryKeyOffset, kDigestSize);
    bundle.byKey.emplace(key, i);
  }
  bundle.bytes = bytes;
  return true;
}

// Maps (or reads) a bundle whole and splits it into its entries. A file
// larger than any bundle a build writes is damaged without being looked at.
BundleRead ReadBundle(const std::filesystem::path& file, Bundle& bundle) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return BundleRead::kNone;
  struct stat info {};
  SharedBytes bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= static_cast<off_t>(kBundleHeaderSize) &&
      static_cast<uint64_t>(info.st_size) <= kLargestBundle) {
    bytes = MapWholeFile(fd, static_cast<size_t>(info.st_size));
  }
  close(fd);
  if (!bytes.empty() && SplitBundle(bytes, bundle)) return BundleRead::kWhole;
  bundle = Bundle();
  return BundleRead::kDamaged;
}

// An entry this build used: its size, how often it was asked for, how often
// the bundle gave it, and whether it was kept afresh (the bundle's copy, if
// any, is not what this build has).
struct UsedEntry {
  size_t size = 0;
  uint32_t uses = 0;
  uint32_t fromBundle = 0;
  bool kept = false;
};

// The build id the linker wrote into the running program, if any.
int FindBuildId(dl_phdr_info* info, size_t, void* data) {
  auto& id = *static_cast<std::vector<uint8_t>*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
    const uint8_t* end = at + header.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) note;
      std::memcpy(&note, at, sizeof note);
      const uint8_t* name = at + sizeof note;
      const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
      const uint8_t* next = desc + ((note.n_descsz + 3) & ~3u);
      if (next > end) break;
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        id.assign(desc, desc + note.n_descsz);
        return 1;
      }
      at = next;
    }
  }
  return 1;  // the first object is the program itself; the libraries are not looked at
}

// What makes this qxpack the one it is, for the keys: its build id (else
// the digest of its program file), and the versions of zlib, libpng and
// FreeType it runs with.
const std::vector<uint8_t>& ToolIdentity() {
  static const std::vector<uint8_t> identity = [] {
    std::vector<uint8_t> id;
    dl_iterate_phdr(FindBuildId, &id);
    if (id.empty()) {
      std::vector<uint8_t> program;
      if (ReadSmallFile("/proc/self/exe", program)) {
        id.resize(kDigestSize);
        CQXF_MD5Block md5;
        md5.Update(program.data(), static_cast<uint32_t>(program.size()));
        md5.Final(id.data());
      }
    }
    std::string versions = std::string(" zlib ") + zlibVersion() + " libpng " + png_get_libpng_ver(nullptr);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
      FT_Int major = 0, minor = 0, patch = 0;
      FT_Library_Version(library, &major, &minor, &patch);
      FT_Done_FreeType(library);
      versions += " FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }
    id.insert(id.end(), versions.begin(), versions.end());
    return id;
  }();
  return identity;
}

}  // namespace

bool CacheKey::operator==(const CacheKey& other) const {
  return std::memcmp(digest, other.digest, sizeof digest) == 0;
}

CacheKeyMaker::CacheKeyMaker(const char* kind) {
  const std::vector<uint8_t>& identity = ToolIdentity();
  Add(identity.data(), identity.size());
  Add(kind, std::strlen(kind));
}

CacheKeyMaker& CacheKeyMaker::Add(const void* data, size_t size) {
  uint8_t length[8];
  qxfmt::PutU64(length, size);
  m_md5.Update(length, sizeof length);
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < size;) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size - done, 1u << 30));
    m_md5.Update(bytes + done, n);
    done += n;
  }
  return *this;
}

CacheKeyMaker& CacheKeyMaker::Add(uint64_t number) {
  uint8_t bytes[8];
  qxfmt::PutU64(bytes, number);
  return Add(bytes, sizeof bytes);
}

CacheKey CacheKeyMaker::Finish() {
  CacheKey key;
  m_md5.Final(key.digest);
  return key;
}

CacheKey PayloadKey(const uint8_t digest[kDigestSize], uint64_t size) {
  return CacheKeyMaker("packed payload").Add(digest, kDigestSize).Add(size).Finish();
}

struct BlockCache::Shared {
  std::filesystem::path folder;
  int64_t settled = 0;
  std::mutex mutex;
  std::filesystem::path digestsFile;
  std::unordered_map<std::string, DigestRecord> records;
  bool recordsChanged = false;
  size_t taken = 0;
  // Only with a manifest's bundle in use are the entries used noted.
  std::filesystem::path bundleFile;
  Bundle bundle;
  bool bundleDamaged = false;
  std::unordered_map<CacheKey, UsedEntry, KeyHash> used;
  size_t foundInBundle = 0;

  // Under the mutex.
  void NoteUsed(const CacheKey& key, size_t size, bool fromBundle, bool kept) {
    if (bundleFile.empty()) return;
    UsedEntry& entry = used[key];
    entry.size = size;
    ++entry.uses;
    if (fromBundle) ++entry.fromBundle;
    entry.kept = entry.kept || kept;
  }
};

BlockCache::BlockCache(std::filesystem::path folder, std::chrono::nanoseconds settled) {
  if (folder.empty()) return;
  // Entries of another layout are not read: they stay in folders of their own.
  folder /= "v2";
  m_shared = std::make_shared<Shared>();
  m_shared->folder = std::move(folder);
  m_shared->settled = settled.count();
}

std::filesystem::path BlockCache::DefaultFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "qxpack";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".cache" / "qxpack";
  return {};
}

std::filesystem::path BlockCache::EntryFile(const CacheKey& key) const {
  if (!Enabled()) return {};
  const std::string name = Hex(key.digest, kDigestSize);
  return m_shared->folder / "entries" / name.substr(0, 2) / name;
}

bool BlockCache::Bundled(const CacheKey& key) const {
  if (!Enabled()) return false;
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->bundle.Untaken(key) != nullptr;
}

bool BlockCache::Find(const CacheKey& key, SharedBytes& meta, SharedBytes& block) const {
  if (!Enabled()) return false;
  Shared& shared = *m_shared;
  const uint8_t* header = nullptr;
  SharedBytes foundMeta, foundBlock;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (BundledEntry* entry = shared.bundle.Untaken(key)) {
      entry->taken = true;
      header = entry->header;
      foundMeta = std::move(entry->meta);
      foundBlock = std::move(entry->block);
    }
  }
  // The views keep the bundle's bytes alive, and the header lies in them.
  if (header != nullptr) {
    const bool whole = EntryHolds(header, foundMeta, foundBlock, key);
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (whole) {
      shared.NoteUsed(key, kEntryHeaderSize + foundMeta.size() + foundBlock.size(), true, false);
      ++shared.foundInBundle;
      meta = std::move(foundMeta);
      block = std::move(foundBlock);
      return true;
    }
    shared.bundleDamaged = true;
  }
  std::vector<uint8_t> file;
  if (!ReadSmallFile(EntryFile(key), file)) return false;
  const size_t size = file.size();
  if (!TakeEntry(SharedBytes(std::move(file)), key, meta, block)) return false;
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.NoteUsed(key, size, false, false);
  return true;
}

void BlockCache::Keep(const CacheKey& key, std::span<const uint8_t> meta, std::span<const uint8_t> block) const {
  if (!Enabled() || meta.size() > 0xFFFFFFFFu || block.size() > 0xFFFFFFFFu) return;
  std::vector<uint8_t> entry(kEntryHeaderSize);
  entry.reserve(kEntryHeaderSize + meta.size() + block.size());
  std::memcpy(entry.data(), kEntryMagic, kEntryMagicSize);
  std::memcpy(&entry[kEntryKeyOffset], key.digest, kDigestSize);
  qxfmt::PutU32(&entry[kEntryMetaSizeOffset], static_cast<uint32_t>(meta.size()));
  qxfmt::PutU32(&entry[kEntryBlockSizeOffset], static_cast<uint32_t>(block.size()));
  entry.insert(entry.end(), meta.begin(), meta.end());
  entry.insert(entry.end(), block.begin(), block.end());
  qxfmt::PutU32(&entry[kEntryCheckOffset], EntryCheck(entry.data(), meta, block));
  WriteFileInPlace(EntryFile(key), entry.data(), entry.size());
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  // What the bundle may hold under this key is not what was kept now.
  m_shared->NoteUsed(key, entry.size(), false, true);
}

std::filesystem::path BlockCache::FileDigestsFile() const {
  if (!Enabled()) return {};
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->digestsFile;
}

std::filesystem::path BlockCache::BundleFile() const {
  if (!Enabled()) return {};
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->bundleFile;
}

void BlockCache::UseFileDigestsOf(const std::filesystem::path& manifest) const {
  if (!Enabled()) return;
  std::error_code ec;
  const std::string place = std::filesystem::absolute(manifest, ec).lexically_normal().string();
  uint8_t name[kDigestSize];
  CQXF_MD5Block md5;
  md5.Update(reinterpret_cast<const uint8_t*>(place.data()), static_cast<uint32_t>(place.size()));
  md5.Final(name);
  const std::string hexName = Hex(name, kDigestSize);
  Bundle bundle;
  const std::filesystem::path bundleFile = m_shared->folder / "bundles" / hexName;
  // No bundle yet is no damage: the first build that uses an entry writes one.
  const bool damaged = ReadBundle(bundleFile, bundle) == BundleRead::kDamaged;
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->bundleFile = bundleFile;
  m_shared->bundle = std::move(bundle);
  m_shared->bundleDamaged = damaged;
  m_shared->used.clear();
  m_shared->digestsFile = m_shared->folder / "digests" / hexName;
  m_shared->records.clear();
  std::vector<uint8_t> bytes;
  if (!ReadSmallFile(m_shared->digestsFile, bytes) || bytes.size() < kDigestsMagicSize + 4 + kDigestSize ||
      std::memcmp(bytes.data(), kDigestsMagic, kDigestsMagicSize) != 0) {
    return;
  }
  const size_t end = bytes.size() - kDigestSize;
  uint8_t digest[kDigestSize];
  CQXF_MD5Block whole;
  whole.Update(bytes.data(), static_cast<uint32_t>(end));
  whole.Final(digest);
  if (std::memcmp(digest, &bytes[end], kDigestSize) != 0) return;
  const uint32_t count = qxfmt::GetU32(&bytes[kDigestsMagicSize]);
  std::unordered_map<std::string, DigestRecord> records;
  size_t at = kDigestsMagicSize + 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (end - at < 2) return;
    const size_t length = (size_t{bytes[at]} << 8) | bytes[at + 1];
    if (end - at < kRecordFixedSize + length) return;
    std::string path(reinterpret_cast<const char*>(&bytes[at + 2]), length);
    const uint8_t* p = &bytes[at + 2 + length];
    DigestRecord record;
    record.identity.device = qxfmt::GetU64(p);
    record.identity.inode = qxfmt::GetU64(p + 8);
    record.identity.size = qxfmt::GetU64(p + 16);
    record.identity.modified = static_cast<int64_t>(qxfmt::GetU64(p + 24));
    record.identity.changed = static_cast<int64_t>(qxfmt::GetU64(p + 32));
    record.read = static_cast<int64_t>(qxfmt::GetU64(p + 40));
    std::memcpy(record.digest, p + 48, kDigestSize);
    records[path] = record;
    at += kRecordFixedSize + length;
  }
  if (at == end) m_shared->records.swap(records);
}

void BlockCache::SaveFileDigests() const {
  if (!Enabled()) return;
  SaveBundle();
  std::vector<uint8_t> bytes(kDigestsMagicSize + 4);
  std::filesystem::path file;
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (!m_shared->recordsChanged || m_shared->digestsFile.empty()) return;
    file = m_shared->digestsFile;
    std::memcpy(bytes.data(), kDigestsMagic, kDigestsMagicSize);
    uint32_t count = 0;
    for (const auto& [path, record] : m_shared->records) {
      if (path.size() > 0xFFFF) continue;
      const size_t at = bytes.size();
      bytes.resize(at + kRecordFixedSize + path.size());
      bytes[at] = static_cast<uint8_t>(path.size() >> 8);
      bytes[at + 1] = static_cast<uint8_t>(path.size());
      std::memcpy(&bytes[at + 2], path.data(), path.size());
      uint8_t* p = &bytes[at + 2 + path.size()];
      qxfmt::PutU64(p, record.identity.device);
      qxfmt::PutU64(p + 8, record.identity.inode);
      qxfmt::PutU64(p + 16, record.identity.size);
      qxfmt::PutU64(p + 24, static_cast<uint64_t>(record.identity.modified));
      qxfmt::PutU64(p + 32, static_cast<uint64_t>(record.identity.changed));
      qxfmt::PutU64(p + 40, static_cast<uint64_t>(record.read));
      std::memcpy(p + 48, record.digest, kDigestSize);
      ++count;
    }
    qxfmt::PutU32(&bytes[kDigestsMagicSize], count);
    m_shared->recordsChanged = false;
  }
  const size_t end = bytes.size();
  bytes.resize(end + kDigestSize);
  CQXF_MD5Block md5;
  md5.Update(bytes.data(), static_cast<uint32_t>(end));
  md5.Final(&bytes[end]);
  WriteFileInPlace(file, bytes.data(), bytes.size());
}

void BlockCache::SaveBundle() const {
  std::filesystem::path file;
  bool rewrite = false;
  std::vector<std::pair<CacheKey, UsedEntry>> chosen;
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->bundleFile.empty()) return;
    file = m_shared->bundleFile;
    rewrite = m_shared->bundleDamaged;
    for (const auto& [key, used] : m_shared->used) {
      if (used.size <= kLargestBundledEntry) chosen.emplace_back(key, used);
    }
  }
  // In the order of their keys, so that what is chosen under the limit is
  // the same for the same entries used, however the threads met them.
  std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) {
    return std::memcmp(a.first.digest, b.first.digest, kDigestSize) < 0;
  });
  uint64_t total = kBundleHeaderSize;
  size_t count = 0;
  for (; count < chosen.size(); ++count) {
    const UsedEntry& used = chosen[count].second;
    const uint64_t size = uint64_t{used.uses} * (kBundleSizesSize + used.size);
    if (total + size > kLargestBundle) break;
    total += size;
    rewrite = rewrite || used.kept || used.fromBundle < used.uses;
  }
  if (!rewrite) return;
  // From the entry files, the store: what the bundle gave was handed over.
  std::vector<SharedBytes> entries;
  std::vector<uint32_t> copies;
  SharedBytes meta, block;
  uint32_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> file;
    // One gone or spoilt since is left out: the next build that uses it brings it in.
    if (!ReadSmallFile(EntryFile(chosen[i].first), file)) continue;
    SharedBytes entry(std::move(file));
    if (TakeEntry(entry, chosen[i].first, meta, block)) {
      entries.push_back(std::move(entry));
      copies.push_back(chosen[i].second.uses);
      written += chosen[i].second.uses;
    }
  }
  std::vector<uint8_t> bytes(kBundleHeaderSize);
  std::memcpy(bytes.data(), kBundleMagic, kBundleMagicSize);
  qxfmt::PutU32(&bytes[kBundleCountOffset], written);
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto sizes = entries[i].begin() + kEntryMetaSizeOffset;
    for (uint32_t n = 0; n < copies[i]; ++n) bytes.insert(bytes.end(), sizes, sizes + kBundleSizesSize);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    for (uint32_t n = 0; n < copies[i]; ++n) bytes.insert(bytes.end(), entries[i].begin(), entries[i].end());
  }
  WriteFileInPlace(file, bytes.data(), bytes.size());
}

size_t BlockCache::DigestsTaken() const {
  if (!Enabled()) return 0;
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->taken;
}

size_t BlockCache::FoundInBundle() const {
  if (!Enabled()) return 0;
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->foundInBundle;
}

bool BlockCache::FileDigest(const std::filesystem::path& file, uint8_t digest[kDigestSize], uint64_t& size,
                            std::vector<uint8_t>* bytes, std::string& error, bool* missing) const {
  if (bytes != nullptr) bytes->clear();
  return Digest(file, digest, size, bytes, DigestSource::kRecordOrFile, error, missing);
}

bool BlockCache::RecordedDigest(const std::filesystem::path& file, uint8_t digest[kDigestSize], uint64_t& size) const {
  std::string error;
  return Enabled() && Digest(file, digest, size, nullptr, DigestSource::kRecordOnly, error, nullptr);
}

bool BlockCache::ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, uint8_t digest[kDigestSize],
                          std::string& error) const {
  uint64_t size = 0;
  return Digest(file, digest, size, &bytes, DigestSource::kFile, error, nullptr);
}

bool BlockCache::Digest(const std::filesystem::path& file, uint8_t digest[kDigestSize], uint64_t& size,
                        std::vector<uint8_t>* bytes, DigestSource source, std::string& error, bool* missing) const {
  // Taken before the file is looked at: a write from here on moves its change time past it.
  const int64_t now = Now();
  struct stat info {};
  const bool found = stat(file.c_str(), &info) == 0;
  if (missing != nullptr) *missing = !found;
  if (!found) {
    error = std::string("cannot open the file (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file (a device, a FIFO or a socket)";
    return false;
  }
  const FileIdentity identity = IdentityOf(info);
  const std::string path = file.string();
  if (source != DigestSource::kFile && Enabled()) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    const auto record = m_shared->records.find(path);
    if (record != m_shared->records.end() && Holds(record->second, identity, m_shared->settled)) {
      std::memcpy(digest, record->second.digest, kDigestSize);
      size = identity.size;
      ++m_shared->taken;
      return true;
    }
  }
  if (source == DigestSource::kRecordOnly) return false;
  CQXF_MD5Block md5;
  if (bytes != nullptr) {
    if (!ReadWholeFile(file, *bytes, error)) return false;
    for (size_t done = 0; done < bytes->size();) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(bytes->size() - done, kPiece));
      md5.Update(bytes->data() + done, n);
      done += n;
    }
    size = bytes->size();
  } else {
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) {
      error = "cannot open the file";
      return false;
    }
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(kPiece, identity.size + 1)));
    size = 0;
    size_t got;
    while ((got = std::fread(piece.data(), 1, piece.size(), stream)) > 0) {
      md5.Update(piece.data(), static_cast<uint32_t>(got));
      size += got;
    }
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed) {
      error = "cannot read the file";
      return false;
    }
  }
  md5.Final(digest);
  if (Enabled() && size == identity.size) {
    DigestRecord record;
    record.identity = identity;
    record.read = now;
    std::memcpy(record.digest, digest, kDigestSize);
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    DigestRecord& kept = m_shared->records[path];
    if (!Holds(kept, identity, m_shared->settled) || std::memcmp(kept.digest, digest, kDigestSize) != 0) {
      kept = record;
      m_shared->recordsChanged = true;
    }
  }
  return true;
}

}  // namespace qxpack
