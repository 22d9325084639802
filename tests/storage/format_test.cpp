#include "storage/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records taken from a package, byte for byte.
const Bytes kUIResources = {0x00, 0x00, 0x00, 0x16, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00,
                            0x0B, 0x55, 0x49, 0x52, 0x65, 0x73, 0x6F, 0x75, 0x72, 0x63, 0x65, 0x73};
const Bytes kRectLeft = {0x00, 0x00, 0x00, 0x16, 0x02, 0x00, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x5A,
                         0x00, 0x09, 0x52, 0x65, 0x63, 0x74, 0x20, 0x4C, 0x65, 0x66, 0x74, 0x01, 0x9D};
const Bytes kIsVertical = {0x00, 0x00, 0x00, 0x17, 0x01, 0x00, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x5E, 0x00,
                           0x0B, 0x49, 0x73, 0x20, 0x56, 0x65, 0x72, 0x74, 0x69, 0x63, 0x61, 0x6C, 0x01};
const Bytes kFolder01 = {0x00, 0x00, 0x00, 0x19, 0x04, 0x00, 0x00, 0x00, 0x7B, 0x00, 0x00, 0x00, 0x80, 0x00, 0x09,
                         0x66, 0x6F, 0x6C, 0x64, 0x65, 0x72, 0x5F, 0x30, 0x31, 0x00, 0x00, 0x00, 0x01, 0x00};

TEST(ContainerFormat, TheWorkedRecordsAreTheLayoutOfTheHeader) {
  using B = ContainerBuilder;
  EXPECT_EQ(B::Record(qxfmt::kKindFolder, qxfmt::kTopLevelParent, 1, "UIResources"), kUIResources);
  EXPECT_EQ(B::Record(qxfmt::kKindWord, 83, 90, "Rect Left", B::U16(413)), kRectLeft);
  EXPECT_EQ(B::Record(qxfmt::kKindByte, 83, 94, "Is Vertical", {1}), kIsVertical);
  EXPECT_EQ(B::Record(qxfmt::kKindString, 123, 128, "folder_01", B::Text("")), kFolder01);
}

TEST(ContainerFormat, TheWorkedRecordsReadBack) {
  ContainerBuilder b;
  b.Add(kUIResources)
      .Add(qxfmt::kKindFolder, 1, 83, "Scroll Bars")
      .Add(kRectLeft)
      .Add(kIsVertical)
      .Add(qxfmt::kKindFolder, 1, 123, "Deploy")
      .Add(kFolder01);
  const Bytes image = b.Build();
  CQXF_Storage storage;
  ASSERT_TRUE(storage.VerifyDigest(image.data(), static_cast<uint32_t>(image.size())));
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  uint16_t word = 0;
  uint8_t byte = 0;
  CQXF_String text("not empty");
  EXPECT_TRUE(storage.GetWord("UIResources>Scroll Bars>Rect Left", word));
  EXPECT_EQ(word, 413);
  EXPECT_TRUE(storage.GetByte("UIResources>Scroll Bars>Is Vertical", byte));
  EXPECT_EQ(byte, 1);
  EXPECT_TRUE(storage.GetString("UIResources>Deploy>folder_01", text));
  EXPECT_EQ(text.GetLength(), 0u);
  EXPECT_EQ(storage.GetType("UIResources"), qxfmt::kKindFolder);
  EXPECT_EQ(storage.GetRecordCount(), 6u);
  EXPECT_EQ(storage.GetLastId(), 128u);
}

TEST(ContainerFormat, ABlockValueHoldsAPackedBlockAfterItsLength) {
  const std::string text(3000, 'x');
  CQXF_ZipBlock pack;
  CQXF_Mem block;
  pack.SetInput(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  pack.SetOutput(&block);
  ASSERT_TRUE(pack.Process());
  const Bytes packed(block.GetData(), block.GetData() + block.GetSize());

  ContainerBuilder b;
  b.Add(qxfmt::kKindBlock, qxfmt::kTopLevelParent, 1, "Art", ContainerBuilder::Sized(packed));
  const Bytes image = b.Build();
  const uint8_t* area = image.data() + qxfmt::kRecordsOffset + qxfmt::kRecNameOffset + 3;
  EXPECT_EQ(qxfmt::GetU32(area), packed.size());
  EXPECT_EQ(std::memcmp(area + 4, "QXCV2-01", 8), 0);
  EXPECT_EQ(qxfmt::GetU32(area + 4 + 12) + 16, packed.size());

  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  CQXF_Mem stored, unpacked;
  ASSERT_TRUE(storage.GetBlock("Art", stored));
  ASSERT_EQ(stored.GetSize(), packed.size());
  EXPECT_EQ(std::memcmp(stored.GetData(), packed.data(), packed.size()), 0);
  CQXF_ZipBlock unpack;
  unpack.SetInput(stored);
  unpack.SetOutput(&unpacked);
  unpack.SetMode(CQXF_ZipBlock::kUnpack);
  ASSERT_TRUE(unpack.Process());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(unpacked.GetData()), unpacked.GetSize()), text);
}

class ContainerFile : public TempFolderTest {};

TEST_F(ContainerFile, AFreshContainerIsFortyBytesAndItsDigestCoversBytes24To39) {
  Put("c.conf", Bytes(100, 0xAA));
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("c.conf"), CQXF_Storage::kCreate));
  EXPECT_EQ(storage.GetPathCount(), 0u);
  ASSERT_TRUE(storage.Close());

  Bytes expected(qxfmt::kMagic, qxfmt::kMagic + 8);
  expected.resize(40, 0);
  std::memcpy(expected.data() + 32, qxfmt::kMagic, 8);
  ContainerBuilder::Seal(expected);
  EXPECT_EQ(Get("c.conf"), expected);
  CQXF_Storage check;
  EXPECT_TRUE(check.VerifyDigest(expected.data(), 40));
}

TEST_F(ContainerFile, TheWriterStoresTheWorkedRecords) {
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("w.conf"), CQXF_Storage::kCreate));
  ASSERT_TRUE(storage.CreateFolder("UIResources"));
  ASSERT_TRUE(storage.CreateFolder("UIResources>Scroll Bars"));
  CQXF_Storage::Value v;
  v.integer = 413;
  ASSERT_TRUE(storage.SetValue(qxfmt::kKindWord, 0, "UIResources>Scroll Bars>Rect Left", v));
  v.integer = 1;
  ASSERT_TRUE(storage.SetValue(qxfmt::kKindByte, 0, "UIResources>Scroll Bars>Is Vertical", v));
  ASSERT_TRUE(storage.SetString("UIResources>Scroll Bars>folder_01", ""));
  ASSERT_TRUE(storage.SetDouble("One", 1.0));
  ASSERT_TRUE(storage.Close());

  const Bytes file = Get("w.conf");
  // The writer's ids are its own (folder 2, values 3, 4 and 5); the rest is byte for byte.
  auto withIds = [](Bytes record, uint32_t parent, uint32_t id) {
    qxfmt::PutU32(record.data() + qxfmt::kRecParentOffset, parent);
    qxfmt::PutU32(record.data() + qxfmt::kRecIdOffset, id);
    return record;
  };
  Bytes records = kUIResources;
  ContainerBuilder::Append(records, ContainerBuilder::Record(qxfmt::kKindFolder, 1, 2, "Scroll Bars"));
  ContainerBuilder::Append(records, withIds(kRectLeft, 2, 3));
  ContainerBuilder::Append(records, withIds(kIsVertical, 2, 4));
  ContainerBuilder::Append(records, withIds(kFolder01, 2, 5));
  ASSERT_GE(file.size(), 32 + records.size() + 8);
  EXPECT_EQ(Bytes(file.begin() + 32, file.begin() + 32 + static_cast<long>(records.size())), records);
  // A double is eight bytes, most significant first.
  const Bytes one = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(file.end() - 16, file.end() - 8), one);
  EXPECT_EQ(qxfmt::GetU32(file.data() + 24), 6u);
  EXPECT_EQ(qxfmt::GetU32(file.data() + 28), 6u);
}

TEST_F(ContainerFile, AppendingGrowsTheFileByExactlyTheRecord) {
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("a.conf"), CQXF_Storage::kCreate));
  ASSERT_TRUE(storage.CreateFolder("F"));
  ASSERT_TRUE(storage.Close());
  EXPECT_EQ(Get("a.conf").size(), 40u + 4 + 11 + 1);

  ASSERT_TRUE(storage.OpenFile(Path("b.conf"), CQXF_Storage::kCreate));
  ASSERT_TRUE(storage.SetString("S", "x"));
  ASSERT_TRUE(storage.Close());
  const Bytes file = Get("b.conf");
  EXPECT_EQ(file.size(), 40u + 4 + 11 + 1 + 4 + 2);
  EXPECT_EQ(qxfmt::GetU32(file.data() + 24), 1u);
  EXPECT_EQ(qxfmt::GetU32(file.data() + 28), 1u);
  EXPECT_EQ(Bytes(file.end() - 8, file.end()), Bytes(qxfmt::kMagic, qxfmt::kMagic + 8));
}

TEST(ContainerFormat, TheDigestIgnoresTheVariantByte) {
  ContainerBuilder b;
  b.Add(qxfmt::kKindDWord, qxfmt::kTopLevelParent, 1, "N", ContainerBuilder::U32(7));
  Bytes image = b.Build();
  image[qxfmt::kMagicVariantPos] = qxfmt::kIndexedVariant;
  CQXF_Storage storage;
  EXPECT_TRUE(storage.VerifyDigest(image.data(), static_cast<uint32_t>(image.size())));
}

}  // namespace
