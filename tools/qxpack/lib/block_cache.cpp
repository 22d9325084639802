#include "tools/qxpack/lib/block_cache.h"

#include <fcntl.h>
#include <link.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "storage/format.h"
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

// The whole of a small file, read without the stream library: entries are
// read by the hundred on every build.
bool ReadSmallFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < (int64_t{1} << 31);
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      ok = got > 0;
      if (ok) done += static_cast<size_t>(got);
    }
  }
  close(fd);
  return ok;
}

// Writes under a temporary name beside `file` and renames it into place.
void WriteInPlace(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  static std::atomic<unsigned> serial{0};
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temporary = file;
  temporary += "." + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(serial++) + ".tmp";
  std::string error;
  if (WriteWholeFile(temporary, bytes.data(), bytes.size(), error)) std::filesystem::rename(temporary, file, ec);
  if (ec || !error.empty()) std::filesystem::remove(temporary, ec);
}

uint32_t EntryCheck(const std::vector<uint8_t>& entry) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, entry.data(), kEntryCheckOffset);
  for (size_t at = kEntryHeaderSize; at < entry.size();) {
    const size_t n = std::min<size_t>(entry.size() - at, 1u << 30);
    crc = crc32(crc, entry.data() + at, static_cast<uInt>(n));
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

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
};

BlockCache::BlockCache(std::filesystem::path folder, std::chrono::nanoseconds settled) {
  if (folder.empty()) return;
  // Entries of another layout are not read: they stay in folders of their own.
  folder /= "v2";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return;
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

bool BlockCache::Find(const CacheKey& key, std::vector<uint8_t>& meta, std::vector<uint8_t>& block) const {
  if (!Enabled()) return false;
  std::vector<uint8_t> entry;
  if (!ReadSmallFile(EntryFile(key), entry) || entry.size() < kEntryHeaderSize ||
      std::memcmp(entry.data(), kEntryMagic, kEntryMagicSize) != 0 ||
      std::memcmp(&entry[kEntryKeyOffset], key.digest, kDigestSize) != 0) {
    return false;
  }
  const uint64_t metaSize = qxfmt::GetU32(&entry[kEntryMetaSizeOffset]);
  const uint64_t blockSize = qxfmt::GetU32(&entry[kEntryBlockSizeOffset]);
  if (kEntryHeaderSize + metaSize + blockSize != entry.size()) return false;
  if (EntryCheck(entry) != qxfmt::GetU32(&entry[kEntryCheckOffset])) return false;
  const auto metaStart = entry.begin() + kEntryHeaderSize;
  meta.assign(metaStart, metaStart + static_cast<ptrdiff_t>(metaSize));
  block.assign(metaStart + static_cast<ptrdiff_t>(metaSize), entry.end());
  return true;
}

void BlockCache::Keep(const CacheKey& key, const std::vector<uint8_t>& meta, const std::vector<uint8_t>& block) const {
  if (!Enabled() || meta.size() > 0xFFFFFFFFu || block.size() > 0xFFFFFFFFu) return;
  std::vector<uint8_t> entry(kEntryHeaderSize);
  entry.reserve(kEntryHeaderSize + meta.size() + block.size());
  std::memcpy(entry.data(), kEntryMagic, kEntryMagicSize);
  std::memcpy(&entry[kEntryKeyOffset], key.digest, kDigestSize);
  qxfmt::PutU32(&entry[kEntryMetaSizeOffset], static_cast<uint32_t>(meta.size()));
  qxfmt::PutU32(&entry[kEntryBlockSizeOffset], static_cast<uint32_t>(block.size()));
  entry.insert(entry.end(), meta.begin(), meta.end());
  entry.insert(entry.end(), block.begin(), block.end());
  qxfmt::PutU32(&entry[kEntryCheckOffset], EntryCheck(entry));
  WriteInPlace(EntryFile(key), entry);
}

std::filesystem::path BlockCache::FileDigestsFile() const {
  if (!Enabled()) return {};
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->digestsFile;
}

void BlockCache::UseFileDigestsOf(const std::filesystem::path& manifest) const {
  if (!Enabled()) return;
  std::error_code ec;
  const std::string place = std::filesystem::absolute(manifest, ec).lexically_normal().string();
  uint8_t name[kDigestSize];
  CQXF_MD5Block md5;
  md5.Update(reinterpret_cast<const uint8_t*>(place.data()), static_cast<uint32_t>(place.size()));
  md5.Final(name);
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->digestsFile = m_shared->folder / "digests" / Hex(name, kDigestSize);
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
  WriteInPlace(file, bytes);
}

size_t BlockCache::DigestsTaken() const {
  if (!Enabled()) return 0;
  std::lock_guard<std::mutex> lock(m_shared->mutex);
  return m_shared->taken;
}

bool BlockCache::FileDigest(const std::filesystem::path& file, uint8_t digest[kDigestSize], uint64_t& size,
                            std::vector<uint8_t>* bytes, std::string& error) const {
  if (bytes != nullptr) bytes->clear();
  return Digest(file, digest, size, bytes, true, error);
}

bool BlockCache::ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, uint8_t digest[kDigestSize],
                          std::string& error) const {
  uint64_t size = 0;
  return Digest(file, digest, size, &bytes, false, error);
}

bool BlockCache::Digest(const std::filesystem::path& file, uint8_t digest[kDigestSize], uint64_t& size,
                        std::vector<uint8_t>* bytes, bool fromRecord, std::string& error) const {
  // Taken before the file is looked at: a write from here on moves its change time past it.
  const int64_t now = Now();
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) {
    error = std::string("cannot open the file (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file (a device, a FIFO or a socket)";
    return false;
  }
  const FileIdentity identity = IdentityOf(info);
  const std::string path = file.string();
  if (fromRecord && Enabled()) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    const auto found = m_shared->records.find(path);
    if (found != m_shared->records.end() && Holds(found->second, identity, m_shared->settled)) {
      std::memcpy(digest, found->second.digest, kDigestSize);
      size = identity.size;
      ++m_shared->taken;
      return true;
    }
  }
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
