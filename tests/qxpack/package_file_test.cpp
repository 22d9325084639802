#include "tools/qxpack/lib/package_file.h"

#include <gtest/gtest.h>

#include <random>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "platform/platform.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/host_system.h"
#include "tools/qxpack/lib/package_builder.h"

namespace qxpack {
namespace {

class PackageFileTest : public ::testing::Test {
protected:
  void SetUp() override { qxp::SetSystem(&m_system); }
  void TearDown() override { qxp::SetSystem(nullptr); }

  std::vector<uint8_t> Unpack(const CQXF_Mem& stored) {
    CQXF_ZipBlock zip;
    CQXF_Mem out;
    zip.SetMode(CQXF_ZipBlock::kUnpack);
    zip.SetInput(stored);
    zip.SetOutput(&out);
    EXPECT_TRUE(zip.Process()) << zip.GetError();
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
  }

  test::TempDir dir;

private:
  HostSystem m_system;
};

TEST_F(PackageFileTest, EveryValueReadsBackAsWritten) {
  Manifest manifest;
  Skin skin;
  PackageContent content;
  Problem problem;
  ASSERT_TRUE(manifest.Load(test::DataDir() / "manifest.toml", problem)) << problem.Format();
  ASSERT_TRUE(skin.Load(manifest.SkinFolder(), problem)) << problem.Format();
  ASSERT_TRUE(BuildPackageContent(manifest, skin, content, problem)) << problem.Format();
  const std::filesystem::path file = dir.Path() / "setup.qxs";
  std::string error;
  ASSERT_TRUE(WritePackageFile(content, file, error)) << error;

  std::vector<uint8_t> image;
  ASSERT_TRUE(ReadWholeFile(file, image, error));
  CQXF_Storage storage;
  ASSERT_TRUE(storage.VerifyDigest(image.data(), static_cast<uint32_t>(image.size())));
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), 8), "QXGWSv40");
  EXPECT_EQ(storage.GetPathCount(), content.Values().size());

  for (const PackageValue& value : content.Values()) {
    const CQXF_String path(value.path.c_str());
    ASSERT_EQ(storage.GetType(path), static_cast<uint8_t>(value.kind)) << value.path;
    switch (value.kind) {
      case ValueKind::kFolder: break;
      case ValueKind::kByte: {
        uint8_t byte = 0;
        EXPECT_TRUE(storage.GetByte(path, byte));
        EXPECT_EQ(byte, value.number) << value.path;
        break;
      }
      case ValueKind::kWord: {
        uint16_t word = 0;
        EXPECT_TRUE(storage.GetWord(path, word));
        EXPECT_EQ(word, value.number) << value.path;
        break;
      }
      case ValueKind::kDWord: {
        uint32_t dword = 0;
        EXPECT_TRUE(storage.GetDWord(path, dword));
        EXPECT_EQ(dword, value.number) << value.path;
        break;
      }
      case ValueKind::kString: {
        CQXF_String text;
        EXPECT_TRUE(storage.GetString(path, text));
        EXPECT_EQ(std::string(text.GetBuffer(), text.GetLength()), value.text) << value.path;
        break;
      }
      case ValueKind::kBlock: {
        CQXF_Mem stored;
        ASSERT_TRUE(storage.GetBlock(path, stored));
        if (value.packed) {
          ASSERT_GT(stored.GetSize(), 18u);
          // Level 9: the zlib header of best compression.
          EXPECT_EQ(stored.GetData()[16], 0x78) << value.path;
          EXPECT_EQ(stored.GetData()[17], 0xDA) << value.path;
          std::vector<uint8_t> payload;
          std::string error;
          ASSERT_TRUE(LoadPayload(value, payload, error)) << error;
          EXPECT_EQ(Unpack(stored), payload) << value.path;
        } else {
          EXPECT_EQ(std::vector<uint8_t>(stored.GetData(), stored.GetData() + stored.GetSize()), value.bytes);
        }
        break;
      }
    }
  }
}

TEST_F(PackageFileTest, AnEmptyFileIsStillAPackedBlock) {
  PackageContent content;
  content.AddBlock("Product>Deploy>file_01", {}, true);
  const std::filesystem::path file = dir.Path() / "empty.qxs";
  std::string error;
  ASSERT_TRUE(WritePackageFile(content, file, error)) << error;
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(file.c_str(), CQXF_Storage::kRead));
  CQXF_Mem stored;
  ASSERT_TRUE(storage.GetBlock("Product>Deploy>file_01", stored));
  EXPECT_TRUE(Unpack(stored).empty());
}

TEST_F(PackageFileTest, AFailedWriteLeavesNothingAndKeepsAnOlderPackage) {
  const std::filesystem::path file = dir.Path() / "setup.qxs";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(file, "old", 3, error));
  PackageContent content;
  content.AddString("A>B", "x");
  content.AddString("A>B>C", "a string cannot hold a child");
  EXPECT_FALSE(WritePackageFile(content, file, error));
  EXPECT_EQ(error, "cannot write \"A>B\": the path exists already (error 116)");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes, error));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // no temporary file left beside it

  EXPECT_FALSE(WritePackageFile(content, dir.Path() / "no" / "such" / "folder.qxs", error));
}

// No package is larger than its bound, whatever deflate makes of its
// payloads: random bytes grow when packed.
TEST_F(PackageFileTest, NoPackageExceedsItsSizeBound) {
  std::mt19937 rng(9);
  std::vector<uint8_t> noise(300000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  const std::filesystem::path noiseFile = dir.Path() / "noise.bin";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(noiseFile, noise.data(), noise.size(), error));
  PackageContent content;
  content.AddBlock("A>noise", noise, true);
  content.AddFileBlock("A>file", noiseFile, noise.size());
  content.AddBlock("A>empty", {}, true);
  content.AddBlock("A>raw", {1, 2, 3}, false);
  content.AddBlock("B>text", std::vector<uint8_t>(100000, 'a'), true);
  content.AddString("B>words", "some words");
  content.AddNumber("B>n", ValueKind::kByte, 1);
  std::vector<uint8_t> package;
  ASSERT_TRUE(WritePackageBytes(content, PackOptions{}, package, error)) << error;
  EXPECT_GT(package.size(), 2 * noise.size());
  EXPECT_LE(package.size(), PackageSizeBound(content));
}

}  // namespace
}  // namespace qxpack
