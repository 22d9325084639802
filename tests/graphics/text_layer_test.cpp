/*
 * Renders short texts with a tiny font into a layer and compares the result pixel by pixel. Glyph
 * coverage goes into the alpha plane and the text colour into the three colour planes, so most
 * tests look at alpha alone, either as a picture of dots and hashes or as exact values. A layer
 * made with CreateFixed keeps its size, while others grow to fit the text. SetText draws at once,
 * so font and tab stops are set before it.
 */
#include "graphics/text_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/font.h"
#include "tests/graphics/font_fixture.h"

namespace {

class TextLayerTest : public testing::Test {
protected:
  void SetUp() override {
    const auto bytes = TinyFont();
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())));
  }

  // The alpha plane as rows of characters: '.' for 0, '#' for any ink.
  static std::vector<std::string> Ink(const CQXF_Image& layer) {
    std::vector<std::string> rows;
    const uint8_t* a = layer.GetPlane(3);
    for (uint32_t y = 0; y < layer.GetHeight(); ++y) {
      std::string row;
      for (uint32_t x = 0; x < layer.GetWidth(); ++x) row += a[y * layer.GetWidth() + x] ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }

  static uint8_t Alpha(const CQXF_Image& layer, uint32_t x, uint32_t y) {
    return layer.GetPlane(3)[y * layer.GetWidth() + x];
  }

  CQXF_Font font;
};

TEST_F(TextLayerTest, RenderWithoutAFontFails) {
  CQXF_TextLayer layer;
  // The layer has pixels to draw on, so the missing font is the only reason for the failure.
  ASSERT_TRUE(layer.CreateFixed(0, 0, 4, 4));
  EXPECT_FALSE(layer.Render());
  EXPECT_EQ(layer.GetError(), qxerr::kInvalidArgument);
}

TEST_F(TextLayerTest, TextWithoutInkClearsTheLayer) {
  // No characters, two that the font has no glyph for, and two that only move the pen.
  for (const char* text : {"", "\x01\xfe", "\n\t"}) {
    CQXF_TextLayer layer;
    ASSERT_TRUE(layer.CreateFixed(0, 0, 5, 3));
    // Filled with full alpha first, so leftovers would show as '#'.
    ASSERT_TRUE(layer.Fill(0xFFFFFFFF, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
    ASSERT_TRUE(layer.SetFont(&font));
    ASSERT_TRUE(layer.SetText(text, 0x00302010, 15, 0, 0)) << text;
    EXPECT_EQ(Ink(layer), std::vector<std::string>(3, ".....")) << text;
    EXPECT_EQ(*layer.GetPixelPtr(4, 2), 0x10);
    // Planes follow one another, each 5 × 3 = 15 bytes, so this is the same pixel two planes on.
    // The colour is written even though no glyph is drawn.
    EXPECT_EQ(*(layer.GetPixelPtr(4, 2) + 15 * 2), 0x30);
  }
}

TEST_F(TextLayerTest, GlyphsGoIntoTheAlphaPlaneInTheLayersColour) {
  CQXF_TextLayer layer;
  EXPECT_FALSE(layer.SetFont(nullptr));
  layer.SetFont(&font);
  ASSERT_TRUE(layer.SetText("A", 0x00332211, 15, 50, 50));  // start ignored: auto size
  // One empty column before the glyph and two of ink make up the width.
  ASSERT_EQ(layer.GetWidth(), 3);
  ASSERT_EQ(layer.GetHeight(), 3);
  EXPECT_EQ(Ink(layer), (std::vector<std::string>{".##", ".##", ".##"}));
  EXPECT_EQ(Alpha(layer, 1, 0), 10);
  EXPECT_EQ(Alpha(layer, 2, 2), 15);
  // The lowest byte of 0x00332211 goes to plane 0 and the next ones to planes 1 and 2: 0x11, 0x22,
  // 0x33.
  for (uint32_t k = 0; k < 3; ++k) {
    const uint8_t* plane = layer.GetPlane(k);
    EXPECT_EQ(std::vector<uint8_t>(plane, plane + 9), std::vector<uint8_t>(9, 0x11 * (k + 1)));
  }
}

// Colour 0 replaces only the alpha plane: the letters show the pixels put
// into the colour planes beforehand.
TEST_F(TextLayerTest, ColourZeroKeepsTheColourPlanes) {
  CQXF_TextLayer layer;
  ASSERT_TRUE(layer.CreateFixed(0, 0, 3, 3));
  // Leaves 0x66 in plane 0 and 0x44 in plane 2. Full alpha everywhere would show as ink outside
  // the letter if the text did not replace it.
  ASSERT_TRUE(layer.Fill(0xFF445566, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  layer.SetFont(&font);
  ASSERT_TRUE(layer.SetText("A", 0, 15, 0, 0));
  EXPECT_EQ(Ink(layer), (std::vector<std::string>{".##", ".##", ".##"}));
  EXPECT_EQ(*layer.GetPixelPtr(0, 0), 0x66);
  EXPECT_EQ(*(layer.GetPixelPtr(2, 2) + 9 * 2), 0x44);
}

TEST_F(TextLayerTest, LayoutOfBearingsTabsAndLines) {
  struct Case {
    const char* what;
    const char* text;
    uint16_t width, height;
    int32_t startX, startY;
    std::vector<uint16_t> tabs;
    std::vector<std::string> ink;
  };
  // "A" inks columns 1 and 2 of its cell and moves the pen by 4. In "AB" the pen is at 4 and B is
  // drawn from column 2, two further left, but as the first glyph it starts exactly at startX.
  // With stops 10 and 4, the A's start at 0, 10 and 4. The third tab finds no stop and leaves the
  // pen at 8, so the last A inks columns 9 and 10. In that case startY = -2 leaves only the
  // glyphs' third row visible.
  const Case cases[] = {
      {"negative left bearing starts at the line start", "B", 6, 3, 2, 0, {},
       {"......", "...##.", "..#.#."}},
      {"and is pulled back after another glyph", "AB", 6, 3, 0, 0, {},
       {".##...", ".####.", ".##.#."}},
      {"tab stops are absolute and may move back", "A\tA\tA\tA", 14, 1, 0, -2, {10, 4},
       {".##..##..####."}},
      {"the tab cursor restarts on every line", "\tA\n\tA", 14, 4, 0, 0, {10},
       {"...........##.", "...........##.", "...........##.", "...........##."}},
      {"a new line returns to the start x", "A\nA", 5, 6, 2, 0, {},
       {"...##", "...##", "...##", "...##", "...##", "...##"}},
      {"glyphs are clipped on every side", "AAA", 5, 2, -1, -1, {},
       {"##..#", "##..#"}},
  };
  for (const Case& c : cases) {
    CQXF_TextLayer layer;
    ASSERT_TRUE(layer.CreateFixed(0, 0, c.width, c.height));
    // Added in the order given, not sorted, since the first tab of a line takes the first stop.
    for (uint16_t stop : c.tabs) layer.TabStops.Add(stop);
    layer.SetFont(&font);
    ASSERT_TRUE(layer.SetText(c.text, 0x00FFFFFF, 3, c.startX, c.startY)) << c.what;
    EXPECT_EQ(Ink(layer), c.ink) << c.what;
  }
}

TEST_F(TextLayerTest, LaterGlyphsReplaceOnlyWhereTheyHaveInk) {
  CQXF_TextLayer layer;
  layer.SetFont(&font);
  ASSERT_TRUE(layer.SetText("AC", 0x00FFFFFF, 15, 0, 0));
  // A alone is 3 × 3. C reaches one row lower but stands over A's columns, so only the height
  // grows.
  ASSERT_EQ(layer.GetWidth(), 3);
  ASSERT_EQ(layer.GetHeight(), 4);
  // C lands on A's last row: its 0 keeps A's 14, its 99 replaces A's 15.
  EXPECT_EQ(Alpha(layer, 1, 2), 14);
  EXPECT_EQ(Alpha(layer, 2, 2), 99);
  EXPECT_EQ(Alpha(layer, 1, 3), 98);
  EXPECT_EQ(Alpha(layer, 2, 3), 0);
}

TEST_F(TextLayerTest, AnAutoSizeLayerGrowsButNeverShrinks) {
  CQXF_TextLayer layer;
  ASSERT_TRUE(layer.Create(4, 5, 10, 1));
  layer.SetFont(&font);
  // Wider than needed, too low: grows to the text's height, keeps its width.
  ASSERT_TRUE(layer.SetText("A", 0x00FFFFFF, 15, 0, 0));
  EXPECT_EQ(layer.GetWidth(), 10);
  EXPECT_EQ(layer.GetHeight(), 3);
  EXPECT_EQ(layer.GetBounds(), (QXRect{4, 5, 14, 8}));
  // An empty text needs no room, yet the size reached so far is kept.
  ASSERT_TRUE(layer.SetText("", 0x00FFFFFF, 15, 0, 0));
  EXPECT_EQ(layer.GetWidth(), 10);
  EXPECT_EQ(layer.GetHeight(), 3);
  ASSERT_TRUE(layer.SetText("AAA", 0x00FFFFFF, 15, 0, 0));
  // The third A starts at 8 and its ink ends in column 10, which makes 11 columns.
  EXPECT_EQ(layer.GetWidth(), 11);
  EXPECT_EQ(Ink(layer)[0], ".##..##..##");
}

TEST_F(TextLayerTest, AFontThatNeverLoadedDrawsNothing) {
  CQXF_Font empty;
  CQXF_TextLayer layer;
  ASSERT_TRUE(layer.CreateFixed(0, 0, 3, 3));
  layer.SetFont(&font);
  ASSERT_TRUE(layer.SetText("A", 0x00FFFFFF, 15, 0, 0));
  // Changing the font redraws the present text at once. The call reports the unusable font, and
  // the letter drawn before is cleared instead of being left behind.
  EXPECT_FALSE(layer.SetFont(&empty));
  EXPECT_EQ(layer.GetError(), qxerr::kEmptyBuffer);
  EXPECT_EQ(Ink(layer), std::vector<std::string>(3, "..."));
}

}  // namespace
