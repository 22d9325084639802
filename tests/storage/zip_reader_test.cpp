#include "storage/zip_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "container_builder.h"
#include "storage/format.h"
#include "storage/storage.h"
#include "storage/zip_block.h"

namespace {

using Bytes = std::vector<uint8_t>;
using B = ContainerBuilder;

Bytes Sample(size_t n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  Bytes data(n);
  for (size_t i = 0; i < n; ++i) data[i] = i % 512 < 256 ? static_cast<uint8_t>('a' + rng() % 4) : rng() & 0xFF;
  return data;
}

Bytes Pack(const Bytes& data) {
  CQXF_ZipBlock zip;
  CQXF_Mem out;
  zip.SetInput(data.data(), static_cast<uint32_t>(data.size()));
  zip.SetOutput(&out);
  EXPECT_TRUE(zip.Process());
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

// A container with the block at "Blob" and a string at "Text".
Bytes Container(const Bytes& block) {
  ContainerBuilder b;
  b.Add(qxfmt::kKindBlock, qxfmt::kTopLevelParent, 1, "Blob", B::Sized(block))
      .Add(qxfmt::kKindString, qxfmt::kTopLevelParent, 2, "Text", B::Text("text"));
  return b.Build();
}

TEST(ZipReader, GivesTheBlockInPiecesOfAnySize) {
  const Bytes data = Sample(300000);
  const Bytes image = Container(Pack(data));
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  for (uint32_t piece : {1u, 7u, CQXF_ZipReader::kInputPiece, 100001u, 300000u}) {
    CQXF_ZipReader reader;
    ASSERT_TRUE(reader.Open(storage, "Blob")) << reader.GetError();
    EXPECT_EQ(reader.GetUnpackedSize(), data.size());
    Bytes back;
    while (reader.GetRemaining() > 0) {
      const uint32_t n = std::min(piece, reader.GetRemaining());
      std::vector<uint8_t> chunk(n);
      ASSERT_TRUE(reader.Read(chunk.data(), n)) << piece << ": " << reader.GetError();
      back.insert(back.end(), chunk.begin(), chunk.end());
    }
    EXPECT_TRUE(back == data) << piece;
    uint8_t more = 0;
    EXPECT_FALSE(reader.Read(&more, 1));
    EXPECT_EQ(reader.GetError(), qxerr::kInvalidArgument);
  }
}

TEST(ZipReader, RefusesBlocksThatDoNotUnpackToTheirStatedSize) {
  const Bytes data = Sample(5000);
  const Bytes good = Pack(data);
  const auto with = [&](const std::function<void(Bytes&)>& change) {
    Bytes block = good;
    change(block);
    return block;
  };
  const auto stated = [](Bytes& b, uint32_t n) { qxfmt::PutU32(b.data() + qxfmt::kBlockUnpackedSizeOffset, n); };
  struct Case {
    const char* what;
    Bytes block;
    bool opens;
  };
  const Case cases[] = {
      {"good", good, true},
      {"shorter than a header", Bytes(good.begin(), good.begin() + 15), false},
      {"wrong magic", with([](Bytes& b) { b[0] = 'X'; }), false},
      {"stream beyond the block",
       with([](Bytes& b) { qxfmt::PutU32(b.data() + qxfmt::kBlockPackedSizeOffset, uint32_t(b.size())); }), false},
      {"more than deflate can give", with([&](Bytes& b) { stated(b, 0xFFFFFFF0u); }), false},
      {"states more than the stream gives", with([&](Bytes& b) { stated(b, 5001); }), true},
      {"states less than the stream gives", with([&](Bytes& b) { stated(b, 4999); }), true},
      {"stream cut short", with([](Bytes& b) {
         b.resize(b.size() - 5);
         qxfmt::PutU32(b.data() + qxfmt::kBlockPackedSizeOffset, uint32_t(b.size() - qxfmt::kBlockHeaderSize));
       }), true},
      {"damaged check value", with([](Bytes& b) { b.back() ^= 1; }), true},
  };
  for (const Case& c : cases) {
    const Bytes image = Container(c.block);
    CQXF_Storage storage;
    ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
    CQXF_ZipReader reader;
    ASSERT_EQ(reader.Open(storage, "Blob"), c.opens) << c.what;
    if (!c.opens) {
      EXPECT_EQ(reader.GetError(), qxerr::kBlockDamaged) << c.what;
      continue;
    }
    const bool good = std::string(c.what) == "good";
    EXPECT_EQ(reader.Check(), good) << c.what;
    EXPECT_EQ(reader.GetError(), good ? qxerr::kNone : qxerr::kBlockDamaged) << c.what;
  }
}

TEST(ZipReader, AnEmptyFileAndPathsWithoutABlock) {
  // The package tool's block for a file of no bytes: the header and zlib's
  // stream of nothing.
  Bytes block(64);
  uLongf packed = static_cast<uLongf>(block.size() - qxfmt::kBlockHeaderSize);
  static const Bytef kNothing = 0;
  ASSERT_EQ(compress2(block.data() + qxfmt::kBlockHeaderSize, &packed, &kNothing, 0, 9), Z_OK);
  std::memcpy(block.data(), qxfmt::kBlockMagic, qxfmt::kBlockMagicSize);
  qxfmt::PutU32(block.data() + qxfmt::kBlockPackedSizeOffset, static_cast<uint32_t>(packed));
  block.resize(qxfmt::kBlockHeaderSize + packed);
  const Bytes image = Container(block);
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  CQXF_ZipReader reader;
  ASSERT_TRUE(reader.Open(storage, "Blob"));
  EXPECT_EQ(reader.GetUnpackedSize(), 0u);
  EXPECT_TRUE(reader.Read(nullptr, 0));
  EXPECT_FALSE(reader.Open(storage, "Nothing"));
  EXPECT_EQ(reader.GetError(), qxerr::kNoSuchPath);
  EXPECT_FALSE(reader.Open(storage, "Text"));
  EXPECT_EQ(reader.GetError(), qxerr::kWrongKind);
}

TEST(StorageBlockPart, ReadsAnyRangeInsideTheBlockOnly) {
  const Bytes stored = {1, 2, 3, 4, 5, 6};
  const Bytes image = Container(stored);
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  uint8_t out[6] = {};
  uint32_t size = 0;
  ASSERT_TRUE(storage.GetBlockPart("Blob", 2, 4, out, size));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{3, 4, 5, 6}));
  EXPECT_TRUE(storage.GetBlockPart("Blob", 6, 0, out, size));
  EXPECT_FALSE(storage.GetBlockPart("Blob", 3, 4, out, size));
  EXPECT_EQ(storage.GetError(), qxerr::kInvalidArgument);
  EXPECT_FALSE(storage.GetBlockPart("Blob", 7, 0, out, size));
  EXPECT_FALSE(storage.GetBlockPart("Text", 0, 1, out, size));
  EXPECT_EQ(storage.GetError(), qxerr::kWrongKind);
}

}  // namespace
