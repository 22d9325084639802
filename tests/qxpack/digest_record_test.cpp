/*
 * Checks that a digest resumed from the record of an earlier build gives the same container, byte
 * for byte, as digesting everything anew. The tests climb in three steps: the fingerprints that
 * decide whether a record is the same, the resumed digest driven by hand over a storage, and whole
 * packages built with a cache. At each step the reference is made without the shortcut. The last
 * test damages the stored record file and expects a build that ignores it and writes it again.
 */
#include "tools/qxpack/lib/digest_record.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

#include "platform/platform.h"
#include "storage/format.h"
#include "storage/storage.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/host_system.h"
#include "tools/qxpack/lib/package_file.h"

namespace qxpack {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the bytes in a single piece, which makes it the reference for the pieces tried below.
Fingerprint Of(const Bytes& bytes) {
  Fingerprinter f;
  f.Add(bytes.data(), bytes.size());
  return f.Finish();
}

// Any one bit flipped, anywhere, and any change of length (zeros added, a
// byte dropped) give another fingerprint; pieces of any size give the
// fingerprint of the whole.
TEST(Fingerprinter, EveryBitAndTheLengthCount) {
  // A fixed seed gives the same 200 bytes in every run, so a failure can be repeated.
  std::mt19937 rng(3);
  Bytes bytes(200);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  const Fingerprint whole = Of(bytes);
  for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
    Bytes flipped = bytes;
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    ASSERT_NE(Of(flipped), whole) << "bit " << bit;
  }
  // The lengths lie on both sides of 32 and at the two ends. A hash that filled up its last piece
  // with zeros would not notice one zero more, so the length itself has to count.
  for (size_t length : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{33}, size_t{199}}) {
    Bytes shorter(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
    Bytes zeros = shorter;
    zeros.push_back(0);
    EXPECT_NE(Of(shorter), Of(zeros)) << length;
  }
  for (size_t piece : {size_t{1}, size_t{7}, size_t{32}, size_t{45}}) {
    Fingerprinter f;
    // The minimum keeps the last piece inside the buffer: in pieces of 45 the 200 bytes are four
    // full ones and a rest of 20, in pieces of 32 six and a rest of 8.
    for (size_t at = 0; at < bytes.size(); at += piece) f.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(f.Finish(), whole) << piece;
  }
  // Kind, path and value are told apart however the bytes fall between them.
  const uint8_t ab[] = {'a', 'b'};
  // Path and value joined are "Tab" on both sides, so a fingerprint over the bare sequence would
  // be equal. The next line keeps path and value and changes the kind alone.
  EXPECT_NE(RecordFingerprint(ValueKind::kString, "Ta", ab + 1, 1), RecordFingerprint(ValueKind::kString, "T", ab, 2));
  EXPECT_NE(RecordFingerprint(ValueKind::kString, "T", ab, 2), RecordFingerprint(ValueKind::kBlock, "T", ab, 2));
}

// A record of plain values written through a storage, the digest resumed
// from `previous` when given.
struct Record {
  // For a folder the value is not written, though it still goes into the fingerprint. A string is
  // passed on as a C string and so must hold no zero byte; a block is passed with its length.
  ValueKind kind;
  std::string path;
  std::string value;
};

// Gives the bytes of the finished file. With no digest object the storage does its usual work,
// which is the reference; with one, the calls must keep their order: Before, the write and After
// for each record, then Finish while the storage is still open.
Bytes WriteRecords(const std::filesystem::path& file, const std::vector<Record>& records, ResumedDigest* resumed) {
  CQXF_Storage storage;
  EXPECT_TRUE(storage.OpenFile(file.c_str(), CQXF_Storage::kCreate));
  EXPECT_TRUE(storage.PlanAppends(static_cast<uint32_t>(records.size())));
  for (const Record& r : records) {
    const auto* data = reinterpret_cast<const uint8_t*>(r.value.data());
    // The fingerprint is handed over before the record is written, so that the digest can tell in
    // advance whether this record is still the same as the previous build's.
    if (resumed) resumed->Before(storage, RecordFingerprint(r.kind, r.path, data, r.value.size()));
    bool ok = false;
    switch (r.kind) {
      case ValueKind::kFolder: ok = storage.CreateFolder(r.path.c_str()); break;
      case ValueKind::kString: ok = storage.SetString(r.path.c_str(), r.value.c_str()); break;
      default: ok = storage.SetBlock(r.path.c_str(), data, static_cast<uint32_t>(r.value.size())); break;
    }
    EXPECT_TRUE(ok) << r.path;
    if (resumed) resumed->After(storage);
  }
  if (resumed) resumed->Finish(storage);
  EXPECT_TRUE(storage.Close());
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(ReadWholeFile(file, bytes, error));
  return bytes;
}

// The digest goes on from the last record that is the same, and the
// container is the one written without a record: for every change, and
// across blocks of every length, so that records end at every place of
// MD5's 64-byte blocks.
class ResumedDigestTest : public ::testing::Test {
protected:
  void SetUp() override { qxp::SetSystem(&m_system); }
  void TearDown() override { qxp::SetSystem(nullptr); }

  test::TempDir dir;

private:
  HostSystem m_system;
};

TEST_F(ResumedDigestTest, GoesOnFromTheLastRecordThatIsTheSame) {
  // The folder takes index 0, so block number i stands at index i + 1; the expected counts below
  // rest on that.
  std::vector<Record> base = {{ValueKind::kFolder, "A", ""}};
  for (int i = 0; i < 70; ++i) {
    // Lengths run 0, 37, 74, 111, 148, 35 and so on. As 37 and 150 have no common factor, the 70
    // blocks have 70 different lengths below 150.
    base.push_back({ValueKind::kBlock, "A>b" + std::to_string(i), std::string(static_cast<size_t>(i * 37 % 150), 'x')});
  }
  base.push_back({ValueKind::kString, "A>text", "words"});
  base.push_back({ValueKind::kBlock, "A>last", std::string(5000, 'z')});
  const size_t n = base.size();
  const auto changed = [&](size_t index, const std::string& value) {
    std::vector<Record> records = base;
    records[index].value = value;
    return records;
  };
  std::vector<Record> added = base;
  added.push_back({ValueKind::kString, "A>more", "more"});
  std::vector<Record> renamed = base;
  renamed[5].path = "A>renamed";
  // `resumed` is how many records at the start may be taken over. There are 73: index 71 is the
  // text and 72 the last block. Renaming index 5 leaves 0 to 4, so 5 count. With one record added
  // none do, although the first 73 are equal.
  const struct {
    const char* what;
    std::vector<Record> records;
    uint32_t resumed;
  } cases[] = {
      {"nothing changed", base, static_cast<uint32_t>(n)},
      {"one text", changed(n - 2, "other words"), static_cast<uint32_t>(n - 2)},
      {"the first block", changed(1, "y"), 1},
      {"the last block", changed(n - 1, std::string(5001, 'z')), static_cast<uint32_t>(n - 1)},
      {"a path", renamed, 5},
      {"the number of records", added, 0},
  };
  PackageDigestRecord previous;
  {
    // An empty record means there is nothing to go on from, so this run digests everything and
    // makes the record the cases start with. `previous` is declared outside because it outlives
    // this digest.
    ResumedDigest first(PackageDigestRecord(), static_cast<uint32_t>(n));
    WriteRecords(dir.Path() / "first", base, &first);
    ASSERT_TRUE(first.Complete());
    EXPECT_EQ(first.Resumed(), 0u);
    previous = first.Made();
  }
  for (const auto& c : cases) {
    const Bytes plain = WriteRecords(dir.Path() / "plain", c.records, nullptr);
    ResumedDigest resumed(previous, static_cast<uint32_t>(c.records.size()));
    EXPECT_EQ(WriteRecords(dir.Path() / "resumed", c.records, &resumed), plain) << c.what;
    EXPECT_EQ(resumed.Resumed(), c.resumed) << c.what;
    // True for the unchanged case alone: its count is the full 73, where the others reach 72 at
    // most.
    EXPECT_EQ(resumed.SameAsPrevious(), c.resumed == n) << c.what;
    // The record made is the one a build without a previous record makes.
    ResumedDigest fresh(PackageDigestRecord(), static_cast<uint32_t>(c.records.size()));
    WriteRecords(dir.Path() / "fresh", c.records, &fresh);
    ASSERT_EQ(resumed.Made().entries.size(), fresh.Made().entries.size()) << c.what;
    for (size_t i = 0; i < fresh.Made().entries.size(); ++i) {
      const auto& a = resumed.Made().entries[i];
      const auto& b = fresh.Made().entries[i];
      ASSERT_EQ(a.record, b.record) << c.what << " " << i;
      // The saved states must agree to the byte, not just the container, because a later build
      // goes on from them and would carry a difference further.
      ASSERT_EQ(std::memcmp(&a.digest, &b.digest, sizeof a.digest), 0) << c.what << " " << i;
    }
  }
}

// The package of a manifest, built with a cache (so with digest records)
// after a build of another content, is the package built without one.
class DigestRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    qxp::SetSystem(&m_system);
    std::string error;
    ASSERT_TRUE(test::FixtureContent(content, error)) << error;
    cached.cache = BlockCache(dir.Path() / "cache");
    // The cache is set up completely before it is asked for its record file. Were the path empty
    // there would be no file to inspect or damage, so the test stops.
    cached.cache.UseFileDigestsOf(test::DataDir() / "manifest.toml");
    recordFile = PackageDigestRecord::FileFor(cached.cache);
    ASSERT_FALSE(recordFile.empty());
  }
  void TearDown() override { qxp::SetSystem(nullptr); }

  // The content again, with `change` given each value to add (changed) or
  // not (false: added as it is). Folders come again with their children.
  PackageContent Rebuild(const std::function<bool(const PackageValue&, PackageContent&)>& change) const {
    PackageContent out;
    for (const PackageValue& v : content.Values()) {
      // `change` sees folders too. When it returns true the value counts as dealt with, so
      // returning true without adding anything would drop it.
      if (change(v, out) || v.kind == ValueKind::kFolder) continue;
      // After folders and strings, what is not a block is a number. A block that names a source
      // file is added by that file and its size, another by its bytes and its packed flag.
      if (v.kind == ValueKind::kString) out.AddString(v.path, v.text);
      else if (v.kind != ValueKind::kBlock) out.AddNumber(v.path, v.kind, v.number);
      else if (!v.source.empty()) out.AddFileBlock(v.path, v.source, v.sourceSize);
      else out.AddBlock(v.path, v.bytes, v.packed);
    }
    return out;
  }
  // Both ways of writing give their result as bytes, so the tests can compare a package made in
  // memory with one written to a file.
  Bytes Build(const PackageContent& what, const PackOptions& options, bool inMemory) {
    std::string error;
    Bytes bytes;
    if (inMemory) {
      EXPECT_TRUE(WritePackageBytes(what, options, bytes, error)) << error;
      return bytes;
    }
    const std::filesystem::path file = dir.Path() / "package.qxs";
    EXPECT_TRUE(WritePackageFile(what, file, options, error)) << error;
    EXPECT_TRUE(ReadWholeFile(file, bytes, error)) << error;
    return bytes;
  }
  Bytes RecordBytes() const {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(recordFile, bytes, error)) << error;
    return bytes;
  }

  PackageContent content;
  PackOptions cached;
  std::filesystem::path recordFile;
  test::TempDir dir;

private:
  HostSystem m_system;
};

TEST_F(DigestRecordTest, AResumedDigestIsTheFullDigest) {
  // The flags limit each change to the first value of its kind; the lambdas clear them through the
  // reference.
  bool firstText = true, firstBlock = true;
  const PackageContent oneText = Rebuild([&](const PackageValue& v, PackageContent& out) {
    if (v.kind != ValueKind::kString || !firstText) return false;
    firstText = false;
    out.AddString(v.path, v.text + " (changed)");
    return true;
  });
  const PackageContent firstBlockChanged = Rebuild([&](const PackageValue& v, PackageContent& out) {
    if (v.kind != ValueKind::kBlock || !firstBlock) return false;
    firstBlock = false;
    Bytes bytes = v.bytes;
    bytes.push_back(1);
    out.AddBlock(v.path, bytes, v.packed);
    return true;
  });
  PackageContent moreRecords = Rebuild([](const PackageValue&, PackageContent&) { return false; });
  moreRecords.AddNumber("Extra>n", ValueKind::kDWord, 3);
  // If a flag were still set, nothing would have been changed and its case would pass without
  // testing anything.
  ASSERT_FALSE(firstText || firstBlock);
  const struct {
    const char* what;
    const PackageContent& next;
  } cases[] = {
      {"nothing changed", content},
      {"one text", oneText},
      {"the first block", firstBlockChanged},
      {"the number of records", moreRecords},
  };
  PackOptions plain;
  for (bool inMemory : {false, true}) {
    for (const auto& c : cases) {
      const Bytes expected = Build(c.next, plain, inMemory);
      // This build must come before the next one: it leaves the record of the original content,
      // and the changed content is then built against a record that fits it only in part.
      ASSERT_EQ(Build(content, cached, inMemory), Build(content, plain, inMemory)) << c.what;
      EXPECT_EQ(Build(c.next, cached, inMemory), expected) << c.what << " in memory " << inMemory;
      // And back: the record the changed build left is the one used now.
      EXPECT_EQ(Build(content, cached, inMemory), Build(content, plain, inMemory)) << c.what;
    }
  }
  const Bytes file = Build(content, cached, false);
  EXPECT_EQ(Build(content, cached, true), file);
  CQXF_Storage check;
  // Equal bytes could still be equally wrong, so the storage checks the digest by its own
  // reckoning.
  EXPECT_TRUE(check.VerifyDigest(file.data(), static_cast<uint32_t>(file.size())));
}

// A record spoilt in any way is not loaded: the build digests everything
// and replaces it with a whole one.
TEST_F(DigestRecordTest, ADamagedRecordIsIgnoredAndReplaced) {
  PackOptions plain;
  const Bytes expected = Build(content, plain, true);
  ASSERT_EQ(Build(content, cached, true), expected);
  const Bytes good = RecordBytes();
  PackageDigestRecord loaded;
  ASSERT_TRUE(loaded.Load(recordFile));
  // One entry for each value of the content, folders included.
  EXPECT_EQ(loaded.records, content.Values().size());
  // Changes the record's fields and makes its check hold again.
  const auto resealed = [](const std::function<void(Bytes&)>& change) {
    // `change` is captured by value, since the function passed in is a temporary that is gone when
    // the damage is done.
    return [change](Bytes& b) {
      change(b);
      // Measured after the change, because one case adds a byte. The check covers everything
      // before the last four bytes, so resealed damage gets past it and has to be caught by the
      // test of the field itself.
      const size_t end = b.size() - 4;
      qxfmt::PutU32(&b[end], static_cast<uint32_t>(crc32(0L, b.data(), static_cast<uInt>(end))));
    };
  };
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"a flipped bit", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 3); }},
      {"cut to its head", [](Bytes& b) { b.resize(30); }},
      {"empty", [](Bytes& b) { b.clear(); }},
      {"another magic", [](Bytes& b) { b[3] = 'X'; }},
      {"another qxpack's", resealed([](Bytes& b) { b[10] ^= 1; })},
      {"more records than it holds", resealed([](Bytes& b) { qxfmt::PutU32(&b[24], qxfmt::GetU32(&b[24]) + 1); })},
      {"a count of bytes that does not grow", resealed([](Bytes& b) { std::fill(b.begin() + 28 + 32, b.begin() + 28 + 40, 0); })},
      {"bytes after the last entry", resealed([](Bytes& b) { b.insert(b.end() - 4, 7); })},
  };
  for (const auto& c : cases) {
    Bytes damaged = good;
    c.damage(damaged);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(recordFile, damaged.data(), damaged.size(), error));
    EXPECT_FALSE(loaded.Load(recordFile)) << c.what;
    // On the first round `loaded` still holds the entries of the good record, so a failed load has
    // to empty it and not just return false.
    EXPECT_TRUE(loaded.entries.empty()) << c.what;
    EXPECT_EQ(Build(content, cached, true), expected) << c.what;
    // The new record equals the first to the byte, so it depends on the content and not on what
    // was found on disk.
    EXPECT_EQ(RecordBytes(), good) << c.what;
  }
  // A missing record is made; one of an unchanged build is left alone.
  std::filesystem::remove(recordFile);
  EXPECT_EQ(Build(content, cached, false), expected);
  EXPECT_EQ(RecordBytes(), good);
  const auto written = std::filesystem::last_write_time(recordFile);
  // Setting the time back an hour makes a rewrite visible even if the clock of the file system is
  // too coarse to tell two quick writes apart.
  std::filesystem::last_write_time(recordFile, written - std::chrono::hours(1));
  EXPECT_EQ(Build(content, cached, false), expected);
  EXPECT_EQ(std::filesystem::last_write_time(recordFile), written - std::chrono::hours(1));
}

}  // namespace
}  // namespace qxpack
