#include "tools/qxpack/lib/block_cache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"

namespace qxpack {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Md5(const Bytes& bytes) {
  Bytes digest(CQXF_MD5Block::kDigestSize);
  CQXF_MD5Block md5;
  md5.Update(bytes.data(), static_cast<uint32_t>(bytes.size()));
  md5.Final(digest.data());
  return digest;
}

void Write(const std::filesystem::path& file, const std::string& text) {
  std::string error;
  ASSERT_TRUE(WriteWholeFile(file, text.data(), text.size(), error)) << error;
}

Bytes Read(const std::filesystem::path& file) {
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(ReadWholeFile(file, bytes, error)) << error;
  return bytes;
}

// Every part of a key counts, and so does where one part ends.
TEST(CacheKey, EachPartAndItsBoundsChangeTheKey) {
  const CacheKey ab = CacheKeyMaker("k").Add("ab", 2).Finish();
  EXPECT_EQ(ab, CacheKeyMaker("k").Add("ab", 2).Finish());
  // Both makers are fed the same bytes in the same order, "ab" against "a" and "b". The keys can
  // differ only if the bounds of each part go into the key as well.
  EXPECT_FALSE(ab == CacheKeyMaker("k").Add("a", 1).Add("b", 1).Finish());
  EXPECT_FALSE(ab == CacheKeyMaker("j").Add("ab", 2).Finish());
  EXPECT_FALSE(CacheKeyMaker("k").Add(1).Finish() == CacheKeyMaker("k").Add(2).Finish());
}

TEST(BlockCache, AnEntryComesBackWholeAndADamagedOneIsNotUsed) {
  test::TempDir dir;
  const BlockCache cache(dir.Path());
  const CacheKey key = CacheKeyMaker("test").Add("one", 3).Finish();
  const CacheKey other = CacheKeyMaker("test").Add("two", 3).Finish();
  const Bytes meta = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes block(5000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  SharedBytes foundMeta, foundBlock;
  EXPECT_FALSE(cache.Find(key, foundMeta, foundBlock));
  cache.Keep(key, meta, block);
  cache.Keep(other, {}, Bytes{9});
  ASSERT_TRUE(cache.Find(key, foundMeta, foundBlock));
  EXPECT_EQ(foundMeta, meta);
  EXPECT_EQ(foundBlock, block);

  const Bytes good = Read(cache.EntryFile(key));
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"a flipped bit in the block", [](Bytes& b) { b[b.size() - 100] ^= 0x10; }},
      {"a flipped bit in the meta", [](Bytes& b) { b[40] ^= 0x01; }},
      {"a flipped bit in a size", [](Bytes& b) { b[27] ^= 0x01; }},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 3); }},
      {"cut inside the header", [](Bytes& b) { b.resize(20); }},
      {"empty", [](Bytes& b) { b.clear(); }},
      {"another magic", [](Bytes& b) { b[0] = 'X'; }},
      {"a byte too many", [](Bytes& b) { b.push_back(0); }},
      {"another key's entry", [&](Bytes& b) { b = Read(cache.EntryFile(other)); }},
  };
  for (const auto& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(cache.EntryFile(key), bytes.data(), bytes.size(), error));
    EXPECT_FALSE(cache.Find(key, foundMeta, foundBlock)) << c.what;
  }
  // Keeping it again repairs it.
  cache.Keep(key, meta, block);
  EXPECT_TRUE(cache.Find(key, foundMeta, foundBlock));
  EXPECT_EQ(Read(cache.EntryFile(key)), good);
}

// What a build of one manifest does with the cache: asks for the entries it
// needs, keeps those it lacked, and saves what it learnt.
class BundleTest : public ::testing::Test {
protected:
  struct Entry {
    CacheKey key;
    Bytes meta;
    Bytes block;
  };
  static Entry Make(const char* name, size_t size) {
    Entry entry{CacheKeyMaker("bundle test").Add(name, std::strlen(name)).Finish(), Bytes(size % 7), Bytes(size)};
    for (size_t i = 0; i < size; ++i) entry.block[i] = static_cast<uint8_t>(i * 13 + name[0]);
    return entry;
  }
  // One build of `manifest` that uses `entries`; returns how many came from the bundle.
  size_t Build(const std::vector<const Entry*>& entries, const std::filesystem::path& manifest) const {
    const BlockCache cache(dir.Path() / "cache");
    cache.UseFileDigestsOf(manifest);
    for (const Entry* entry : entries) {
      SharedBytes meta, block;
      if (cache.Find(entry->key, meta, block)) {
        EXPECT_EQ(meta, entry->meta);
        EXPECT_EQ(block, entry->block);
      } else {
        cache.Keep(entry->key, entry->meta, entry->block);
      }
    }
    cache.SaveFileDigests();
    return cache.FoundInBundle();
  }
  size_t Build(const std::vector<const Entry*>& entries) const { return Build(entries, manifest); }
  std::filesystem::path Bundle() const {
    const BlockCache cache(dir.Path() / "cache");
    cache.UseFileDigestsOf(manifest);
    return cache.BundleFile();
  }
  static ino_t Inode(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return info.st_ino;
  }

  test::TempDir dir;
  std::filesystem::path manifest = dir.Path() / "manifest.toml";
  const Entry a = Make("a", 5000), b = Make("b", 300), c = Make("c", 70000);
};

TEST_F(BundleTest, ItHoldsWhatTheLastBuildUsedAndIsRewrittenOnlyWhenItLacksOne) {
  EXPECT_EQ(Build({&a, &b}), 0u);
  const std::filesystem::path bundle = Bundle();
  ASSERT_TRUE(std::filesystem::is_regular_file(bundle));
  const ino_t first = Inode(bundle);
  EXPECT_EQ(Build({&a, &b}), 2u);
  EXPECT_EQ(Inode(bundle), first);
  // An entry asked for twice (two looks of one picture at one place), one
  // the bundle lacks, and one no longer used.
  EXPECT_EQ(Build({&a, &a, &c}), 1u);
  EXPECT_NE(Inode(bundle), first);
  const ino_t second = Inode(bundle);
  EXPECT_EQ(Build({&a, &a, &c}), 3u);
  EXPECT_EQ(Inode(bundle), second);
  // The entry files stay the store: one the bundle no longer holds is still found.
  EXPECT_EQ(Build({&b}), 0u);
  EXPECT_EQ(Build({&b}), 1u);
  // Asked for more often than the bundle holds it, after what it gave is gone.
  EXPECT_EQ(Build({&b, &b}), 1u);
  EXPECT_EQ(Build({&b, &b}), 2u);
}

// A bundle spoilt in any way is noticed: what it cannot give comes from the
// entry files, and the next save writes it whole again.
TEST_F(BundleTest, ADamagedBundleIsNotUsedAndIsRepaired) {
  const std::filesystem::path other = dir.Path() / "other.toml";
  const Entry d = Make("d", 9000);
  const std::vector<const Entry*> used = {&a, &b, &c};
  EXPECT_EQ(Build({&d}, other), 0u);
  EXPECT_EQ(Build(used), 0u);
  const std::filesystem::path bundle = Bundle();
  const Bytes good = Read(bundle);
  const BlockCache otherCache(dir.Path() / "cache");
  otherCache.UseFileDigestsOf(other);
  const Bytes otherBundle = Read(otherCache.BundleFile());
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
    size_t found;  // entries the damaged bundle still gives
  } cases[] = {
      {"a flipped bit in the last entry's block", [](Bytes& b) { b[b.size() - 10] ^= 0x08; }, 2},
      {"a flipped bit in the first entry's header", [](Bytes& b) { b[12 + 3 * 8 + 10] ^= 0x01; }, 2},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 3); }, 0},
      {"cut inside the sizes", [](Bytes& b) { b.resize(20); }, 0},
      {"cut inside the header", [](Bytes& b) { b.resize(10); }, 0},
      {"empty", [](Bytes& b) { b.clear(); }, 0},
      {"another magic", [](Bytes& b) { b[0] = 'X'; }, 0},
      {"a byte too many", [](Bytes& b) { b.push_back(0); }, 0},
      {"one entry more than it holds", [](Bytes& b) { b[11] += 1; }, 0},
      {"a size that is not its entry's", [](Bytes& b) { b[12 + 7] ^= 0x01; }, 0},
      {"an entry's size that is not its header's", [](Bytes& b) {
         // One byte moved from the first entry's block to its meta: the sizes still add up.
         b[12 + 3] += 1;
         b[12 + 7] -= 1;
       }, 2},
      {"another manifest's bundle", [&](Bytes& b) { b = otherBundle; }, 0},
  };
  for (const auto& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(bundle, bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(Build(used), c.found) << c.what;
    EXPECT_EQ(Read(bundle), good) << c.what;
    EXPECT_EQ(Build(used), used.size()) << c.what;
  }
  // A bundle's entry spoilt with its file as well is not found at all: it is made afresh.
  Bytes bytes = good;
  bytes[bytes.size() - 10] ^= 0x08;
  std::string error;
  ASSERT_TRUE(WriteWholeFile(bundle, bytes.data(), bytes.size(), error)) << error;
  const BlockCache cache(dir.Path() / "cache");
  cache.UseFileDigestsOf(manifest);
  size_t lost = 0;
  for (const Entry* entry : used) {
    Bytes file = Read(cache.EntryFile(entry->key));
    file[file.size() - 10] ^= 0x08;
    ASSERT_TRUE(WriteWholeFile(cache.EntryFile(entry->key), file.data(), file.size(), error)) << error;
    SharedBytes meta, block;
    if (!cache.Find(entry->key, meta, block)) ++lost;
    else EXPECT_EQ(block, entry->block);
  }
  EXPECT_EQ(lost, 1u);
}

// What a bundle gave lies in its mapped file: it stays as it was found after
// the cache is gone and another build has renamed a new bundle over it or
// the file has been removed, and the bundle that replaced it is read anew.
TEST_F(BundleTest, WhatTheBundleGaveStaysWholeWhenTheBundleIsReplaced) {
  ASSERT_EQ(Build({&a, &c}), 0u);
  SharedBytes meta, block;
  {
    const BlockCache cache(dir.Path() / "cache");
    cache.UseFileDigestsOf(manifest);
    ASSERT_TRUE(cache.Find(c.key, meta, block));
    EXPECT_EQ(cache.FoundInBundle(), 1u);
  }
  const ino_t mapped = Inode(Bundle());
  EXPECT_EQ(Build({&b, &c}), 1u);
  ASSERT_NE(Inode(Bundle()), mapped);
  EXPECT_EQ(block, c.block);
  EXPECT_EQ(meta, c.meta);
  EXPECT_EQ(Build({&b, &c}), 2u);
  std::filesystem::remove(Bundle());
  EXPECT_EQ(block, c.block);
  EXPECT_EQ(Build({&b, &c}), 0u);
  EXPECT_EQ(Build({&b, &c}), 2u);
}

// Builds of one manifest at once, each with entries of its own and one in
// common, rewrite the bundle in turn: every build reads a whole one, its own
// or the other's, and so always finds the common entry in it.
TEST_F(BundleTest, BuildsAtOnceAlwaysReadAWholeBundle) {
  const Entry big = Make("big", 400000), d = Make("d", 300000);
  ASSERT_EQ(Build({&a, &big}), 0u);
  std::atomic<bool> failed{false};
  const auto builds = [&](std::vector<const Entry*> entries) {
    for (int i = 0; i < 40 && !failed; ++i) {
      if (Build(entries) == 0) failed = true;
    }
  };
  std::thread first(builds, std::vector<const Entry*>{&a, &big});
  std::thread second(builds, std::vector<const Entry*>{&a, &d});
  first.join();
  second.join();
  EXPECT_FALSE(failed);
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path() / "cache")) {
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

class FileDigestTest : public ::testing::Test {
protected:
  // A record is trusted at once, so that a test need not wait for the margin.
  BlockCache Cache() const {
    BlockCache cache(dir.Path() / "cache", std::chrono::nanoseconds(0));
    cache.UseFileDigestsOf(manifest);
    return cache;
  }
  // Besides returning the digest, it checks the reported size against the file system. A null
  // bytes pointer means that the caller does not ask for the contents.
  Bytes Digest(const BlockCache& cache, Bytes* bytes = nullptr) {
    Bytes digest(16);
    uint64_t size = 0;
    std::string error;
    EXPECT_TRUE(cache.FileDigest(file, digest.data(), size, bytes, error)) << error;
    EXPECT_EQ(size, std::filesystem::file_size(file));
    return digest;
  }
  void SetUp() override {
    manifest = dir.Path() / "manifest.toml";
    file = dir.Path() / "picture.png";
    Write(file, "the first picture");
  }

  test::TempDir dir;
  std::filesystem::path manifest;
  std::filesystem::path file;
};

TEST_F(FileDigestTest, AnUnchangedFileIsNotReadAgain) {
  {
    const BlockCache first = Cache();
    Bytes bytes;
    EXPECT_EQ(Digest(first, &bytes), Md5(Read(file)));
    EXPECT_EQ(bytes, Read(file));
    // The counter tells how many digests came from the record. A file that had to be read does not
    // raise it, so zero here means that the file was read.
    EXPECT_EQ(first.DigestsTaken(), 0u);
    // The second cache shares nothing with this one but the disk, so what was learned here must be
    // saved before it is made.
    first.SaveFileDigests();
  }
  const BlockCache second = Cache();
  EXPECT_EQ(Digest(second), Md5(Read(file)));
  EXPECT_EQ(second.DigestsTaken(), 1u);
  // Bytes are handed over only when the file had to be read.
  Bytes bytes = {1};
  // The vector goes in with one byte in it, so an empty one afterwards shows that it was cleared
  // and not merely left alone.
  EXPECT_EQ(Digest(second, &bytes), Md5(Read(file)));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(second.DigestsTaken(), 2u);
  // Whoever must have them gets them read, with the digest of what was read.
  Bytes digest(16);
  std::string error;
  ASSERT_TRUE(second.ReadFile(file, bytes, digest.data(), error)) << error;
  EXPECT_EQ(bytes, Read(file));
  EXPECT_EQ(digest, Md5(bytes));
  // ReadFile always takes the digest from the bytes it has read, so the count stays at 2.
  EXPECT_EQ(second.DigestsTaken(), 2u);
}

// The same size and modification time as before, as a copy with -p or an
// unpacked archive leaves them: the change time still tells.
TEST_F(FileDigestTest, AFileRewrittenWithItsOldTimesIsReadAgain) {
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  {
    const BlockCache first = Cache();
    Digest(first);
    first.SaveFileDigests();
  }
  // Past the file system clock's tick, so that the change time moves.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Both texts are 17 characters long, so the size gives no hint that the contents differ.
  Write(file, "the other picture");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  // Puts the old access and modification times back. The change time cannot be set this way; the
  // call itself moves it to the present.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  // These two make sure that the disguise worked. If size or modification time differed, the test
  // would pass without the change time being looked at.
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  const BlockCache second = Cache();
  EXPECT_EQ(Digest(second), Md5(Read(file)));
  EXPECT_EQ(second.DigestsTaken(), 0u);
}

TEST_F(FileDigestTest, AFreshFileOrADamagedRecordIsReadAgain) {
  {
    // With the usual margin, a file written a moment ago is not trusted.
    BlockCache first(dir.Path() / "cache");
    first.UseFileDigestsOf(manifest);
    Digest(first);
    first.SaveFileDigests();
    BlockCache second(dir.Path() / "cache");
    second.UseFileDigestsOf(manifest);
    EXPECT_EQ(Digest(second), Md5(Read(file)));
    // Zero means that the saved record was not used, although the file had not changed since.
    EXPECT_EQ(second.DigestsTaken(), 0u);
  }
  {
    const BlockCache first = Cache();
    Digest(first);
    first.SaveFileDigests();
  }
  const std::filesystem::path record = Cache().FileDigestsFile();
  Bytes bytes = Read(record);
  // Makes sure that the record holds an entry, so that the offset counted back from the end below
  // lies inside the data.
  ASSERT_GT(bytes.size(), 40u);
  bytes[bytes.size() - 20] ^= 0x01;  // inside the recorded digest
  std::string error;
  ASSERT_TRUE(WriteWholeFile(record, bytes.data(), bytes.size(), error));
  const BlockCache damaged = Cache();
  EXPECT_EQ(Digest(damaged), Md5(Read(file)));
  EXPECT_EQ(damaged.DigestsTaken(), 0u);
}

TEST_F(FileDigestTest, AMissingFileOrAFolderIsAnError) {
  const BlockCache cache = Cache();
  uint8_t digest[16];
  uint64_t size = 0;
  std::string error;
  EXPECT_FALSE(cache.FileDigest(dir.Path() / "missing.png", digest, size, nullptr, error));
  EXPECT_NE(error.find("cannot open the file"), std::string::npos) << error;
  // Opening a folder can succeed on some systems, so it has a message of its own, apart from that
  // of a file that cannot be opened.
  EXPECT_FALSE(cache.FileDigest(dir.Path(), digest, size, nullptr, error));
  EXPECT_EQ(error, "is a folder, not a file");
}

}  // namespace
}  // namespace qxpack
