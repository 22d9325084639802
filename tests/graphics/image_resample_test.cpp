#include "graphics/image_resample.h"

#include <gtest/gtest.h>

#include "graphics/image.h"

namespace {

void Put(CQXF_Image& image, uint32_t x, uint32_t y, uint32_t rgba) {
  const uint32_t at = y * image.GetWidth() + x;
  for (uint32_t k = 0; k < image.GetPlaneCount(); ++k) image.GetPlane(k)[at] = uint8_t(rgba >> (8 * k));
}

uint32_t Get(const CQXF_Image& image, uint32_t x, uint32_t y) {
  const uint32_t at = y * image.GetWidth() + x;
  uint32_t rgba = 0;
  for (uint32_t k = 0; k < image.GetPlaneCount(); ++k) rgba |= uint32_t{image.GetPlane(k)[at]} << (8 * k);
  return rgba;
}

// A w × h picture of distinct opaque pixels.
void Ramp(CQXF_Image& image, uint16_t w, uint16_t h, uint8_t format) {
  ASSERT_TRUE(image.Create(w, h, format));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) Put(image, x, y, 0xFF000000u | (y * 16 + x) * 0x010305u % 0xFFFFFFu);
}

TEST(ImageResample, TheSameSizeCopiesEveryPixel) {
  for (uint8_t format : {CQXF_Image::kRGB, CQXF_Image::kRGBA}) {
    CQXF_Image source, target;
    Ramp(source, 7, 5, format);
    ASSERT_TRUE(ResampleImage(source, target, 7, 5));
    ASSERT_EQ(target.GetFormat(), format);
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 7; ++x) EXPECT_EQ(Get(target, x, y), Get(source, x, y)) << x << "," << y;
  }
}

TEST(ImageResample, HalvingAveragesEachBlockOfFour) {
  CQXF_Image source, target;
  ASSERT_TRUE(source.Create(4, 2, CQXF_Image::kRGB));
  // Left block: black and white in a checker; right block: 10, 20, 30, 41.
  Put(source, 0, 0, 0x000000);
  Put(source, 1, 0, 0xFFFFFF);
  Put(source, 0, 1, 0xFFFFFF);
  Put(source, 1, 1, 0x000000);
  Put(source, 2, 0, 10);
  Put(source, 3, 0, 20);
  Put(source, 2, 1, 30);
  Put(source, 3, 1, 41);
  ASSERT_TRUE(ResampleImage(source, target, 2, 1));
  EXPECT_EQ(Get(target, 0, 0), 0x808080u);  // 127.5 rounds up
  EXPECT_EQ(Get(target, 1, 0), 25u);        // 25.25
}

TEST(ImageResample, ThreeQuartersSplitsTheMiddlePixelBetweenItsNeighbours) {
  // 192 DPI pictures drawn at 144: four source pixels become three.
  CQXF_Image source, target;
  ASSERT_TRUE(source.Create(4, 1, CQXF_Image::kRGB));
  const uint8_t values[] = {0, 120, 240, 60};
  for (uint32_t x = 0; x < 4; ++x) Put(source, x, 0, values[x]);
  ASSERT_TRUE(ResampleImage(source, target, 3, 1));
  EXPECT_EQ(Get(target, 0, 0) & 0xFF, 30u);   // (0·3 + 120·1) / 4
  EXPECT_EQ(Get(target, 1, 0) & 0xFF, 180u);  // (120·2 + 240·2) / 4
  EXPECT_EQ(Get(target, 2, 0) & 0xFF, 105u);  // (240·1 + 60·3) / 4
}

TEST(ImageResample, TransparentPixelsLendNoColourToTheEdge) {
  CQXF_Image source, target;
  ASSERT_TRUE(source.Create(2, 2, CQXF_Image::kRGBA));
  Put(source, 0, 0, 0xFF2040E0);  // one opaque pixel
  Put(source, 1, 0, 0x00000000);  // three transparent black ones
  Put(source, 0, 1, 0x00000000);
  Put(source, 1, 1, 0x00000000);
  ASSERT_TRUE(ResampleImage(source, target, 1, 1));
  EXPECT_EQ(Get(target, 0, 0), 0x402040E0u) << "the colour stays, the alpha is a quarter";

  ASSERT_TRUE(source.Create(2, 1, CQXF_Image::kRGBA));
  Put(source, 0, 0, 0);
  Put(source, 1, 0, 0);
  ASSERT_TRUE(ResampleImage(source, target, 1, 1));
  EXPECT_EQ(Get(target, 0, 0), 0u) << "nothing covered: transparent black";
}

TEST(ImageResample, EnlargingSpreadsEachPixelOverItsArea) {
  CQXF_Image source, target;
  Ramp(source, 3, 2, CQXF_Image::kRGBA);
  ASSERT_TRUE(ResampleImage(source, target, 6, 4));
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(Get(target, x, y), Get(source, x / 2, y / 2));
}

TEST(ImageResample, AnEmptySourceOrAZeroSizeIsRefused) {
  CQXF_Image empty, source, target;
  EXPECT_FALSE(ResampleImage(empty, target, 4, 4));
  EXPECT_EQ(target.GetError(), qxerr::kInvalidArgument);
  Ramp(source, 2, 2, CQXF_Image::kRGB);
  EXPECT_FALSE(ResampleImage(source, target, 0, 4));
  EXPECT_EQ(target.GetFormat(), CQXF_Image::kEmpty);
  EXPECT_FALSE(ResampleImage(source, target, 4, 0));
}

}  // namespace
