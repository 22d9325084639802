#include "controls/scroll_thumb.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/layer.h"

namespace {

using qxctl::ThumbSegments;

TEST(ThumbLength, ShareOfTheTrackBeforeTheSegmentLimits) {
  struct Case {
    int32_t track;
    uint32_t range, page;
    int32_t wanted;
  };
  const Case cases[] = {
      {300, 100, 21, 63}, {300, 200, 21, 31}, {300, 400, 21, 15},
      {300, 21, 21, 300},  // range = page fills the track
      {300, 0, 0, 300},    // an empty range too
      {300, 100, 0, 0},    // no page: no thumb wanted
      {7, 100, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qxctl::WantedThumbLength(c.track, c.range, c.page), c.wanted)
        << c.track << " " << c.range << " " << c.page;
  }
}

TEST(ThumbLength, LeadAndTrailAlwaysDrawnRepeatNeverPastTheTrack) {
  const ThumbSegments seg{4, 1, 4};
  struct Case {
    int32_t track;
    uint32_t range, page;
    int32_t length, stretch;
  };
  const Case cases[] = {
      {300, 400, 21, 15, 7},   // 15 wanted: 4 + 7 + 4
      {300, 10000, 21, 8, 0},  // wanted 0: still lead and trail
      {300, 21, 21, 300, 292},
      {6, 21, 21, 8, 0},  // a track shorter than lead and trail
  };
  for (const Case& c : cases) {
    const qxctl::ThumbSize size = qxctl::ComputeThumbSize(c.track, c.range, c.page, seg);
    EXPECT_EQ(size.length, c.length) << c.track << " " << c.range;
    EXPECT_EQ(size.stretch, c.stretch) << c.track << " " << c.range;
  }
}

// A four-plane map of width x height; marks[i] is "RGB" of pixel i along the
// axis (at column 0 or row 0), 'x' for 255 and '.' for anything else.
std::vector<uint8_t> SegmentMap(uint32_t width, uint32_t height, bool vertical,
                                const std::vector<const char*>& marks) {
  std::vector<uint8_t> map(4 * width * height, 0);
  const uint32_t plane = width * height;
  for (size_t i = 0; i < marks.size(); ++i) {
    const uint32_t at = vertical ? uint32_t(i) * width : uint32_t(i);
    for (uint32_t p = 0; p < 3; ++p) map[p * plane + at] = marks[i][p] == 'x' ? 255 : 254;
    map[3 * plane + at] = 255;
  }
  return map;
}

TEST(ThumbSegmentMap, CountsRedBlueGreenAlongTheAxisOnly) {
  // Red counts toward the lead, blue toward the repeat, green toward the
  // trail; a pixel may count toward several.
  const std::vector<const char*> marks = {"x..", "x..", "x.x", "..x", ".x.", ".x.", "...", "xx."};
  std::vector<uint8_t> vertical = SegmentMap(3, 8, true, marks);
  // Columns other than 0 take no part.
  for (uint32_t p = 0; p < 3; ++p) vertical[p * 24 + 1] = 255;
  const ThumbSegments v = qxctl::CountThumbSegments(vertical.data(), 3, 8, true);
  EXPECT_EQ(v.lead, 4);
  EXPECT_EQ(v.repeat, 2);
  EXPECT_EQ(v.trail, 3);

  std::vector<uint8_t> horizontal = SegmentMap(8, 2, false, marks);
  for (uint32_t p = 0; p < 3; ++p) horizontal[p * 16 + 8] = 255;  // row 1 takes no part
  const ThumbSegments h = qxctl::CountThumbSegments(horizontal.data(), 8, 2, false);
  EXPECT_EQ(h.lead, 4);
  EXPECT_EQ(h.repeat, 2);
  EXPECT_EQ(h.trail, 3);
}

TEST(ThumbPlace, OffsetAndPositionAreInverse) {
  // Track 300, thumb 63, 79 positions: 237 / 79 = 3 pixels a unit.
  EXPECT_EQ(qxctl::ThumbOffset(300, 63, 100, 21, 0), 0);
  EXPECT_EQ(qxctl::ThumbOffset(300, 63, 100, 21, 10), 30);
  EXPECT_EQ(qxctl::ThumbOffset(300, 63, 100, 21, 79), 237);
  EXPECT_EQ(qxctl::ThumbOffset(300, 300, 21, 21, 0), 0);
  for (uint32_t p : {0u, 1u, 40u, 79u}) {
    EXPECT_EQ(qxctl::PositionFromOffset(qxctl::ThumbOffset(300, 63, 100, 21, p), 300, 63, 100, 21),
              p);
  }
  EXPECT_EQ(qxctl::PositionFromOffset(2, 300, 63, 100, 21), 0u);  // truncated
  EXPECT_EQ(qxctl::PositionFromOffset(-5, 300, 63, 100, 21), 0u);
  EXPECT_EQ(qxctl::PositionFromOffset(400, 300, 63, 100, 21), 79u);
  // A thumb that cannot move stands for position 0.
  EXPECT_EQ(qxctl::PositionFromOffset(0, 300, 300, 100, 21), 0u);
  EXPECT_EQ(qxctl::PositionFromOffset(10, 300, 63, 21, 21), 0u);
}

// Pixel value of a test thumb image: plane p, along-axis pixel a, across c.
uint8_t ThumbPixel(uint32_t p, int32_t a, int32_t c) { return uint8_t(1 + p * 64 + a * 8 + c); }

// A thumb image `across` wide and `along` long, pixels marked by ThumbPixel.
std::vector<uint8_t> ThumbImage(int32_t along, int32_t across, bool vertical) {
  const int32_t w = vertical ? across : along;
  const int32_t h = vertical ? along : across;
  std::vector<uint8_t> image(4 * size_t(w * h));
  for (uint32_t p = 0; p < 4; ++p)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        image[p * w * h + y * w + x] = vertical ? ThumbPixel(p, y, x) : ThumbPixel(p, x, y);
  return image;
}

TEST(ThumbDrawing, LeadRepeatTiledAndTrailAlongEitherAxis) {
  // Lead 2, repeat 2, trail 1; stretched by 5: image pixels 0 1 | 2 3 2 3 2 | 4.
  const ThumbSegments seg{2, 2, 1};
  const qxctl::ThumbSize size{8, 5};
  const int32_t expected[] = {0, 1, 2, 3, 2, 3, 2, 4};
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    // The image is 2 across and sits one pixel into the 4-pixel-wide bounds.
    const std::vector<uint8_t> image = ThumbImage(5, 2, vertical);
    const QXRect bounds = vertical ? QXRect{10, 0, 14, 5} : QXRect{0, 20, 5, 24};
    const QXRect rect = vertical ? QXRect{11, 0, 13, 5} : QXRect{0, 21, 5, 23};
    CQXF_Layer layer;
    ASSERT_TRUE(vertical ? layer.Create(10, 0, 4, 12) : layer.Create(0, 20, 12, 4));
    layer.Fill(0xFFFFFFFF, 0xF, 0, 0, 12, 12);
    qxctl::StretchThumb(layer, image.data(), rect, bounds, vertical, seg, size);
    for (int32_t a = 0; a < 12; ++a) {
      for (int32_t c = 0; c < 4; ++c) {
        const int32_t x = vertical ? c : a;
        const int32_t y = vertical ? a : c;
        for (uint32_t p = 0; p < 4; ++p) {
          const bool drawn = a < 8 && c >= 1 && c <= 2;
          const uint8_t want = drawn ? ThumbPixel(p, expected[a], c - 1) : 0;
          ASSERT_EQ(layer.GetPlane(p)[y * layer.GetWidth() + x], want)
              << "along " << a << " across " << c << " plane " << p;
        }
      }
    }
  }
}

TEST(ThumbDrawing, StaysInsideImageAndLayer) {
  // The map promises a trail the image does not have, the thumb is longer
  // than the layer, and the image is wider than the layer: what is missing
  // stays transparent and nothing outside either is touched.
  const ThumbSegments seg{2, 0, 6};
  const qxctl::ThumbSize size{12, 4};
  const std::vector<uint8_t> image = ThumbImage(4, 6, true);
  CQXF_Layer layer;
  ASSERT_TRUE(layer.Create(0, 0, 4, 10));
  qxctl::StretchThumb(layer, image.data(), QXRect{-1, 0, 5, 4}, QXRect{0, 0, 4, 4}, true, seg,
                      size);
  // Rows 0, 1 lead; 2..5 the first repeat pixel (no repeat: pixel 2 each
  // time); 6, 7 the trail's first image rows 2 and 3; beyond, nothing.
  const int32_t source[] = {0, 1, 2, 2, 2, 2, 2, 3, -1, -1};
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      const uint8_t want = source[y] < 0 ? 0 : ThumbPixel(0, source[y], x + 1);
      EXPECT_EQ(layer.GetPlane(0)[y * 4 + x], want) << y << "," << x;
    }
  }
}

TEST(ThumbPaging, DirectionFromThePointAndTheThumb) {
  EXPECT_EQ(qxctl::PageDirection(99, 100, 163), -1);
  EXPECT_EQ(qxctl::PageDirection(100, 100, 163), 0);
  EXPECT_EQ(qxctl::PageDirection(163, 100, 163), 0);  // exactly on the end
  EXPECT_EQ(qxctl::PageDirection(164, 100, 163), 1);
}

}  // namespace
