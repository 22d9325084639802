#include "graphics/layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/mem.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "tests/graphics/package_fixture.h"

namespace {

std::vector<uint8_t> Block(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                           size_t bodySize) {
  std::vector<uint8_t> b(qxskin::kImageHeaderSize + bodySize);
  qxskin::WriteBE16(&b[qxskin::kImageLeftOffset], left);
  qxskin::WriteBE16(&b[qxskin::kImageTopOffset], top);
  qxskin::WriteBE16(&b[qxskin::kImageRightOffset], right);
  qxskin::WriteBE16(&b[qxskin::kImageBottomOffset], bottom);
  for (size_t i = 0; i < bodySize; ++i) b[qxskin::kImageHeaderSize + i] = static_cast<uint8_t>(i);
  return b;
}

TEST(LayerTest, CreateKeepsThePositionEvenWhenTheImageFails) {
  CQXF_Layer layer;
  EXPECT_FALSE(layer.Create(-5, 7, 0, 4));
  int16_t x = 0, y = 0;
  EXPECT_TRUE(layer.GetPosition(x, y));
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 7);
  ASSERT_TRUE(layer.Create(-5, -3, 10, 4));
  EXPECT_EQ(layer.GetFormat(), CQXF_Image::kRGBA);
  EXPECT_EQ(layer.GetBounds(), (QXRect{-5, -3, 5, 1}));
  EXPECT_EQ(layer.GetOpacity(), 255);
  EXPECT_TRUE(layer.IsVisible());
}

TEST(LayerTest, LoadImageBlockPlacesAndCopiesTheFourPlanes) {
  const auto block = Block(3, 4, 6, 6, 4 * 3 * 2);
  CQXF_Layer layer;
  ASSERT_TRUE(layer.LoadImageBlock(block.data(), static_cast<uint32_t>(block.size())));
  EXPECT_EQ(layer.GetBounds(), (QXRect{3, 4, 6, 6}));
  EXPECT_EQ(layer.GetFormat(), CQXF_Image::kRGBA);
  const auto* pixels = static_cast<const uint8_t*>(layer.GetPixels()->GetData());
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 24),
            std::vector<uint8_t>(block.begin() + 8, block.end()));
}

// The background of the default window: 598 x 447 at the origin.
TEST(LayerTest, LoadImageBlockOfTheWindowBackgroundSize) {
  const auto block = Block(0, 0, 598, 447, 4u * 598 * 447);
  ASSERT_EQ(block.size(), 1069232u);
  CQXF_Layer layer;
  ASSERT_TRUE(layer.LoadImageBlock(block.data(), static_cast<uint32_t>(block.size())));
  EXPECT_EQ(*(layer.GetPixelPtr(597, 446) + 3 * 598 * 447), block.back());
}

TEST(LayerTest, LoadImageBlockRejectsABodyThatDoesNotMatchItsRectangle) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  };
  const Case cases[] = {
      {"one byte short", Block(0, 0, 3, 2, 4 * 6 - 1)},
      {"one byte long", Block(0, 0, 3, 2, 4 * 6 + 1)},
      {"a mask body", Block(0, 0, 3, 2, 6)},
      {"right left of left", Block(5, 0, 2, 2, 0)},
      {"empty rectangle", Block(5, 5, 5, 9, 0)},
      {"the largest rectangle, no body", Block(0, 0, 65535, 65535, 0)},
      {"header cut", std::vector<uint8_t>(7, 0)},
  };
  for (const Case& c : cases) {
    CQXF_Layer layer;
    ASSERT_TRUE(layer.Create(1, 2, 2, 2));
    ASSERT_TRUE(layer.Fill(0x11223344, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
    EXPECT_FALSE(layer.LoadImageBlock(c.block.data(), static_cast<uint32_t>(c.block.size())))
        << c.what;
    EXPECT_EQ(layer.GetError(), qxerr::kSkinValueMissing) << c.what;
    EXPECT_EQ(layer.GetBounds(), (QXRect{1, 2, 3, 4})) << c.what;
    EXPECT_EQ(*layer.GetPixelPtr(1, 1), 0x44) << c.what;
  }
}

TEST(LayerTest, LoadImageBlockFromThePackage) {
  const auto image = Block(10, 20, 13, 22, 4 * 3 * 2);
  auto damaged = PackBlock(image);
  damaged[damaged.size() - 3] ^= 0xFF;
  const auto package = SkinPackage({{"Good", PackBlock(image)},
                                    {"Short", PackBlock(Block(0, 0, 3, 2, 4 * 6 - 1))},
                                    {"Damaged", damaged},
                                    {"Raw", image}});
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(package.data(), static_cast<uint32_t>(package.size())));

  CQXF_Layer layer;
  ASSERT_TRUE(layer.LoadImageBlock(storage, "Skin>Good")) << layer.GetError();
  EXPECT_EQ(layer.GetBounds(), (QXRect{10, 20, 13, 22}));
  EXPECT_EQ(*(layer.GetPixelPtr(2, 1) + 3 * 6), image.back());

  for (const char* path : {"Skin>Short", "Skin>Damaged", "Skin>Raw", "Skin>Missing", "Skin>Text"}) {
    CQXF_Layer other;
    EXPECT_FALSE(other.LoadImageBlock(storage, path)) << path;
    EXPECT_EQ(other.GetError(), qxerr::kSkinValueMissing) << path;
    EXPECT_EQ(other.GetPixels(), nullptr) << path;
  }
}

}  // namespace
