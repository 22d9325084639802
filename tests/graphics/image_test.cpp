#include "graphics/image.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/alloc.h"
#include "foundation/mem.h"

namespace {

std::vector<uint8_t> Plane(const CQXF_Image& image, uint32_t k) {
  const uint8_t* p = image.GetPlane(k);
  return std::vector<uint8_t>(p, p + image.GetPlaneSize());
}

// A 10 x 10 RGBA image whose planes hold 1, 2, 3 and 4.
void MakeMarked(CQXF_Image& image, uint16_t w = 10, uint16_t h = 10) {
  ASSERT_TRUE(image.Create(w, h, CQXF_Image::kRGBA));
  ASSERT_TRUE(image.Fill(0x04030201, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
}

TEST(ImageTest, CreateSizesThePlanesAndRejectsBadArguments) {
  CQXF_Image image;
  EXPECT_TRUE(image.Create(7, 5, CQXF_Image::kRGB));
  EXPECT_EQ(image.GetPixels()->GetSize(), 3u * 7 * 5);
  EXPECT_TRUE(image.Create(7, 5, CQXF_Image::kRGBA));
  EXPECT_EQ(image.GetPixels()->GetSize(), 4u * 7 * 5);
  uint16_t w = 0, h = 0;
  EXPECT_TRUE(image.GetSize(w, h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);

  EXPECT_FALSE(image.Create(0, 10, CQXF_Image::kRGBA));
  EXPECT_EQ(image.GetError(), qxerr::kNone);
  EXPECT_EQ(image.GetPixels(), nullptr);

  ASSERT_TRUE(image.Create(7, 5, CQXF_Image::kRGBA));
  EXPECT_FALSE(image.Create(7, 5, 3));
  EXPECT_EQ(image.GetError(), qxerr::kInvalidArgument);
  EXPECT_EQ(image.GetPixels(), nullptr);
  EXPECT_EQ(image.GetFormat(), CQXF_Image::kEmpty);
  EXPECT_EQ(image.GetWidth(), 0);
}

// 32768 * 32768 * 4 is exactly 2^32: in 32-bit arithmetic the buffer size
// would wrap to 0 and every later write would run past it.
TEST(ImageTest, CreateRefusesSizesBeyondA32BitBuffer) {
  CQXF_Image image;
  EXPECT_FALSE(image.Create(32768, 32768, CQXF_Image::kRGBA));
  EXPECT_EQ(image.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(image.GetPixels(), nullptr);
  EXPECT_FALSE(image.Create(65535, 65535, CQXF_Image::kRGB));
  EXPECT_EQ(image.GetError(), qxerr::kOutOfMemory);
}

TEST(ImageTest, CreateWithoutMemoryLeavesTheImageEmpty) {
  for (uint32_t nth : {1u, 2u}) {  // the buffer object, then its block
    CQXF_Image image;
    ASSERT_TRUE(image.Create(4, 4, CQXF_Image::kRGB));
    qxf::FailNthAllocation(nth);
    EXPECT_FALSE(image.Create(8, 8, CQXF_Image::kRGBA)) << nth;
    qxf::FailNthAllocation(0);
    EXPECT_EQ(image.GetError(), qxerr::kOutOfMemory) << nth;
    EXPECT_EQ(image.GetPixels(), nullptr) << nth;
    EXPECT_EQ(image.GetWidth(), 0) << nth;
  }
}

TEST(ImageTest, FillClampsTheRectangleInEverySelectedPlane) {
  CQXF_Image image;
  MakeMarked(image);
  ASSERT_TRUE(image.Fill(0xA0B0C0D0, 255, -5, -5, 3, 3));
  const uint8_t colour[4] = {0xD0, 0xC0, 0xB0, 0xA0};
  for (uint32_t k = 0; k < 4; ++k) {
    const auto plane = Plane(image, k);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const uint8_t expected = (x < 3 && y < 3) ? colour[k] : static_cast<uint8_t>(k + 1);
        ASSERT_EQ(plane[y * 10 + x], expected) << "plane " << k << " at " << x << "," << y;
      }
    }
  }
}

TEST(ImageTest, FillPlaneMaskSelectsPlanesBelowThePlaneCount) {
  CQXF_Image rgba;
  MakeMarked(rgba);
  ASSERT_TRUE(rgba.Fill(0xEEEEEEEE, 8, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(Plane(rgba, 0), std::vector<uint8_t>(100, 1));
  EXPECT_EQ(Plane(rgba, 2), std::vector<uint8_t>(100, 3));
  EXPECT_EQ(Plane(rgba, 3), std::vector<uint8_t>(100, 0xEE));

  CQXF_Image rgb;
  ASSERT_TRUE(rgb.Create(4, 4, CQXF_Image::kRGB));
  ASSERT_TRUE(rgb.Fill(0x030201, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_TRUE(rgb.Fill(0xEEEEEEEE, 8, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(Plane(rgb, k), std::vector<uint8_t>(16, k + 1));
}

TEST(ImageTest, OnlyAllFourMarkersMeanTheWholeImage) {
  struct Case {
    int32_t x0, y0, x1, y1;
    int filledColumns, filledRows;
  };
  const Case cases[] = {
      {kNoCoord, kNoCoord, kNoCoord, kNoCoord, 10, 10},
      {kNoCoord, 0, 5, 10, 5, 10},
      {kNoCoord, kNoCoord, 5, kNoCoord, 0, 0},  // y1 = -32000: an empty range
      {3, 3, 3, 8, 0, 0},
      {20, 0, 30, 10, 0, 0},
  };
  for (const Case& c : cases) {
    CQXF_Image image;
    MakeMarked(image);
    ASSERT_TRUE(image.Fill(0, 1, c.x0, c.y0, c.x1, c.y1));
    const auto red = Plane(image, 0);
    int zeros = 0;
    for (uint8_t v : red) zeros += v == 0;
    EXPECT_EQ(zeros, c.filledColumns * c.filledRows) << c.x0 << "," << c.y0 << "," << c.x1;
    if (c.filledColumns > 0) {
      EXPECT_EQ(red[c.filledColumns - 1], 0);
    }
  }
}

TEST(ImageTest, EmptyImageReportsErrorTwo) {
  CQXF_Image image;
  EXPECT_FALSE(image.Fill(0, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(image.GetError(), qxerr::kEmptyBuffer);
  image.ClearError();
  EXPECT_FALSE(image.DropAlpha());
  EXPECT_EQ(image.GetError(), qxerr::kEmptyBuffer);
  image.ClearError();
  EXPECT_EQ(image.GetPixelPtr(0, 0), nullptr);
  EXPECT_EQ(image.GetError(), qxerr::kEmptyBuffer);
}

TEST(ImageTest, DropAlphaKeepsTheColourPlanes) {
  CQXF_Image image;
  MakeMarked(image, 6, 3);
  ASSERT_TRUE(image.Fill(0x000000FF, 1, 1, 1, 2, 2));
  const auto red = Plane(image, 0);
  ASSERT_TRUE(image.DropAlpha());
  EXPECT_EQ(image.GetFormat(), CQXF_Image::kRGB);
  EXPECT_EQ(image.GetPixels()->GetSize(), 3u * 6 * 3);
  EXPECT_EQ(Plane(image, 0), red);
  EXPECT_EQ(Plane(image, 1), std::vector<uint8_t>(18, 2));
  EXPECT_EQ(Plane(image, 2), std::vector<uint8_t>(18, 3));
  EXPECT_EQ(image.GetPlane(3), nullptr);
  EXPECT_TRUE(image.DropAlpha());
  EXPECT_EQ(image.GetPixels()->GetSize(), 3u * 6 * 3);
}

TEST(ImageTest, GetPixelPtrAddressesPlaneZero) {
  CQXF_Image image;
  MakeMarked(image, 5, 4);
  uint8_t* base = image.GetPixelPtr(0, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(image.GetPixelPtr(3, 2), base + 2 * 5 + 3);
  EXPECT_EQ(*(image.GetPixelPtr(4, 3) + 3 * 5 * 4), 4);  // alpha plane
  EXPECT_EQ(image.GetPixelPtr(5, 0), nullptr);
  EXPECT_EQ(image.GetError(), qxerr::kInvalidArgument);
  EXPECT_EQ(image.GetPixelPtr(0, 4), nullptr);
  EXPECT_NE(image.GetPixelPtr(4, 3), nullptr);
  EXPECT_EQ(image.GetError(), qxerr::kNone);
}

}  // namespace
