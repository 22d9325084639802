/*
 * Draws images with computable pixel values into a bottom-up, 24-bit bitmap and checks the bytes
 * in memory, then the pixels that reach a simulated screen. The fixture installs the simulated GUI
 * before each test and takes it away afterwards. MakeImage gives a source whose colours follow
 * from the coordinates. Pixel and ImagePixel turn both sides into the same 0xRRGGBB form, so a
 * test can compare them without knowing about planes, byte order or row order.
 */
#include "graphics/offscreen_bitmap.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/image.h"
#include "platform/platform.h"
#include "platform/sim/clock.h"
#include "platform/sim/sim_gui.h"

namespace {

class OffscreenBitmapTest : public testing::Test {
protected:
  // The GUI has to be in place before a test creates a bitmap. Bitmaps are locals of the test
  // bodies, so they are gone before TearDown sets the pointer back to null.
  void SetUp() override { qxp::SetGui(&gui); }
  void TearDown() override { qxp::SetGui(nullptr); }

  // An RGB(A) image whose pixel (x, y) has red x, green y and blue x + y + seed.
  static void MakeImage(CQXF_Image& image, uint16_t w, uint16_t h, uint8_t format, uint8_t seed = 0) {
    // ASSERT_TRUE can only be used in a function returning void, which is why the image is filled
    // through a reference instead of being returned.
    ASSERT_TRUE(image.Create(w, h, format));
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t i = y * w + x;
        // The casts wrap at 256, so wide images repeat: in a row of 598 pixels, x = 300 has red
        // 300 - 256 = 44.
        image.GetPlane(0)[i] = static_cast<uint8_t>(x);
        image.GetPlane(1)[i] = static_cast<uint8_t>(y);
        image.GetPlane(2)[i] = static_cast<uint8_t>(x + y + seed);
        // An alpha that is neither 0 nor 255 would change the colours if a copy blended with it;
        // the expected values take no account of it.
        if (format == CQXF_Image::kRGBA) image.GetPlane(3)[i] = 0x5A;
      }
    }
  }

  // The section's pixel (x, y) of the picture as 0xRRGGBB.
  static uint32_t Pixel(const CQXF_OffscreenBitmap& bitmap, int32_t x, int32_t y) {
    // Picture row y lies in memory row height - 1 - y: with height 2, row 0 starts one stride into
    // the buffer. Bytes are stored blue first, so p[2] is the red one.
    const uint8_t* p = bitmap.GetBits() + size_t(bitmap.GetHeight() - 1 - y) * bitmap.GetStride() + 3 * x;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }

  static uint32_t ImagePixel(const CQXF_Image& image, int32_t x, int32_t y) {
    // Image planes have no row padding, so the width alone is the step from row to row.
    const uint32_t i = uint32_t(y) * image.GetWidth() + x;
    return uint32_t{image.GetPlane(0)[i]} << 16 | uint32_t{image.GetPlane(1)[i]} << 8 | image.GetPlane(2)[i];
  }

  // Members are constructed in the order of declaration, and gui is built from clock, so clock
  // must stay first.
  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
};

TEST_F(OffscreenBitmapTest, RowsArePaddedToFourBytes) {
  struct Case {
    uint16_t width;
    uint32_t stride, padding;
  };
  // Three bytes a pixel are rounded up to the next multiple of four: 598 × 3 = 1794 becomes 1796
  // with 2 bytes of padding, while 4 × 3 = 12 needs none.
  for (const Case& c : {Case{1, 4, 1}, Case{2, 8, 2}, Case{4, 12, 0}, Case{598, 1796, 2}}) {
    CQXF_OffscreenBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(c.width, 3)) << c.width;
    EXPECT_EQ(bitmap.GetStride(), c.stride) << c.width;
    EXPECT_EQ(bitmap.GetRowPadding(), c.padding) << c.width;
  }
  // Each bitmap ended with its pass of the loop, so its destructor must have given back the GDI
  // objects.
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
}

TEST_F(OffscreenBitmapTest, CreateFailures) {
  CQXF_OffscreenBitmap bitmap;
  EXPECT_FALSE(bitmap.Create(0, 5));
  EXPECT_EQ(bitmap.GetError(), qxerr::kInvalidArgument);
  // One row would take 65535 × 3 = 196605 bytes, padded to 196608, and all rows about 12.9
  // billion, more than 32 bits can count. A size computed in 32 bits would wrap to a smaller one.
  EXPECT_FALSE(bitmap.Create(65535, 65535));
  EXPECT_EQ(bitmap.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(bitmap.GetBits(), nullptr);
  // The object that has just failed twice is used again: an error does not stop a later Create.
  ASSERT_TRUE(bitmap.Create(4, 4));
  bitmap.Release();
  EXPECT_EQ(bitmap.GetWidth(), 0);
  EXPECT_EQ(bitmap.GetStride(), 0u);
  // The bitmap is still alive here, so the count proves Release itself, not the destructor.
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
}

// The section is bottom-up: the image's top row is the last row in memory,
// each pixel blue, green, red, and the row padding is never written.
TEST_F(OffscreenBitmapTest, CopyFromTheWholeFrameTurnsRowsOver) {
  CQXF_Image image;
  MakeImage(image, 3, 2, CQXF_Image::kRGBA, 100);
  CQXF_OffscreenBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(3, 2));
  ASSERT_TRUE(bitmap.CopyFrom(image, kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  // The stride is 12: nine bytes for three pixels and three of padding. The second memory row
  // therefore starts at byte 12.
  const uint8_t* bits = bitmap.GetBits();
  // Memory row 1 is picture row 0: (0,0) = red 0, green 0, blue 100.
  EXPECT_EQ(std::vector<uint8_t>(bits + 12, bits + 24),
            (std::vector<uint8_t>{100, 0, 0, 101, 0, 1, 102, 0, 2, 0, 0, 0}));
  // Memory row 0 is picture row 1: its first pixel has red 0, green 1 and blue 0 + 1 + 100 = 101.
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 12),
            (std::vector<uint8_t>{101, 1, 0, 102, 1, 1, 103, 1, 2, 0, 0, 0}));
}

// Row widths around the sixteen-pixel blocks of the packing loop, whole
// frames and rectangles inside them.
TEST_F(OffscreenBitmapTest, CopyFromConvertsEveryWidth) {
  // A fixed seed gives the same offsets and colours on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (uint16_t w : {1, 2, 15, 16, 17, 31, 32, 33, 48, 49, 598}) {
    CQXF_Image image;
    MakeImage(image, w, 3, CQXF_Image::kRGB, static_cast<uint8_t>(rng()));
    CQXF_OffscreenBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(w, 3));
    // Narrow images start at column 0, since for w = 1 the divisor w / 2 would be zero. For w = 15
    // the start lies between 0 and 6.
    const int32_t x0 = w > 4 ? int32_t(rng() % (w / 2)) : 0;
    // Source and target start at the same point, so a pixel keeps its coordinates. The right and
    // bottom edges, w and 3, are exclusive.
    ASSERT_TRUE(bitmap.CopyFrom(image, x0, 1, x0, 1, w, 3));
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // Picture row 0 and the columns left of x0 must still hold the zeros of a new bitmap.
        const uint32_t expected = (y >= 1 && x >= x0) ? ImagePixel(image, x, y) : 0;
        ASSERT_EQ(Pixel(bitmap, x, y), expected) << "width " << w << " at " << x << "," << y;
      }
      const uint8_t* row = bitmap.GetBits() + size_t(2 - y) * bitmap.GetStride();
      for (uint32_t p = 3u * w; p < bitmap.GetStride(); ++p) ASSERT_EQ(row[p], 0) << "padding, width " << w;
    }
  }
}

TEST_F(OffscreenBitmapTest, CopyFromClampsBothRectangles) {
  CQXF_Image image;
  MakeImage(image, 6, 4, CQXF_Image::kRGB);
  struct Case {
    const char* what;
    int32_t sx, sy, x0, y0, x1, y1;
    int32_t firstX, firstY;  // bitmap pixel that receives image pixel (imageX, imageY)
    int32_t imageX, imageY;
    int32_t columns, rows;
  };
  // A start cut off at one side moves the other side along: with source and target both at x = -2,
  // two columns are dropped and image column 0 lands in bitmap column 0. From source (4, 2), a 6 ×
  // 4 image has only 2 × 2 pixels left, however large the target is.
  const Case cases[] = {
      {"inside", 1, 1, 2, 0, 4, 2, 2, 0, 1, 1, 2, 2},
      {"cut on the left and top", -2, -1, -2, -1, 3, 2, 0, 0, 0, 0, 3, 2},
      {"source runs out first", 4, 2, 0, 0, 6, 4, 0, 0, 4, 2, 2, 2},
      {"beyond the bitmap", 0, 0, 6, 0, 9, 4, 0, 0, 0, 0, 0, 0},
      {"source beyond the image", 6, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CQXF_OffscreenBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(6, 4));
    // A rectangle with nothing left after clamping counts as success, as in the last two cases.
    EXPECT_TRUE(bitmap.CopyFrom(image, c.sx, c.sy, c.x0, c.y0, c.x1, c.y1)) << c.what;
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        // With zero columns or rows this is false everywhere, so the empty cases demand an
        // untouched bitmap.
        const bool inside = x >= c.firstX && x < c.firstX + c.columns && y >= c.firstY && y < c.firstY + c.rows;
        const uint32_t expected =
            inside ? ImagePixel(image, c.imageX + x - c.firstX, c.imageY + y - c.firstY) : 0;
        ASSERT_EQ(Pixel(bitmap, x, y), expected) << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(OffscreenBitmapTest, BlitCopiesTheClampedRectangle) {
  CQXF_Image image;
  MakeImage(image, 8, 5, CQXF_Image::kRGB, 40);
  CQXF_OffscreenBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(8, 5));
  ASSERT_TRUE(bitmap.CopyFrom(image, kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  const qxp::DcHandle screen = gui.GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  // Read before anything is drawn, this colour stands for the background at the points around the
  // picture that must stay unchanged.
  const uint32_t desktop = gui.ScreenPixel(100, 100);
  // x0 = -10: drawn 10 pixels further right, from bitmap column 0.
  ASSERT_TRUE(bitmap.Blit(screen, 100, 100, -10, 0, 3, 2));
  EXPECT_EQ(gui.ScreenPixel(109, 100), desktop);
  EXPECT_EQ(gui.ScreenPixel(110, 100), ImagePixel(image, 0, 0));
  EXPECT_EQ(gui.ScreenPixel(112, 101), ImagePixel(image, 2, 1));
  // The exclusive edges 3 and 2 end the drawing before column 110 + 3 = 113 and row 100 + 2 = 102.
  EXPECT_EQ(gui.ScreenPixel(113, 100), desktop);
  EXPECT_EQ(gui.ScreenPixel(110, 102), desktop);
  ASSERT_TRUE(bitmap.Blit(screen, 200, 50, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(gui.ScreenPixel(207, 54), ImagePixel(image, 7, 4));
  // Nothing to draw: true, even without a device context.
  EXPECT_TRUE(bitmap.Blit(nullptr, 0, 0, 8, 0, 20, 5));
  EXPECT_TRUE(bitmap.Blit(screen, 0, 0, -20, -20, -1, 3));
  gui.ReleaseDC(nullptr, screen);
}

TEST_F(OffscreenBitmapTest, BlitFailures) {
  CQXF_OffscreenBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(4, 4));
  // With pixels to draw, a null context is an error; an empty rectangle succeeds without one, as
  // the test above shows.
  EXPECT_FALSE(bitmap.Blit(nullptr, 0, 0, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(bitmap.GetError(), qxerr::kInvalidArgument);
  // A released handle is not null but no longer names a context, which gives a different error
  // from the null one.
  const qxp::DcHandle gone = gui.GetDC(nullptr);
  gui.ReleaseDC(nullptr, gone);
  EXPECT_FALSE(bitmap.Blit(gone, 0, 0, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(bitmap.GetError(), qxerr::kNoDeviceContext);
}

}  // namespace
