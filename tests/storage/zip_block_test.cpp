#include "storage/zip_block.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "../foundation/failing_allocation.h"
#include "storage/format.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pack(const Bytes& data, uint8_t mode = CQXF_ZipBlock::kPackBest) {
  CQXF_ZipBlock zip;
  CQXF_Mem out;
  zip.SetInput(data.data(), static_cast<uint32_t>(data.size()));
  zip.SetOutput(&out);
  zip.SetMode(mode);
  EXPECT_TRUE(zip.Process()) << zip.GetError();
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

// Unpacks; answers the code (0 on success) and leaves the bytes in out.
uint16_t Unpack(const Bytes& block, Bytes& out) {
  CQXF_ZipBlock zip;
  CQXF_Mem result;
  zip.SetInput(block.data(), static_cast<uint32_t>(block.size()));
  zip.SetOutput(&result);
  zip.SetMode(CQXF_ZipBlock::kUnpack);
  const bool ok = zip.Process();
  EXPECT_EQ(ok, zip.GetError() == qxerr::kNone);
  out.assign(result.GetData(), result.GetData() + result.GetSize());
  return zip.GetError();
}

Bytes Sample(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes data(n);
  // Half text-like, half noise: both packable and unpackable stretches.
  for (size_t i = 0; i < n; ++i) data[i] = i % 512 < 256 ? static_cast<uint8_t>('a' + rng() % 4) : rng() & 0xFF;
  return data;
}

TEST(ZipBlock, PacksAndUnpacksAtEveryLevel) {
  for (uint8_t mode : {CQXF_ZipBlock::kPackBest, CQXF_ZipBlock::kPackDefault, CQXF_ZipBlock::kPackFast}) {
    for (size_t n : {size_t{1}, size_t{15}, size_t{4096}, size_t{100000}}) {
      const Bytes data = Sample(n, static_cast<unsigned>(n + mode));
      const Bytes block = Pack(data, mode);
      ASSERT_GE(block.size(), qxfmt::kBlockHeaderSize);
      EXPECT_EQ(std::memcmp(block.data(), "QXCV2-01", 8), 0);
      EXPECT_EQ(qxfmt::GetU32(block.data() + 8), n);
      EXPECT_EQ(block.size(), qxfmt::kBlockHeaderSize + qxfmt::GetU32(block.data() + 12));
      Bytes back;
      EXPECT_EQ(Unpack(block, back), qxerr::kNone);
      EXPECT_EQ(back, data) << "mode " << int(mode) << ", " << n << " bytes";
    }
  }
}

TEST(ZipBlock, PackageBlocksUseBestCompression) {
  const Bytes block = Pack(Sample(1000, 1));
  EXPECT_EQ(block[16], 0x78);
  EXPECT_EQ(block[17], 0xDA);
}

TEST(ZipBlock, StartsInBestPackingModeAndTakesAStringInput) {
  CQXF_ZipBlock zip;
  CQXF_Mem out;
  CQXF_String text("a text, a text, a text");
  zip.SetInput(text);
  text.Assign("changed afterwards");
  zip.SetOutput(&out);
  ASSERT_TRUE(zip.Process());
  Bytes back;
  ASSERT_EQ(Unpack(Bytes(out.GetData(), out.GetData() + out.GetSize()), back), qxerr::kNone);
  EXPECT_EQ(std::string(back.begin(), back.end()), "a text, a text, a text");
  EXPECT_EQ(out.GetData()[17], 0xDA);
}

TEST(ZipBlock, BytesAfterTheStreamAreIgnored) {
  const Bytes data = Sample(300, 2);
  Bytes block = Pack(data);
  block.insert(block.end(), {1, 2, 3, 4, 5});
  Bytes back;
  EXPECT_EQ(Unpack(block, back), qxerr::kNone);
  EXPECT_EQ(back, data);
}

TEST(ZipBlock, AStatedSizeAboveTheDataPadsWithZeros) {
  const Bytes data = Sample(100, 3);
  Bytes block = Pack(data);
  qxfmt::PutU32(block.data() + 8, 150);
  Bytes back;
  ASSERT_EQ(Unpack(block, back), qxerr::kNone);
  ASSERT_EQ(back.size(), 150u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
  EXPECT_EQ(back[149], 0);
}

TEST(ZipBlock, DamagedBlocksFailWithCode64) {
  const Bytes good = Pack(Sample(2000, 4));
  struct Case {
    const char* what;
    Bytes block;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 8; ++i) {
    Bytes b = good;
    b[i] ^= 0x20;
    cases.push_back({"magic byte changed", b});
  }
  cases.push_back({"shorter than the header", Bytes(good.begin(), good.begin() + 15)});
  {
    Bytes b = good;
    b.pop_back();
    cases.push_back({"packed size beyond the bytes present", b});
  }
  {
    Bytes b(good.begin(), good.begin() + 16);
    qxfmt::PutU32(b.data() + 12, 0);
    cases.push_back({"empty stream", b});
  }
  {
    Bytes b = good;
    qxfmt::PutU32(b.data() + 8, 1999);
    cases.push_back({"stated size below the data", b});
  }
  {
    Bytes b = good;
    b[40] ^= 0xFF;
    b[41] ^= 0x55;
    cases.push_back({"corrupt stream", b});
  }
  {
    Bytes b = good;
    b[b.size() - 1] ^= 0x01;
    cases.push_back({"checksum wrong", b});
  }
  {
    Bytes b = good;
    qxfmt::PutU32(b.data() + 8, 0xFFFFFFFFu);
    cases.push_back({"stated size no stream of this length can reach", b});
  }
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(Unpack(c.block, out), qxerr::kBlockDamaged) << c.what;
  }
}

TEST(ZipBlock, PackingNothingAndUnknownModesFailWithCode66) {
  CQXF_ZipBlock empty;
  EXPECT_FALSE(empty.Process());
  EXPECT_EQ(empty.GetError(), qxerr::kPackFailed);

  const Bytes data = Sample(10, 5);
  CQXF_ZipBlock zip;
  zip.SetInput(data.data(), 10);
  zip.SetMode(4);
  EXPECT_FALSE(zip.Process());
  EXPECT_EQ(zip.GetError(), qxerr::kPackFailed);
}

TEST(ZipBlock, AnOutputThatCannotGrowGivesOutOfMemory) {
  const Bytes block = Pack(Sample(500, 6));
  CQXF_ZipBlock zip;
  CQXF_Mem out;
  zip.SetInput(block.data(), static_cast<uint32_t>(block.size()));
  zip.SetOutput(&out);
  zip.SetMode(CQXF_ZipBlock::kUnpack);
  {
    FailingAllocation fail;
    EXPECT_FALSE(zip.Process());
  }
  EXPECT_EQ(zip.GetError(), qxerr::kOutOfMemory);
}

TEST(ZipBlock, TheProcessorKeepsItsOwnOutputWhenNoneIsAttached) {
  // Own output, then a borrowed one, then own again: the borrowed buffer
  // survives the processor and the owned ones are released (the sanitizer
  // builds see a leak or a double release otherwise).
  const Bytes data = Sample(64, 7);
  CQXF_Mem mine;
  {
    CQXF_ZipBlock zip;
    zip.SetInput(data.data(), 64);
    EXPECT_TRUE(zip.Process());
    zip.SetOutput(&mine);
    EXPECT_TRUE(zip.Process());
    zip.UseOwnOutput();
    EXPECT_TRUE(zip.Process());
  }
  Bytes back;
  EXPECT_EQ(Unpack(Bytes(mine.GetData(), mine.GetData() + mine.GetSize()), back), qxerr::kNone);
  EXPECT_EQ(back, data);
}

TEST(BlockProcessor, TheBaseCopiesItsInput) {
  const uint8_t data[3] = {7, 8, 9};
  CQXF_BlockProcessor copy;
  CQXF_Mem out;
  copy.SetOutput(&out);
  copy.SetInput(data, 3);
  ASSERT_TRUE(copy.Process());
  ASSERT_EQ(out.GetSize(), 3u);
  EXPECT_EQ(std::memcmp(out.GetData(), data, 3), 0);

  CQXF_BlockProcessor none;
  EXPECT_FALSE(none.Process());
  EXPECT_EQ(none.GetError(), qxerr::kNone);
}

}  // namespace
