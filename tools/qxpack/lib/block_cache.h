#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "storage/md5_block.h"
#include "tools/qxpack/lib/shared_bytes.h"

namespace qxpack {

// Names one cache entry: the MD5 of everything the entry's block is made
// from (see CacheKeyMaker).
struct CacheKey {
  uint8_t digest[CQXF_MD5Block::kDigestSize] = {};
  bool operator==(const CacheKey& other) const;
};

// Builds a key. Every key starts with what qxpack itself is: its own build
// and the versions of the libraries that decide a block's bytes (zlib packs,
// libpng decodes the skin's pictures, FreeType renders its fonts), so that a
// cache filled by another build is never taken for this one's. Then the kind
// of entry and each part it is made from, every part with its length, so
// that no two lists of parts give the same key.
class CacheKeyMaker {
public:
  explicit CacheKeyMaker(const char* kind);
  CacheKeyMaker& Add(const void* data, size_t size);
  CacheKeyMaker& Add(uint64_t number);
  CacheKey Finish();

private:
  CQXF_MD5Block m_md5;
};

// The key of a packed payload given by its MD5 and size.
CacheKey PayloadKey(const uint8_t digest[CQXF_MD5Block::kDigestSize], uint64_t size);

// What qxpack keeps between builds, in the user's cache folder, so that a
// rebuild neither packs, decodes nor renders again what did not change:
//
// - Entries: a packed block under its key, with a few bytes of its own
//   ("meta": what its maker needs without unpacking it, such as a picture's
//   size). Each entry holds a CRC-32 of its bytes, checked on every read, so
//   a damaged one is not used: it is made afresh and replaced.
// - File digests: the MD5 of each file a build read, with the file's
//   identity (device, inode, size, modification and change times). A later
//   build takes the recorded digest instead of reading the file again only
//   while that identity is unchanged and was already older than the record
//   by a margin: writing a file always moves its change time, which no
//   program can set back, and the margin covers the coarse ticks of file
//   times, so a file written in the moment it was read is read again.
//
// - A bundle per manifest: the entries its last build used, each laid out
//   as its entry file is, in one file, so that a rebuild maps them at once
//   instead of opening a file for each. Entries are taken from it
//   first, each checked as an entry file is before it is used; one that
//   fails the check is passed over for its own file. The entry files stay
//   the store: the bundle is only rewritten, from them, when a build used
//   an entry it did not have or found it damaged. It is kept per manifest
//   rather than per skin because a build's entries are its files' packed
//   blocks as well as its skin's, and because two manifests that share a
//   skin would otherwise keep rewriting each other's bundle.
//
// Everything is written under a temporary name and renamed into place, so
// two builds at once never see half of anything; the one that renames last
// wins, and either's record (or bundle) is whole. Nothing is ever written
// into a file in place, which is what lets a build keep its bundle mapped:
// a bundle renamed over stays whole in the mapping, and its pages are only
// cut away (a fault on reading them) if something other than qxpack writes
// over the very file while the build runs. Folders are made when a
// write first finds them missing. A copy of a BlockCache shares the file
// digests and the bundle of the original; its calls are safe from several
// threads.
class BlockCache {
public:
  // How long after a file's last change its recorded digest is trusted.
  static constexpr std::chrono::nanoseconds kSettled = std::chrono::seconds(2);

  // No folder: a cache that finds nothing and keeps nothing.
  BlockCache() = default;
  explicit BlockCache(std::filesystem::path folder, std::chrono::nanoseconds settled = kSettled);

  // The user's cache folder for qxpack: $XDG_CACHE_HOME/qxpack, else
  // ~/.cache/qxpack; empty when neither can be told.
  static std::filesystem::path DefaultFolder();

  bool Enabled() const { return m_shared != nullptr; }

  // The stored entry, checked whole, from the bundle or else from its own
  // file; false when there is none or it is damaged. Found in the bundle,
  // meta and block are views of the bundle's mapped bytes, which they keep.
  bool Find(const CacheKey& key, SharedBytes& meta, SharedBytes& block) const;
  // Keeps an entry; a failure only costs the next build time.
  void Keep(const CacheKey& key, std::span<const uint8_t> meta, std::span<const uint8_t> block) const;
  std::filesystem::path EntryFile(const CacheKey& key) const;
  // Whether the bundle lists an entry under the key (checked only when found).
  bool Bundled(const CacheKey& key) const;

  // The file digests and the bundle of earlier builds of this manifest:
  // loaded now, and written back by SaveFileDigests with what this build
  // learnt (the bundle only when it lacked an entry this build used or was
  // found damaged).
  void UseFileDigestsOf(const std::filesystem::path& manifest) const;
  void SaveFileDigests() const;
  std::filesystem::path FileDigestsFile() const;
  std::filesystem::path BundleFile() const;

  // The MD5 and size of a file: the recorded digest when it holds (see
  // above), else computed from the file and recorded. When `bytes` is given
  // and the file had to be read, they receive its bytes (else they are left
  // empty). On failure `error` says why, and `missing`, when given, whether
  // nothing at all is found under the name.
  bool FileDigest(const std::filesystem::path& file, uint8_t digest[CQXF_MD5Block::kDigestSize],
                  uint64_t& size, std::vector<uint8_t>* bytes, std::string& error,
                  bool* missing = nullptr) const;
  // The recorded digest when it holds; false, without reading the file, when not.
  bool RecordedDigest(const std::filesystem::path& file, uint8_t digest[CQXF_MD5Block::kDigestSize],
                      uint64_t& size) const;
  // Reads a file whole, as ReadWholeFile does, with the digest of exactly
  // what was read, and records it.
  bool ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                uint8_t digest[CQXF_MD5Block::kDigestSize], std::string& error) const;

  // How many digests this cache took from the record without reading the file.
  size_t DigestsTaken() const;
  // How many entries Find took from the bundle.
  size_t FoundInBundle() const;

private:
  enum class DigestSource { kRecordOrFile, kRecordOnly, kFile };
  bool Digest(const std::filesystem::path& file, uint8_t digest[CQXF_MD5Block::kDigestSize], uint64_t& size,
              std::vector<uint8_t>* bytes, DigestSource source, std::string& error, bool* missing) const;
  void SaveBundle() const;

  struct Shared;
  std::shared_ptr<Shared> m_shared;
};

}  // namespace qxpack
