#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/md5_block.h"
#include "tools/qxpack/lib/block_cache.h"
#include "tools/qxpack/lib/fingerprint.h"
#include "tools/qxpack/lib/package_content.h"

class CQXF_Storage;

namespace qxpack {

// The fingerprint of one record as the package writer stores it: its kind,
// its path and its stored value (the number, the text, or the block's
// stored bytes). A package is its records written in content order, so
// these, with the records before, decide every byte of the record.
Fingerprint RecordFingerprint(ValueKind kind, const std::string& path, const void* value, size_t size);

// What a build leaves for the next build of the same manifest about its
// package's digest (the MD5 of bytes [24, end)): for every record, in
// writing order, its fingerprint and the state of the digest after it. A
// rebuild whose first records have the fingerprints recorded takes the
// state after the last of them instead of digesting them again.
//
// File, beside the manifest's file digests in the user's cache folder:
//   0  8  magic "QXPKPKD1"
//   8 16  which qxpack wrote it (its build and libraries, see CacheKeyMaker)
//  24  4  record count n of the package
//  28     n entries: the record's 16-byte fingerprint, then the digest's
//         state after it: its four words (4 bytes each), the count b of
//         bytes digested (8 bytes), then the b mod 64 bytes not yet
//         transformed
// end-4 4 CRC-32 of everything before
// Every number is most significant byte first. Like the cache's entries, a
// record is checked against damage, not against someone who forges one in
// the user's own cache folder: a state made up for a record's fingerprint
// gives a wrong digest, as a made-up entry gives a wrong block.
class PackageDigestRecord {
public:
  struct Entry {
    Fingerprint record;
    CQXF_MD5Block::State digest;
  };

  // The record of the manifest whose file digests the cache uses (see
  // BlockCache::UseFileDigestsOf); empty when the cache is off or was given
  // no manifest.
  static std::filesystem::path FileFor(const BlockCache& cache);

  // False, with nothing loaded, when the file is missing, damaged, cut
  // short, of another layout or written by another build of qxpack.
  bool Load(const std::filesystem::path& file);
  // Written under a temporary name and renamed into place, so that a build
  // never reads half of one; false when it could not be written.
  bool Save(const std::filesystem::path& file) const;

  uint32_t records = 0;
  std::vector<Entry> entries;
};

// Carries a storage's planned digest (see CQXF_Storage::PlanAppends) over the
// records of a package as they are written in order, and makes the record
// for the next build. While the records written have the fingerprints the
// previous build recorded, the storage's digest is not fed; at the first
// record that differs (or at the end) it gets the state recorded after the
// last record that did not, and is fed from there on. A previous record of
// another record count gives nothing: the count is the first digested field.
class ResumedDigest {
public:
  ResumedDigest() = default;
  ResumedDigest(PackageDigestRecord previous, uint32_t records);

  // Around each record's append, with the fingerprint of what is stored.
  void Before(CQXF_Storage& storage, const Fingerprint& record);
  void After(CQXF_Storage& storage);
  // Once the last record is written, before the storage is closed.
  void Finish(CQXF_Storage& storage);

  // The record for the next build: whole only when every record announced
  // went through Before and After while the storage's plan held.
  bool Complete() const;
  const PackageDigestRecord& Made() const { return m_made; }
  // Whether Made holds what the previous record held.
  bool SameAsPrevious() const;
  // Records that were not digested.
  uint32_t Resumed() const { return m_resumed; }

private:
  PackageDigestRecord m_previous;
  PackageDigestRecord m_made;
  bool m_matching = false;  // every record so far had the fingerprint recorded
  bool m_skipping = false;  // the record being appended is not digested
  bool m_broken = false;    // the storage's plan went away
  Fingerprint m_pending;
  uint32_t m_resumed = 0;
};

}  // namespace qxpack
