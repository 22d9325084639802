// libFuzzer target for the package digest record qxpack reads back from its
// cache folder. The bytes are taken as a record written by this qxpack: its
// writer field (bytes 8 to 24) and its closing CRC-32 are made right, so that
// the entries themselves are what is tried. A record that loads is saved
// and loaded again, and must come back the same; then it is resumed from
// over a few records written through the storage. When it matched none of
// them, the digest must verify; one made to match a record with a state of
// its own making gives a wrong digest, as a forged cache entry gives a
// wrong block: the cache folder is trusted against damage, not forgery.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "storage/format.h"
#include "storage/storage.h"
#include "tools/qxpack/lib/crc32.h"
#include "tools/qxpack/lib/digest_record.h"
#include "tools/qxpack/lib/host_file.h"

namespace {

FuzzFiles& Files() {
  static FuzzFiles files;
  return files;
}

// The writer field of this qxpack's records, from one it saves.
const std::vector<uint8_t>& Writer() {
  static const std::vector<uint8_t> writer = [] {
    qxpack::PackageDigestRecord empty;
    const std::string bytes = empty.Save(Files().Path()) ? Files().Get() : std::string();
    if (bytes.size() < 24) std::abort();
    return std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 24);
  }();
  return writer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t>& writer = Writer();
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 24) std::memcpy(&bytes[8], writer.data(), writer.size());
  bytes.resize(bytes.size() + 4);
  qxfmt::PutU32(&bytes[bytes.size() - 4], qxpack::Crc32(0, bytes.data(), bytes.size() - 4));
  const std::filesystem::path file = Files().Path();
  if (!Files().Put(bytes.data(), bytes.size())) return 0;
  qxpack::PackageDigestRecord record;
  if (!record.Load(file)) return 0;
  if (record.entries.size() != record.records) std::abort();
  qxpack::PackageDigestRecord again;
  if (!record.Save(file) || !again.Load(file) || again.entries.size() != record.entries.size()) std::abort();
  for (size_t i = 0; i < record.entries.size(); ++i) {
    if (std::memcmp(&record.entries[i], &again.entries[i], sizeof record.entries[i]) != 0) std::abort();
  }

  // A few records of the record's count, at most: a resume from a record
  // that matches none of them digests everything.
  const uint32_t records = record.records == 0 ? 1 : (record.records < 8 ? record.records : 8);
  qxpack::ResumedDigest resumed(record, records);
  CQXF_Storage storage;
  const std::filesystem::path package = Files().Path() + ".qxs";
  if (!storage.OpenFile(package.c_str(), CQXF_Storage::kCreate) || !storage.PlanAppends(records)) std::abort();
  for (uint32_t i = 0; i < records; ++i) {
    const std::string path = "v" + std::to_string(i);
    const uint8_t value[4] = {static_cast<uint8_t>(i), 1, 2, 3};
    resumed.Before(storage, qxpack::RecordFingerprint(qxpack::ValueKind::kBlock, path, value, sizeof value));
    if (!storage.SetBlock(path.c_str(), value, sizeof value)) std::abort();
    resumed.After(storage);
  }
  resumed.Finish(storage);
  if (!storage.Close()) std::abort();
  std::vector<uint8_t> written;
  std::string error;
  if (!qxpack::ReadWholeFile(package, written, error)) std::abort();
  std::filesystem::remove(package);
  CQXF_Storage check;
  if (resumed.Resumed() == 0 && !check.VerifyDigest(written.data(), static_cast<uint32_t>(written.size()))) {
    std::abort();
  }
  return 0;
}
