/*
 * Checks that packing blocks in pieces, on several threads or through a cache yields the same
 * bytes as the plain way. The deflater tests compare a streamed block with one made by a single
 * zlib call. The package tests first write a package without a cache, then hold each later build
 * against it: with more jobs, with a cold, warm or damaged cache. Tests of changed input build a
 * fresh plain package to compare with, or expect the build to fail. A thread counter fed by a
 * replaced pthread_create lets the skin tests also state how many threads a build started.
 */
#include "tools/qxpack/lib/block_packer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <zlib.h>

#include <atomic>
#include <random>

#include "platform/platform.h"
#include "storage/format.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/host_system.h"
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/package_file.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"

namespace qxpack {
namespace {

// Every thread this test program starts, counted where std::thread starts it (below).
std::atomic<int> threadsStarted{0};

}  // namespace
}  // namespace qxpack

// Defined in the test program itself, this takes the place of the library's function for callers
// that resolve the symbol dynamically, std::thread among them. It only counts and passes the call
// on, so threads behave as usual. The signature and exception specification have to agree with the
// declaration in pthread.h.
extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                              void* (*start)(void*), void* __restrict arg) __THROWNL {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  // RTLD_NEXT finds the definition after this one in search order; a plain lookup by name could
  // return this very function and recurse without end. The static keeps the lookup to the first
  // call, and its initialisation is safe when several threads arrive together.
  static const Create create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  // Counted before the call is passed on, so an attempt that fails counts too.
  ++qxpack::threadsStarted;
  return create(thread, attr, start, arg);
}

namespace qxpack {
namespace {

using Bytes = std::vector<uint8_t>;

// Text-like bytes with runs and noise, so that the deflate matches reach
// across the pieces the payload is fed in.
Bytes Payload(size_t n, unsigned seed) {
  // mt19937 gives the same sequence for a seed on every standard library, so size and seed fix the
  // payload.
  std::mt19937 rng(seed);
  Bytes out(n);
  // About one byte in five is random, taking a second draw; the others are letters in runs of
  // seven that repeat every 91 bytes. Places 0 to 6 give 'a', 7 to 13 give 'b', 84 to 90 give 'm',
  // and 91 starts at 'a' again.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(rng() % 5 == 0 ? rng() : 'a' + (i / 7) % 13);
  return out;
}

// Builds the reference block by hand: the header with magic, unpacked size and packed size,
// followed by the stream of one compress2 call at the best level. The deflater has to match it
// byte for byte, so a change to the level or the header there must be made here too.
Bytes Compress2Block(const Bytes& payload) {
  // The worst-case size goes in as the room available; compress2 overwrites it with the length it
  // really wrote.
  uLongf packed = compressBound(static_cast<uLong>(payload.size()));
  Bytes block(qxfmt::kBlockHeaderSize + packed);
  // data() of an empty vector may be null, so an empty payload is given the address of a real byte
  // with a length of zero.
  const Bytef nothing = 0;
  EXPECT_EQ(compress2(&block[qxfmt::kBlockHeaderSize], &packed, payload.empty() ? &nothing : payload.data(),
                      static_cast<uLong>(payload.size()), Z_BEST_COMPRESSION),
            Z_OK);
  // Drops the unused room, which would otherwise make the comparison of whole blocks fail.
  block.resize(qxfmt::kBlockHeaderSize + packed);
  std::copy(qxfmt::kBlockMagic, qxfmt::kBlockMagic + qxfmt::kBlockMagicSize, block.begin());
  qxfmt::PutU32(&block[qxfmt::kBlockUnpackedSizeOffset], static_cast<uint32_t>(payload.size()));
  qxfmt::PutU32(&block[qxfmt::kBlockPackedSizeOffset], static_cast<uint32_t>(packed));
  return block;
}

// Fed in pieces of any size, the stream is the one compress2 writes for the
// whole payload at once.
TEST(BlockDeflater, PiecesGiveTheStreamOfCompress2) {
  // The sizes cover the edges: no Add call at all for the empty payload, single bytes, odd pieces,
  // and the whole payload in one piece.
  const struct {
    size_t size;
    size_t piece;
  } cases[] = {{0, 1}, {1, 1}, {100, 7}, {70000, 1}, {300000, 4093}, {300000, 65536}, {2u << 20, 1u << 20}, {1u << 20, 1u << 20}};
  // One deflater for all of them, as a worker packs one block after another.
  BlockDeflater deflater;
  for (const auto& c : cases) {
    const Bytes payload = Payload(c.size, static_cast<unsigned>(c.size));
    // Clears what the previous payload left behind; without it the next stream and its total would
    // carry on from the last one.
    deflater.Reset();
    for (size_t at = 0; at < payload.size(); at += c.piece) {
      // The last piece is whatever remains: 300000 bytes in pieces of 65536 are four full ones and
      // one of 37856.
      ASSERT_TRUE(deflater.Add(payload.data() + at, std::min(c.piece, payload.size() - at)));
    }
    Bytes block;
    ASSERT_TRUE(deflater.Finish(payload.size(), block));
    EXPECT_EQ(block, Compress2Block(payload)) << c.size << " bytes in pieces of " << c.piece;
  }
}

// A stream that outgrows the window zlib is given at a time (a payload that
// does not pack, from a gigabyte on) is compress2's stream all the same,
// also when each piece added is larger than the window.
TEST(BlockDeflater, AStreamLargerThanTheWindowIsTheStreamOfCompress2) {
  // Random bytes do not compress, so the output is about as long as the input and outgrows each of
  // the windows below many times or, for the largest, several times.
  std::mt19937 rng(7);
  Bytes noise(300000);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(rng());
  // With pieces of 65536 bytes, the first two windows are smaller than a piece and the last is 7
  // bytes larger, so its edges drift against those of the pieces.
  for (const size_t window : {size_t{1}, size_t{4093}, size_t{65543}}) {
    BlockDeflater deflater(window);
    // The noise goes first and a payload that packs well second, on the same deflater, so Reset is
    // also tried after a stream that did not shrink.
    for (const Bytes& payload : {noise, Payload(300000, 3)}) {
      deflater.Reset();
      for (size_t at = 0; at < payload.size(); at += 65536) {
        ASSERT_TRUE(deflater.Add(payload.data() + at, std::min<size_t>(65536, payload.size() - at)));
      }
      Bytes block;
      ASSERT_TRUE(deflater.Finish(payload.size(), block));
      EXPECT_EQ(block, Compress2Block(payload)) << "a window of " << window << " bytes";
    }
  }
}

// The total passed to Finish has to equal the bytes added: here three were added and four are
// claimed, so no block may be accepted.
TEST(BlockDeflater, AWrongTotalIsRefused) {
  BlockDeflater deflater;
  const uint8_t three[3] = {1, 2, 3};
  ASSERT_TRUE(deflater.Add(three, 3));
  Bytes block;
  EXPECT_FALSE(deflater.Finish(4, block));
}

// Loads the fixture's manifest and skin into package content, which the tests then write with
// different options.
class PackerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before anything is loaded. The pointer refers to a member of the fixture, so TearDown
    // takes it back before that member is destroyed.
    qxp::SetSystem(&m_system);
    Problem problem;
    ASSERT_TRUE(manifest.Load(test::DataDir() / "manifest.toml", problem)) << problem.Format();
    ASSERT_TRUE(skin.Load(manifest.SkinFolder(), problem)) << problem.Format();
    ASSERT_TRUE(BuildPackageContent(manifest, skin, content, problem)) << problem.Format();
    // A few larger files beside the manifest's, so that many blocks are in
    // flight at once.
    for (int i = 0; i < 6; ++i) {
      // Sizes run from 150000 to 350000 bytes, and each file has its own seed, so no two hold the
      // same data.
      const Bytes bytes = Payload(150000 + 40000 * i, 100 + i);
      const std::filesystem::path file = dir.Path() / ("extra" + std::to_string(i));
      std::string error;
      ASSERT_TRUE(WriteWholeFile(file, bytes.data(), bytes.size(), error));
      // Only the path and size are registered here; the bytes are read when a package is written,
      // so the file must stay as it is until then.
      content.AddFileBlock("Extra>file_" + std::to_string(i), file, bytes.size());
    }
  }
  void TearDown() override { qxp::SetSystem(nullptr); }

  // Writes the content to a file and returns the file's bytes. It uses EXPECT because gtest's
  // ASSERT macros return without a value and do not compile in a function that returns one.
  Bytes Build(const PackOptions& options, const char* name) {
    const std::filesystem::path file = dir.Path() / name;
    std::string error;
    EXPECT_TRUE(WritePackageFile(content, file, options, error)) << error;
    Bytes bytes;
    EXPECT_TRUE(ReadWholeFile(file, bytes, error)) << error;
    return bytes;
  }
  // Takes every packed block as a writer would.
  void TakeAll(BlockPacker& packer) {
    SharedBytes block;
    std::string error;
    // A block is asked for by its place in Values(), in ascending order; values that are not
    // blocks, or are stored unpacked, are passed over.
    for (size_t i = 0; i < content.Values().size(); ++i) {
      const PackageValue& v = content.Values()[i];
      if (v.kind == ValueKind::kBlock && v.packed) {
        ASSERT_TRUE(packer.Take(i, block, error)) << error;
      }
    }
  }
  // The directory must exist, or the iterator throws. The order of the result is unspecified, so a
  // caller that picks entries by index sorts them first.
  std::vector<std::filesystem::path> CacheEntries() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path() / "cache")) {
      if (e.is_regular_file()) out.push_back(e.path());
    }
    return out;
  }

  Manifest manifest;
  Skin skin;
  PackageContent content;
  test::TempDir dir;

private:
  HostSystem m_system;
};

TEST_F(PackerTest, OneThreadAndEightWriteTheSamePackage) {
  PackOptions one, eight;
  one.jobs = 1;
  eight.jobs = 8;
  const Bytes single = Build(one, "one.qxs");
  // Keeps the comparisons below from passing on two empty or stunted files.
  ASSERT_GT(single.size(), 100000u);
  EXPECT_EQ(single, Build(eight, "eight.qxs"));
  // The second run with eight jobs gives threads another chance to finish in a different order.
  EXPECT_EQ(single, Build(eight, "eight-again.qxs"));
}

TEST_F(PackerTest, ACacheColdOrWarmWritesThePackageOfNoCache) {
  PackOptions plain;
  plain.jobs = 1;
  const Bytes expected = Build(plain, "plain.qxs");

  PackOptions cached;
  cached.jobs = 4;
  cached.cache = BlockCache(dir.Path() / "cache");
  EXPECT_EQ(Build(cached, "cold.qxs"), expected);
  const size_t entries = CacheEntries().size();
  // More than the six extra files, so blocks of the fixture's own content are cached as well.
  EXPECT_GT(entries, 6u);
  EXPECT_EQ(Build(cached, "warm.qxs"), expected);
  EXPECT_EQ(CacheEntries().size(), entries);

  // A warm build packs nothing.
  BlockPacker warm(content, cached);
  TakeAll(warm);
  EXPECT_EQ(warm.Packed(), 0u);
  // Each packed block has an entry of its own: were two to share one, the count of reused blocks
  // would exceed the count of files.
  EXPECT_EQ(warm.Reused(), entries);
}

// Entries spoilt in every way a disk or another program can spoil them are
// noticed, packed afresh and replaced.
TEST_F(PackerTest, ADamagedCacheEntryIsRepackedAndReplaced) {
  PackOptions plain;
  plain.jobs = 2;
  const Bytes expected = Build(plain, "plain.qxs");
  PackOptions cached = plain;
  cached.cache = BlockCache(dir.Path() / "cache");
  ASSERT_EQ(Build(cached, "cold.qxs"), expected);
  std::vector<std::filesystem::path> entries = CacheEntries();
  ASSERT_GE(entries.size(), 5u);
  // Directory order is unspecified; sorting settles which entry receives which damage.
  std::sort(entries.begin(), entries.end());
  const std::vector<std::function<void(Bytes&)>> damage = {
      [](Bytes& b) { b[b.size() / 2] ^= 0x40; },                 // a flipped bit in the stream
      [](Bytes& b) { b.resize(b.size() - 3); },                  // cut short
      [](Bytes& b) { b.clear(); },                               // empty
      [](Bytes& b) { b[0] = 'X'; },                              // another magic
      [](Bytes& b) { b.push_back(0); },                          // a byte too many
  };
  std::vector<Bytes> good;
  for (size_t i = 0; i < damage.size(); ++i) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(entries[i], bytes, error));
    good.push_back(bytes);
    // The good bytes are saved first, since the damage is done in place.
    damage[i](bytes);
    ASSERT_TRUE(WriteWholeFile(entries[i], bytes.data(), bytes.size(), error));
  }
  {
    BlockPacker packer(content, cached);
    TakeAll(packer);
    // Exactly the five spoilt blocks are packed again; the others still come from the cache.
    EXPECT_EQ(packer.Packed(), damage.size());
  }
  EXPECT_EQ(Build(cached, "repaired.qxs"), expected);
  for (size_t i = 0; i < damage.size(); ++i) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(entries[i], bytes, error));
    // Taking the blocks was enough to put the original bytes back in each spoilt entry.
    EXPECT_EQ(bytes, good[i]) << "entry " << i;
  }
}

TEST_F(PackerTest, AFileThatChangedSizeOrVanishedFailsTheBuild) {
  const std::filesystem::path file = dir.Path() / "extra0";
  std::string error;
  // The content still holds the 150000 bytes registered in SetUp, while the file now has five.
  ASSERT_TRUE(WriteWholeFile(file, "short", 5, error));
  PackOptions options;
  EXPECT_FALSE(WritePackageFile(content, dir.Path() / "changed.qxs", options, error));
  EXPECT_NE(error.find("extra0: the file changed while the package was being built"), std::string::npos) << error;
  std::filesystem::remove(file);
  EXPECT_FALSE(WritePackageFile(content, dir.Path() / "vanished.qxs", options, error));
  EXPECT_NE(error.find("extra0: cannot open the file"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "vanished.qxs"));
}


// The skin read through the cache: cold, every picture is decoded and every
// font rendered, and their blocks are kept under their sources; warm, none
// is, and the package is still the one a plain build writes.
class SkinCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    qxp::SetSystem(&m_system);
    // Works on a copy, because tests here overwrite pictures and add new ones.
    std::filesystem::copy(test::DataDir(), dir.Path() / "data", std::filesystem::copy_options::recursive);
    // Double-resolution pictures of an image and of a mask, so that those are cached too.
    for (const char* name : {"check_on", "check_mask"}) {
      const std::filesystem::path single = dir.Path() / "data/skin" / (std::string(name) + ".png");
      PngPicture picture;
      std::string error;
      ASSERT_TRUE(ReadPng(single, picture, error)) << error;
      RgbaImage twice;
      twice.Resize(picture.image.width * 2, picture.image.height * 2);
      for (uint32_t y = 0; y < twice.height; ++y) {
        // Each source pixel becomes a square of two by two: the pixel at (5, 3) is copied from (2,
        // 1), as the division rounds down. Four bytes are copied per pixel.
        for (uint32_t x = 0; x < twice.width; ++x) std::copy_n(picture.image.At(x / 2, y / 2), 4, twice.At(x, y));
      }
      ASSERT_TRUE(WritePng(single.parent_path() / (std::string(name) + "@2x.png"), twice, error)) << error;
    }
    Problem problem;
    ASSERT_TRUE(manifest.Load(dir.Path() / "data/manifest.toml", problem)) << problem.Format();
    expected = Build(BlockCache(), "plain.qxs");
    // Copied now, because the next Build replaces the skin that owns these fonts.
    for (const SkinFont& font : skin.Fonts()) plainFonts.push_back(font.payload.ToVector());
  }
  void TearDown() override { qxp::SetSystem(nullptr); }

  // The cache's records are trusted at once: the copied fixture is fresh.
  BlockCache Cache() const { return BlockCache(dir.Path() / "cache", std::chrono::nanoseconds(0)); }

  // Runs the whole path from skin to package file with one cache and returns the file's bytes. It
  // leaves skin, content, lastThreads and, where counted, lastPacked for the test to inspect.
  Bytes Build(const BlockCache& cache, const char* name, unsigned jobs = 2) {
    // Starts from empty objects so nothing loaded earlier can stand in for a cache hit. Pointers
    // taken from Looks() before this are no longer valid.
    skin = Skin();
    content = PackageContent();
    Problem problem;
    const int threadsBefore = threadsStarted;
    EXPECT_TRUE(skin.Load(manifest.SkinFolder(), problem, cache, jobs)) << problem.Format();
    EXPECT_TRUE(BuildPackageContent(manifest, skin, content, problem)) << problem.Format();
    PackOptions options;
    options.jobs = jobs;
    options.cache = cache;
    const std::filesystem::path file = dir.Path() / name;
    std::string error;
    EXPECT_TRUE(WritePackageFile(content, file, options, error)) << error;
    // Taken before the counting packer below, so threads of that packer are not included.
    lastThreads = threadsStarted - threadsBefore;
    if (cache.Enabled() && countPacked) {
      BlockPacker packer(content, options);
      SharedBytes block;
      for (size_t i = 0; i < content.Values().size(); ++i) {
        const PackageValue& v = content.Values()[i];
        // A value that already carries its cached block was settled while the skin loaded, so only
        // the rest are asked of the packer.
        if (v.kind == ValueKind::kBlock && v.packed && v.cached.block.empty()) {
          EXPECT_TRUE(packer.Take(i, block, error)) << error;
        }
      }
      lastPacked = packer.Packed();
    }
    Bytes bytes;
    EXPECT_TRUE(ReadWholeFile(file, bytes, error)) << error;
    return bytes;
  }
  // Lists the window's looks, then each control's single and double ones, in a fixed order. The
  // pointers lead into skin and last until the next Build.
  std::vector<const SkinLook*> Looks() const {
    std::vector<const SkinLook*> looks;
    for (const SkinLook& look : skin.Window().looks) looks.push_back(&look);
    for (const SkinElement& control : skin.Controls()) {
      for (const SkinLook& look : control.looks) looks.push_back(&look);
      for (const SkinLook& look : control.doubleLooks) looks.push_back(&look);
    }
    return looks;
  }

  test::TempDir dir;
  Manifest manifest;
  Skin skin;
  Bytes expected;
  std::vector<Bytes> plainFonts;
  PackageContent content;
  // Packs the content once more to count what the cache did not have; those
  // blocks are then asked of the cache twice.
  bool countPacked = true;
  size_t lastPacked = 0;
  int lastThreads = 0;

private:
  HostSystem m_system;
};

TEST_F(SkinCacheTest, ColdAndWarmWriteThePlainPackage) {
  const BlockCache cache = Cache();
  // Named before the build, and saved after it, so that a second cache object can start from the
  // digests of the first.
  cache.UseFileDigestsOf(dir.Path() / "data/manifest.toml");
  EXPECT_EQ(Build(cache, "cold.qxs"), expected);
  ASSERT_GT(Looks().size(), 10u);
  // After a cold load a look has a key to be kept under but no block yet; a warm load turns this
  // round.
  for (const SkinLook* look : Looks()) EXPECT_TRUE(look->cached.keepAs && look->cached.block.empty()) << look->name;
  ASSERT_FALSE(skin.Fonts().empty());
  for (const SkinFont& font : skin.Fonts()) {
    EXPECT_TRUE(font.cached.keepAs) << font.name;
    ASSERT_FALSE(font.scaled.empty());
    for (const ScaledFont& scaled : font.scaled) EXPECT_TRUE(scaled.cached.keepAs) << font.name << "@" << scaled.dpi;
  }
  size_t doubles = 0;
  for (const SkinElement& control : skin.Controls()) doubles += control.doubleLooks.size();
  // One for each of the two double-resolution pictures that SetUp wrote.
  EXPECT_EQ(doubles, 2u);
  cache.SaveFileDigests();

  const BlockCache warm = Cache();
  warm.UseFileDigestsOf(dir.Path() / "data/manifest.toml");
  EXPECT_EQ(Build(warm, "warm.qxs"), expected);
  for (const SkinLook* look : Looks()) {
    EXPECT_FALSE(look->cached.block.empty()) << look->name;
    // Neither pixels nor plane are filled, which shows that the picture was not decoded.
    EXPECT_TRUE(look->image.pixels.empty() && look->plane.empty()) << look->name;
  }
  ASSERT_EQ(skin.Fonts().size(), plainFonts.size());
  for (size_t i = 0; i < plainFonts.size(); ++i) {
    const SkinFont& font = skin.Fonts()[i];
    EXPECT_FALSE(font.cached.block.empty()) << font.name;
    // The texts are laid out with the 100 % font, which the cache gives whole.
    EXPECT_EQ(font.payload, plainFonts[i]) << font.name;
    for (const ScaledFont& scaled : font.scaled) EXPECT_FALSE(scaled.cached.block.empty()) << font.name << "@" << scaled.dpi;
  }
  EXPECT_EQ(lastPacked, 0u);
  // The font file lies outside the fixture and is not fresh: nothing at all was read again.
  EXPECT_GE(warm.DigestsTaken(), Looks().size());
}

// Warm, with every picture, font and file in the bundle, a build starts no
// thread at all; with one picture changed, it is decoded on the calling
// thread, and one thread packs its block.
TEST_F(SkinCacheTest, AWarmBuildStartsNoThread) {
  // The counting packer would ask the cache for blocks a second time and upset the exact
  // FoundInBundle counts below.
  countPacked = false;
  const std::filesystem::path manifestFile = dir.Path() / "data/manifest.toml";
  const BlockCache cold = Cache();
  cold.UseFileDigestsOf(manifestFile);
  ASSERT_EQ(Build(cold, "cold.qxs", 8), expected);
  EXPECT_GT(lastThreads, 2);
  cold.SaveFileDigests();

  const BlockCache warm = Cache();
  warm.UseFileDigestsOf(manifestFile);
  EXPECT_EQ(Build(warm, "warm.qxs", 8), expected);
  EXPECT_EQ(lastThreads, 0);
  size_t blocks = 0;
  // Counts the values that go through packing, the number the bundle has to supply.
  for (const PackageValue& v : content.Values()) blocks += v.kind == ValueKind::kBlock && v.packed ? 1 : 0;
  EXPECT_GT(blocks, Looks().size());
  EXPECT_EQ(warm.FoundInBundle(), blocks);
  warm.SaveFileDigests();

  const std::filesystem::path picture = dir.Path() / "data/skin/check_on.png";
  PngPicture png;
  std::string error;
  ASSERT_TRUE(ReadPng(picture, png, error)) << error;
  // Flipping all bits of one byte is sure to change the picture, whatever its value was.
  png.image.pixels[0] ^= 0xFF;
  ASSERT_TRUE(WritePng(picture, png.image, error)) << error;
  const Bytes changed = Build(BlockCache(), "changed-plain.qxs");
  // Without a difference here, a stale cached block would go unnoticed below.
  ASSERT_NE(changed, expected);
  const BlockCache again = Cache();
  again.UseFileDigestsOf(manifestFile);
  EXPECT_EQ(Build(again, "changed.qxs", 8), changed);
  // Eight jobs are allowed, yet a single block is left to pack.
  EXPECT_EQ(lastThreads, 1);
  EXPECT_EQ(again.FoundInBundle(), blocks - 1);
}

TEST_F(SkinCacheTest, DamagedEntriesAreMadeAgainAndReplaced) {
  const BlockCache cache = Cache();
  ASSERT_EQ(Build(cache, "cold.qxs"), expected);
  std::vector<std::filesystem::path> entries;
  // The keys are set only after the cold build, and the next Build replaces the looks, so the file
  // paths are collected here.
  for (const SkinLook* look : Looks()) entries.push_back(cache.EntryFile(*look->cached.keepAs));
  entries.push_back(cache.EntryFile(*skin.Fonts()[0].cached.keepAs));
  const std::vector<std::function<void(Bytes&)>> damage = {
      [](Bytes& b) { b[b.size() / 2] ^= 0x40; },
      [](Bytes& b) { b.resize(b.size() - 3); },
      [](Bytes& b) { b.clear(); },
  };
  // A few looks of each form and the font.
  const std::vector<size_t> spoilt = {0, 3, 7, entries.size() - 1};
  std::vector<Bytes> good;
  for (size_t i = 0; i < spoilt.size(); ++i) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(entries[spoilt[i]], bytes, error));
    good.push_back(bytes);
    // Four entries share three kinds of damage, so the font, fourth in the list, gets the flipped
    // bit like the first look.
    damage[i % damage.size()](bytes);
    ASSERT_TRUE(WriteWholeFile(entries[spoilt[i]], bytes.data(), bytes.size(), error));
  }
  EXPECT_EQ(Build(cache, "repaired.qxs"), expected);
  size_t madeAgain = 0;
  for (const SkinLook* look : Looks()) madeAgain += look->cached.keepAs ? 1 : 0;
  // A key to keep under marks a look that was made again. Three of the four spoilt entries are
  // looks; the font is checked on its own.
  EXPECT_EQ(madeAgain, spoilt.size() - 1);
  EXPECT_TRUE(skin.Fonts()[0].cached.keepAs);
  for (size_t i = 0; i < spoilt.size(); ++i) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(entries[spoilt[i]], bytes, error));
    EXPECT_EQ(bytes, good[i]) << entries[spoilt[i]];
  }
}

TEST_F(SkinCacheTest, AChangedPictureIsDecodedAgain) {
  const BlockCache cache = Cache();
  cache.UseFileDigestsOf(dir.Path() / "data/manifest.toml");
  ASSERT_EQ(Build(cache, "cold.qxs"), expected);
  cache.SaveFileDigests();
  const std::filesystem::path skinFolder = dir.Path() / "data/skin";
  // The path stays the same and only the content changes, so a digest remembered for that path
  // must not be used again.
  std::filesystem::copy_file(skinFolder / "check_off.png", skinFolder / "check_on.png",
                             std::filesystem::copy_options::overwrite_existing);
  // The reference for the new picture, built without the cache that still holds the old block.
  const Bytes changed = Build(BlockCache(), "changed-plain.qxs");
  ASSERT_NE(changed, expected);
  const BlockCache warm = Cache();
  warm.UseFileDigestsOf(dir.Path() / "data/manifest.toml");
  EXPECT_EQ(Build(warm, "changed.qxs"), changed);
}

}  // namespace
}  // namespace qxpack
