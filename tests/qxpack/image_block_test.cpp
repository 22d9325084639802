#include "tools/qxpack/lib/image_block.h"

#include <gtest/gtest.h>

#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/png_file.h"

namespace qxpack {
namespace {

TEST(ImageBlock, ImageIsARectangleAndFourPlanes) {
  RgbaImage image;
  image.Resize(2, 1);
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
  image.pixels.assign(pixels, pixels + 8);
  const std::vector<uint8_t> expected = {0, 3, 0, 4, 0, 5, 0, 5,  // left 3, top 4, right 5, bottom 5
                                         1, 5, 2, 6, 3, 7, 4, 8};
  const std::vector<uint8_t> block = EncodeImageBlock(3, 4, image);
  EXPECT_EQ(block, expected);

  RgbaImage back;
  std::string error;
  ASSERT_TRUE(ImageFromBlock(block, back, error));
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(ImageBlock, MaskIsOnePlane) {
  const std::vector<uint8_t> block = EncodeMaskBlock(0x0102, 0, 1, 2, {129, 128});
  EXPECT_EQ(block, (std::vector<uint8_t>{1, 2, 0, 0, 1, 3, 0, 2, 129, 128}));
  std::string error;
  EXPECT_TRUE(CheckBlockBody(block, 1, error));
  EXPECT_FALSE(CheckBlockBody(block, 4, error));
  EXPECT_NE(error.find("needs 8 bytes of 4 planes, the block holds 2"), std::string::npos) << error;
}

TEST(ImageBlock, BodiesThatDoNotMatchTheirRectangleAreRefused) {
  const std::vector<std::vector<uint8_t>> cases = {
      {},                                      // no header
      {0, 0, 0, 0, 0, 1},                      // short header
      {0, 5, 0, 0, 0, 4, 0, 1},                // right before left
      {0, 0, 0, 0, 0, 2, 0, 1, 1, 2, 3, 4, 5, 6, 7},  // one byte short of 2x1x4
      {0, 0, 0, 0, 0, 1, 0, 1, 1, 2, 3, 4, 5},        // one byte too many
  };
  for (const auto& block : cases) {
    std::string error;
    RgbaImage image;
    EXPECT_FALSE(ImageFromBlock(block, image, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(PngFile, ReadsColourAndGreyFilesAndWhatTheyHeld) {
  PngPicture picture;
  std::string error;
  ASSERT_TRUE(ReadPng(test::DataDir() / "skin" / "background.png", picture, error)) << error;
  EXPECT_EQ(picture.image.width, 64u);
  EXPECT_EQ(picture.image.height, 48u);
  EXPECT_TRUE(picture.hasAlpha);
  EXPECT_FALSE(picture.isGrey);
  EXPECT_EQ(picture.image.At(0, 0)[3], 0);      // a transparent corner
  EXPECT_EQ(picture.image.At(10, 3)[0], 50);    // 40 + x
  EXPECT_EQ(picture.image.At(10, 3)[3], 255);

  ASSERT_TRUE(ReadPng(test::DataDir() / "skin" / "progress_map.png", picture, error)) << error;
  EXPECT_TRUE(picture.isGrey);
  EXPECT_FALSE(picture.hasAlpha);
  EXPECT_EQ(picture.image.At(39, 0)[0], 255);
  EXPECT_EQ(picture.image.At(39, 0)[1], 255);
  EXPECT_EQ(picture.image.At(39, 0)[3], 255);
}

TEST(PngFile, WrittenFilesReadBack) {
  test::TempDir dir;
  RgbaImage image;
  image.Resize(3, 2);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 11);
  std::string error;
  ASSERT_TRUE(WritePng(dir.Path() / "x.png", image, error)) << error;
  PngPicture picture;
  ASSERT_TRUE(ReadPng(dir.Path() / "x.png", picture, error)) << error;
  EXPECT_EQ(picture.image.pixels, image.pixels);

  const uint8_t plane[] = {0, 128, 255, 7};
  ASSERT_TRUE(WriteGreyPng(dir.Path() / "g.png", 2, 2, plane, error)) << error;
  ASSERT_TRUE(ReadPng(dir.Path() / "g.png", picture, error)) << error;
  EXPECT_TRUE(picture.isGrey);
  EXPECT_EQ(picture.image.At(1, 0)[0], 128);
}

TEST(PngFile, BrokenFilesGiveAnErrorNotACrash) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(test::DataDir() / "skin" / "logo.png", bytes, error));
  for (size_t cut : {size_t{0}, size_t{7}, size_t{8}, size_t{30}, bytes.size() - 13, bytes.size() - 1}) {
    PngPicture picture;
    EXPECT_FALSE(DecodePng(bytes.data(), cut, picture, error)) << cut;
    EXPECT_FALSE(error.empty());
  }
  std::vector<uint8_t> flipped = bytes;
  flipped[40] ^= 0xFF;  // inside the image data
  PngPicture picture;
  EXPECT_FALSE(DecodePng(flipped.data(), flipped.size(), picture, error));
}

}  // namespace
}  // namespace qxpack
