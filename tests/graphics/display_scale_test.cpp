#include "graphics/display_scale.h"

#include <gtest/gtest.h>

#include "graphics/layer.h"

namespace {

using qxgfx::ScaleCoord;

TEST(DisplayScale, CoordinatesRoundToTheNearestPixelHalvesUpwards) {
  struct Case {
    int32_t value;
    uint32_t dpi;
    int32_t scaled;
  };
  const Case cases[] = {
      {598, 96, 598},  {598, 144, 897}, {598, 192, 1196}, {447, 144, 671},  // 670.5
      {7, 120, 9},     {10, 120, 13},   {1, 144, 2},      {-1, 144, -1},    // −1.5
      {-10, 144, -15}, {-3, 120, -4},   {0, 288, 0},      {32767, 288, 98301},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleCoord(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
  }
}

TEST(DisplayScale, AMonitorsDpiRoundsToTheNearestSupportedScaleTiesUpwards) {
  struct Case {
    uint32_t monitor, supported, percent;
  };
  const Case cases[] = {
      {0, 96, 100},    {72, 96, 100},   {96, 96, 100},   {107, 96, 100},  {108, 120, 125},
      {120, 120, 125}, {144, 144, 150}, {156, 168, 175}, {168, 168, 175}, {180, 192, 200},
      {192, 192, 200}, {216, 240, 250}, {264, 288, 300}, {600, 288, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qxgfx::NearestSupportedDpi(c.monitor), c.supported) << c.monitor;
    EXPECT_EQ(qxgfx::ScalePercent(c.supported), c.percent) << c.monitor;
  }
}

// A layer of width × height at (x, y) whose pixel (i, j) is opaque grey i + 10 j.
void Marked(CQXF_Layer& layer, int16_t x, int16_t y, uint16_t width, uint16_t height) {
  ASSERT_TRUE(layer.Create(x, y, width, height));
  for (uint32_t j = 0; j < height; ++j) {
    for (uint32_t i = 0; i < width; ++i) {
      const uint32_t at = j * width + i;
      for (uint32_t k = 0; k < 3; ++k) layer.GetPlane(k)[at] = static_cast<uint8_t>(i + 10 * j);
      layer.GetPlane(3)[at] = 255;
    }
  }
}

TEST(DisplayScale, ALayerMovesItsEdgesAndKeepsTouchingItsNeighbour) {
  struct Case {
    uint32_t dpi;
    QXRect left, right;  // two layers that share the edge x = 7 at 100 %
  };
  const Case cases[] = {
      {96, {3, 2, 7, 6}, {7, 2, 15, 6}},
      {120, {4, 3, 9, 8}, {9, 3, 19, 8}},
      {144, {5, 3, 11, 9}, {11, 3, 23, 9}},   // 4.5 rounds up
      {192, {6, 4, 14, 12}, {14, 4, 30, 12}},
  };
  for (const Case& c : cases) {
    CQXF_Layer a, b;
    Marked(a, 3, 2, 4, 4);
    Marked(b, 7, 2, 8, 4);
    ASSERT_TRUE(a.ScaleTo(c.dpi));
    ASSERT_TRUE(b.ScaleTo(c.dpi));
    const QXRect ra = a.GetBounds(), rb = b.GetBounds();
    EXPECT_EQ(ra.x0, c.left.x0) << c.dpi;
    EXPECT_EQ(ra.y0, c.left.y0) << c.dpi;
    EXPECT_EQ(ra.x1, c.left.x1) << c.dpi;
    EXPECT_EQ(ra.y1, c.left.y1) << c.dpi;
    EXPECT_EQ(rb.x0, ra.x1) << c.dpi;
    EXPECT_EQ(rb.x1, c.right.x1) << c.dpi;
  }
}

TEST(DisplayScale, DoubleScaleGivesEachPixelFourAndKeepsTheFormat) {
  CQXF_Layer layer;
  Marked(layer, 0, 0, 3, 2);
  ASSERT_TRUE(layer.DropAlpha());
  ASSERT_TRUE(layer.ScaleTo(192));
  ASSERT_EQ(layer.GetFormat(), CQXF_Image::kRGB);
  ASSERT_EQ(layer.GetWidth(), 6);
  ASSERT_EQ(layer.GetHeight(), 4);
  for (uint32_t j = 0; j < 4; ++j)
    for (uint32_t i = 0; i < 6; ++i)
      EXPECT_EQ(layer.GetPlane(1)[j * 6 + i], i / 2 + 10 * (j / 2)) << i << "," << j;
}

TEST(DisplayScale, APlaceBeyondALayersCoordinatesLeavesTheLayerAsItWas) {
  CQXF_Layer layer;
  Marked(layer, 20000, 5, 2, 2);
  EXPECT_FALSE(layer.ScaleTo(192));
  EXPECT_EQ(layer.GetError(), qxerr::kInvalidArgument);
  EXPECT_EQ(layer.GetX(), 20000);
  EXPECT_EQ(layer.GetWidth(), 2);
  EXPECT_EQ(layer.GetPlane(0)[1], 1);
  EXPECT_FALSE(layer.ScaleTo(0));
  CQXF_Layer empty;
  EXPECT_TRUE(empty.ScaleTo(192)) << "nothing to scale";
}

}  // namespace
