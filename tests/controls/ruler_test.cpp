/*
 * Shows a ruler in a window and compares the alpha it draws, pixel by pixel, with tick patterns
 * and font glyphs worked out here. ShowRuler builds the skin and the ruler; a test then changes
 * settings, calls Refresh and reads the layer back through Alpha, AlphaIs or LabelAt. Expected
 * patterns are functions of the position along the ruler and the offset across it, so one pattern
 * serves both orientations. Colours are checked on the window itself, through Pixel.
 */
#include "controls/ruler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/font.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

using Ruler = CQXF_CtrlRuler;

class RulerTest : public MoreTest {
protected:
  // A white picture of width x height at (10, 10) as the ruler's skin.
  Ruler* ShowRuler(uint16_t width, uint16_t height) {
    MoreSkin skin;
    skin.Window(400, 240, 0xFF000000)
        .Solid("UIResources>Static Images>R>Normal", 10, 10, width, height, 0xFFFFFFFF);
    // A null return lets the calling test stop with its own ASSERT, which a function returning a
    // value cannot use.
    if (!Show(skin.Build(system))) return nullptr;
    return &Add<Ruler>(qxctl::kRuler, "R");
  }
  static uint8_t Alpha(const Ruler& ruler, uint32_t x, uint32_t y) {
    const CQXF_Layer& layer = ruler.GetLayer();
    // Plane 3 is the alpha, stored row by row: (50, 19) in a layer 200 wide is index 3850.
    // Coordinates count from the layer's corner, not the window's, and are not range-checked.
    return layer.GetPlane(3)[y * layer.GetWidth() + x];
  }
  // Every pixel of the ruler's alpha is want(position, offset).
  static ::testing::AssertionResult AlphaIs(
      const Ruler& ruler, const std::function<uint8_t(uint32_t, uint32_t)>& want) {
    const CQXF_Layer& layer = ruler.GetLayer();
    const bool horizontal = layer.GetWidth() >= layer.GetHeight();
    for (uint32_t y = 0; y < layer.GetHeight(); ++y)
      for (uint32_t x = 0; x < layer.GetWidth(); ++x) {
        // The pattern takes the position along the ruler first, so x and y swap for a vertical
        // one.
        const uint8_t expected = horizontal ? want(x, y) : want(y, x);
        if (Alpha(ruler, x, y) != expected)
          return ::testing::AssertionFailure()
                 << "at (" << x << ", " << y << "): " << int(Alpha(ruler, x, y)) << " instead of "
                 << int(expected);
      }
    return ::testing::AssertionSuccess();
  }
  // Ticks reaching the far edge of a thickness, by the tick length at each position.
  static std::function<uint8_t(uint32_t, uint32_t)> Ticks(uint32_t thickness,
                                                          std::function<uint32_t(uint32_t)> tick) {
    return [thickness, tick](uint32_t p, uint32_t c) -> uint8_t {
      const uint32_t t = tick(p);
      // With thickness 20, a tick of 15 covers offsets 5 to 19. Adding on the left keeps the
      // unsigned arithmetic from wrapping when a tick is longer than the thickness.
      return t != 0 && c + t >= thickness ? 255 : 0;
    };
  }
  static uint32_t ZoomZeroTick(uint32_t p) {
    // The longest period is tested first, because 50 is also a multiple of 10 and 5.
    return p % 50 == 0 ? 15 : p % 10 == 0 ? 7 : p % 5 == 0 ? 4 : 0;
  }
  // The label's glyphs lie upright from start along a horizontal ruler,
  // 1 pixel apart, their coverage copied as it is.
  static ::testing::AssertionResult LabelAt(const Ruler& ruler, CQXF_Font& font, uint32_t start,
                                            const std::string& text) {
    uint32_t x0 = start;
    for (char c : text) {
      int16_t lb, rb, top;
      uint32_t w, h;
      const uint8_t* coverage = font.GetGlyph(uint8_t(c), lb, rb, top, w, h);
      if (!coverage) return ::testing::AssertionFailure() << "no glyph " << c;
      // Glyph row 0 is matched with layer row 0, and rows below the layer are skipped. Columns
      // have no such limit, so the label must fit the ruler's width.
      for (uint32_t y = 0; y < h && y < ruler.GetLayer().GetHeight(); ++y)
        for (uint32_t x = 0; x < w; ++x)
          if (Alpha(ruler, x0 + x, y) != coverage[y * w + x])
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" at " << start << ": glyph " << c << " differs at ("
                   << x0 + x << ", " << y << ")";
      x0 += w + 1;
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(RulerTest, TicksOfTheInitialSettingsInEveryOrientation) {
  struct Case {
    const char* what;
    uint16_t width, height;
    uint32_t thickness;
  };
  const Case cases[] = {
      {"horizontal", 200, 20, 20},
      {"vertical", 20, 200, 20},
      {"square: horizontal", 20, 20, 20},
  };
  for (const Case& c : cases) {
    Ruler* ruler = ShowRuler(c.width, c.height);
    ASSERT_NE(ruler, nullptr) << c.what;
    EXPECT_EQ(ruler->IsHorizontal(), c.width >= c.height) << c.what;
    EXPECT_TRUE(AlphaIs(*ruler, Ticks(c.thickness, ZoomZeroTick))) << c.what;
    window.reset();
  }
}

TEST_F(RulerTest, TheColoursComeFromTheSkinTheShapeFromTheMarks) {
  Ruler* ruler = ShowRuler(200, 20);
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(Pixel(10 + 50, 10 + 19), 0xFFFFFFu);  // on a major tick
  // The major tick is 15 long and starts at offset 5, so offset 4 is the last row without it.
  EXPECT_EQ(Pixel(10 + 50, 10 + 4), 0x000000u);   // above it
  EXPECT_EQ(Pixel(10 + 51, 10 + 19), 0x000000u);  // between ticks
  // Disabled: the normal picture dimmed, the same marks again.
  ruler->SetEnabled(false);
  EXPECT_EQ(ruler->GetLayer().GetOpacity(), 80);
  // No Refresh comes before this: disabling alone must leave the marks complete.
  EXPECT_TRUE(AlphaIs(*ruler, Ticks(20, ZoomZeroTick)));
  // The picture is white on black, so one blended channel repeated three times gives the whole
  // pixel.
  EXPECT_EQ(Pixel(10 + 50, 10 + 19), uint32_t(BlendChannel(0, 255, 255, 80)) * 0x010101u);
}

TEST_F(RulerTest, LabelsFollowTheZoom) {
  std::unique_ptr<CQXF_Font> font = TestFont(9);
  ASSERT_NE(font, nullptr);
  Ruler* ruler = ShowRuler(300, 20);
  ASSERT_NE(ruler, nullptr);
  ruler->SetFont(font.get());

  // Two units per pixel.
  ruler->SetZoom(-1);
  ruler->Refresh();
  EXPECT_TRUE(LabelAt(*ruler, *font, 2, "0"));
  // At this zoom position 50 stands for value 100, and its label starts 2 pixels after the tick.
  EXPECT_TRUE(LabelAt(*ruler, *font, 52, "100"));
  EXPECT_TRUE(LabelAt(*ruler, *font, 102, "200"));
  EXPECT_TRUE(LabelAt(*ruler, *font, 152, "300"));
  EXPECT_TRUE(LabelAt(*ruler, *font, 252, "500"));

  // Two pixels per unit: ticks every 2, 20 and 100 positions.
  ruler->SetZoom(1);
  // Without a font no labels are drawn, so the whole layer can be compared with ticks alone.
  ruler->SetFont(nullptr);
  ruler->Refresh();
  EXPECT_TRUE(AlphaIs(*ruler, Ticks(20, [](uint32_t p) -> uint32_t {
    // In units these are 1, 10 and 50: the shortest ticks now mark single units, where zoom 0
    // marks every fifth.
    return p % 100 == 0 ? 15 : p % 20 == 0 ? 7 : p % 2 == 0 ? 4 : 0;
  })));
  ruler->SetFont(font.get());
  ruler->Refresh();
  EXPECT_TRUE(LabelAt(*ruler, *font, 2, "0"));
  EXPECT_TRUE(LabelAt(*ruler, *font, 102, "50"));
  EXPECT_TRUE(LabelAt(*ruler, *font, 202, "100"));
}

TEST_F(RulerTest, TheOriginMovesTheTicksAndTheLabels) {
  std::unique_ptr<CQXF_Font> font = TestFont(9);
  ASSERT_NE(font, nullptr);
  Ruler* ruler = ShowRuler(200, 20);
  ASSERT_NE(ruler, nullptr);
  ruler->SetFont(font.get());
  // Value 30 at position 0: the next major tick (value 50) at position 20.
  ruler->SetOrigin(30, 0);
  ruler->Refresh();
  // Offset 5 is reached only by a tick of 15, which tells a major tick from the shorter ones.
  EXPECT_EQ(Alpha(*ruler, 20, 5), 255);
  EXPECT_TRUE(LabelAt(*ruler, *font, 22, "50"));
  EXPECT_TRUE(LabelAt(*ruler, *font, 72, "100"));
}

TEST_F(RulerTest, MarginsAndTheMarker) {
  Ruler* ruler = ShowRuler(200, 20);
  ASSERT_NE(ruler, nullptr);
  ruler->SetMargins(10, 10, 2, 3);
  ruler->SetMarker(33);
  ruler->Refresh();
  // The counters start at the first marked position.
  for (uint32_t y = 0; y < 20; ++y) {
    // The far margin of 3 ends the ticks at offset 17, and 17 - 15 = 2 is where the near margin
    // stops.
    EXPECT_EQ(Alpha(*ruler, 10, y), y >= 2 && y < 17 ? 255 : 0)
        << y;                                               // 15 long, above the far margin
    EXPECT_EQ(Alpha(*ruler, 5, y), 0) << y;                 // start margin
    EXPECT_EQ(Alpha(*ruler, 190, y), 0) << y;               // end margin
    // The marker's position counts from the ruler's edge, not from the start margin, and its dots
    // run through both margins across. Position 33 is 23 past the first mark, where no tick falls.
    EXPECT_EQ(Alpha(*ruler, 33, y), y % 2 ? 255 : 0) << y;  // dotted marker
  }
  // Position 15 is 5 past the first mark, so its tick of 4 covers offsets 13 to 16. Position 20 is
  // 10 past it, and its tick of 7 covers 10 to 16.
  EXPECT_EQ(Alpha(*ruler, 15, 16), 255);
  EXPECT_EQ(Alpha(*ruler, 15, 12), 0);
  EXPECT_EQ(Alpha(*ruler, 20, 10), 255);
  EXPECT_EQ(Alpha(*ruler, 20, 9), 0);
}

TEST_F(RulerTest, ExtremeZoomsStayWithinTheirPeriods) {
  Ruler* ruler = ShowRuler(200, 20);
  ASSERT_NE(ruler, nullptr);
  // -128 and 127 are the ends of int8_t. One ruler goes through all four zooms, so each Refresh
  // also has to replace the previous zoom's marks.
  for (int8_t zoom : {int8_t(-128), int8_t(-40), int8_t(20), int8_t(127)}) {
    ruler->SetZoom(zoom);
    ruler->Refresh();
    EXPECT_EQ(Alpha(*ruler, 0, 19), 255) << int(zoom);  // the first position is a major tick
  }
}

}  // namespace
}  // namespace qxtest
