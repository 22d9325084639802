// What the package tool writes, the installer reads: image blocks and fonts
// made by qxpack's encoders load into layers and fonts unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/string.h"
#include "graphics/font.h"
#include "graphics/layer.h"
#include "graphics/text_layer.h"
#include "tools/qxpack/lib/font_renderer.h"
#include "tools/qxpack/lib/image_block.h"

namespace {

TEST(QxpackAgreementTest, ImageBlocksLoadIntoLayersOfTheirRectangle) {
  qxpack::RgbaImage image;
  image.Resize(5, 3);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 5; ++x) {
      uint8_t* p = image.At(x, y);
      p[0] = static_cast<uint8_t>(x * 40);
      p[1] = static_cast<uint8_t>(y * 70);
      p[2] = static_cast<uint8_t>(x + y);
      p[3] = static_cast<uint8_t>(255 - x * y);
    }
  }
  const std::vector<uint8_t> block = qxpack::EncodeImageBlock(12, 34, image);
  CQXF_Layer layer;
  ASSERT_TRUE(layer.LoadImageBlock(block.data(), static_cast<uint32_t>(block.size())));
  EXPECT_EQ(layer.GetBounds(), (QXRect{12, 34, 17, 37}));
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 5; ++x) {
      for (uint32_t k = 0; k < 4; ++k) {
        ASSERT_EQ(layer.GetPlane(k)[y * 5 + x], image.At(x, y)[k]) << x << "," << y << " plane " << k;
      }
    }
  }
}

TEST(QxpackAgreementTest, RenderedFontsLoadMeasureAndDraw) {
  qxpack::FontRequest desc;
  desc.file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  desc.pixelSize = 13;
  std::vector<uint8_t> payload;
  std::string error;
  ASSERT_TRUE(qxpack::RenderBitmapFont(desc, payload, error)) << error;
  CQXF_Font font;
  ASSERT_TRUE(font.LoadFromMemory(payload.data(), static_cast<uint32_t>(payload.size())));
  EXPECT_EQ(font.GetFirstChar(), 32);
  EXPECT_EQ(font.GetLastChar(), 255);
  int16_t ascent = 0, descent = 0;
  font.GetMetrics(ascent, descent);
  EXPECT_GT(ascent, 8);
  EXPECT_LT(ascent, 16);
  EXPECT_EQ(font.GetLineHeight(), ascent + descent + 1);

  int32_t oneWidth = 0, twoWidth = 0, height = 0;
  ASSERT_TRUE(font.Measure(CQXF_String("Setup"), 15, oneWidth, height));
  ASSERT_TRUE(font.Measure(CQXF_String("Setup Setup"), 15, twoWidth, height));
  EXPECT_GT(oneWidth, 20);
  EXPECT_GT(twoWidth, 2 * oneWidth);
  CQXF_TextLayer layer;
  layer.SetFont(&font);
  ASSERT_TRUE(layer.SetText("Setup", 0x00FFFFFF, 15, 0, 0));
  EXPECT_EQ(layer.GetWidth(), oneWidth);
  uint32_t ink = 0;
  for (uint32_t i = 0; i < layer.GetPlaneSize(); ++i) ink += layer.GetPlane(3)[i] > 128;
  EXPECT_GT(ink, 20u);
}

}  // namespace
