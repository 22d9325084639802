#include "graphics/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/string.h"
#include "storage/storage.h"
#include "tests/graphics/font_fixture.h"
#include "tests/graphics/package_fixture.h"

namespace {

bool Load(CQXF_Font& font, const std::vector<uint8_t>& bytes) {
  return font.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TEST(FontTest, MetricsComeFromTheSmallestTopAndLargestBottom) {
  // Tops -12 and -2, bottoms -2 and 3.
  const auto bytes = MakeFont(32, 191,
                              {{'X', {0, 1, -12, 4, 10, std::vector<uint8_t>(40, 255)}},
                               {'g', {0, 1, -2, 3, 5, std::vector<uint8_t>(15, 128)}}});
  CQXF_Font font;
  ASSERT_TRUE(Load(font, bytes));
  EXPECT_EQ(font.GetFirstChar(), 32);
  EXPECT_EQ(font.GetLastChar(), 191);
  int16_t ascent = 0, descent = 0;
  EXPECT_TRUE(font.GetMetrics(ascent, descent));
  EXPECT_EQ(ascent, 12);
  EXPECT_EQ(descent, 3);
  EXPECT_EQ(font.GetLineHeight(), 16);

  int16_t lb = 9, rb = 9, top = 9;
  uint32_t w = 9, h = 9;
  const uint8_t* coverage = font.GetGlyph('g', lb, rb, top, w, h);
  ASSERT_NE(coverage, nullptr);
  EXPECT_EQ(lb, 0);
  EXPECT_EQ(rb, 1);
  EXPECT_EQ(top, -2);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 5u);
  EXPECT_EQ(coverage[14], 128);
  EXPECT_EQ(font.GetGlyph(31, lb, rb, top, w, h), nullptr);
  EXPECT_EQ(font.GetError(), qxerr::kCharOutOfRange);
  EXPECT_EQ(font.GetGlyph(192, lb, rb, top, w, h), nullptr);
}

TEST(FontTest, AFontEndingAtCode255Loads) {
  const auto bytes = MakeFont(250, 255, {{255, {0, 0, -1, 1, 1, {7}}}});
  CQXF_Font font;
  ASSERT_TRUE(Load(font, bytes));
  int16_t lb, rb, top;
  uint32_t w, h;
  const uint8_t* coverage = font.GetGlyph(255, lb, rb, top, w, h);
  ASSERT_NE(coverage, nullptr);
  EXPECT_EQ(*coverage, 7);
}

TEST(FontTest, DamagedResourcesAreRejected) {
  auto badMagic = TinyFont();
  badMagic[3] = '1';
  auto cutInCoverage = TinyFont();
  cutInCoverage.pop_back();
  auto cutInRecord = MakeFont(65, 66, {{'A', {0, 0, 0, 1, 1, {5}}}});
  cutInRecord.resize(cutInRecord.size() - 2);
  // Width and height claim 255 * 255 coverage bytes that are not there.
  const auto huge = std::vector<uint8_t>{'Q', 'X', 'F', '2', 65, 65, 0, 0, 0, 255, 255, 1, 2, 3};
  const auto reversed = std::vector<uint8_t>{'Q', 'X', 'F', '2', 66, 65, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"bad magic", badMagic},
      {"coverage cut", cutInCoverage},
      {"record cut", cutInRecord},
      {"coverage beyond the data", huge},
      {"first above last", reversed},
      {"header only", {'Q', 'X', 'F', '2', 32}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    for (const bool inPlace : {false, true}) {
      CQXF_Font font;
      ASSERT_TRUE(Load(font, TinyFont()));
      const uint32_t size = static_cast<uint32_t>(c.bytes.size());
      EXPECT_FALSE(inPlace ? font.LoadInPlace(c.bytes.data(), size) : Load(font, c.bytes)) << c.what;
      EXPECT_EQ(font.GetError(), qxerr::kFontInvalid) << c.what;
      EXPECT_FALSE(font.IsLoaded()) << c.what;
      EXPECT_EQ(font.GetFirstChar(), 0) << c.what;
      EXPECT_FALSE(font.HasGlyph('A')) << c.what;
    }
  }
}

TEST(FontTest, LoadFromThePackage) {
  auto badMagic = TinyFont();
  badMagic[0] = 'X';
  auto damaged = PackBlock(TinyFont());
  damaged[damaged.size() - 2] ^= 0x5A;
  const auto package = SkinPackage({{"Tiny", PackBlock(TinyFont())},
                                    {"BadMagic", PackBlock(badMagic)},
                                    {"Damaged", damaged}});
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(package.data(), static_cast<uint32_t>(package.size())));
  CQXF_Font font;
  ASSERT_TRUE(font.Load(storage, "Skin>Tiny")) << font.GetError();
  EXPECT_EQ(font.GetLastChar(), 'C');
  EXPECT_EQ(font.GetLineHeight(), 5);

  struct Case {
    const char* path;
    uint16_t error;
  };
  CQXF_ZipBlock unpacker;
  unpacker.SetMode(CQXF_ZipBlock::kUnpack);
  unpacker.SetInput(damaged.data(), static_cast<uint32_t>(damaged.size()));
  ASSERT_FALSE(unpacker.Process());
  CQXF_Mem unused;
  storage.GetBlock("Skin>Missing", unused);
  const uint16_t missing = storage.GetError();
  ASSERT_NE(missing, qxerr::kNone);
  for (const Case& c : {Case{"Skin>BadMagic", qxerr::kFontInvalid},
                        Case{"Skin>Damaged", unpacker.GetError()},
                        Case{"Skin>Missing", missing}}) {
    EXPECT_FALSE(font.Load(storage, c.path)) << c.path;
    EXPECT_EQ(font.GetError(), c.error) << c.path;
    EXPECT_FALSE(font.IsLoaded()) << c.path;
  }
}

TEST(FontTest, MeasureOfAFontNotLoadedLeavesTheOutputs) {
  CQXF_Font font;
  int32_t w = 77, h = 88;
  EXPECT_FALSE(font.Measure(CQXF_String("A"), 15, w, h));
  EXPECT_EQ(font.GetError(), qxerr::kEmptyBuffer);
  EXPECT_EQ(w, 77);
  EXPECT_EQ(h, 88);
}

TEST(FontTest, MeasureLaysOutLinesAndBearings) {
  CQXF_Font font;
  ASSERT_TRUE(Load(font, TinyFont()));
  struct Case {
    const char* text;
    uint32_t spacing;
    int32_t width, height;
  };
  const Case cases[] = {
      {"", 15, 0, 0},
      {"\x01\x7f\xff", 15, 0, 0},   // bytes outside the font
      {"A", 15, 3, 3},             // the right bearing is not counted
      {"AA", 15, 7, 3},
      {"A A", 15, 9, 3},
      {"A\tA\r", 15, 7, 3},        // tabs and returns are skipped
      {"B", 15, 3, 3},             // negative bearing at the line start: shifted right
      {"AB", 15, 5, 3},            // not at the line start: pulled back
      {"A\nB", 15, 3, 15 + 3 - 2 + 2},
      {"A\n\n", 15, 3, 3},         // empty lines add no height
      {"AC", 15, 3, 4},
  };
  for (const Case& c : cases) {
    int32_t w = -1, h = -1;
    ASSERT_TRUE(font.Measure(CQXF_String(c.text), c.spacing, w, h)) << c.text;
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
}

// The layout of lines measures a text a piece at a time and looks for the
// longest start that fits: both must come to what Measure finds of it whole.
TEST(FontTest, PiecesAndStartsOfATextMeasureAsTheWholeDoes) {
  const auto bytes = TinyFont();
  CQXF_Font font;
  ASSERT_TRUE(font.LoadInPlace(bytes.data(), static_cast<uint32_t>(bytes.size())));
  const auto width = [&](const uint8_t* text, uint32_t length) {
    int32_t w = -1, h = -1;
    EXPECT_TRUE(font.Measure(text, length, 15, w, h));
    return w;
  };
  for (const char* text : {"", "\x01\x7f\xff", "A", "AA", "A A", "A\tA\r", "B", "AB", "BAB", "A\nB", "AC", "A\x01B B\nBB"}) {
    const auto* data = reinterpret_cast<const uint8_t*>(text);
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    for (uint32_t split = 0; split <= length; ++split) {
      CQXF_Font::Pen pen;
      font.Advance(pen, data, split);
      font.Advance(pen, data + split, length - split);
      EXPECT_EQ(pen.ink, width(data, length)) << text << " split at " << split;
      // The longest start at most as wide as this one.
      const int32_t room = width(data, split);
      uint32_t longest = length;
      while (width(data, longest) > room) --longest;
      EXPECT_EQ(font.FitPrefix(data, length, room), longest) << text << " in " << room;
    }
  }
  CQXF_Font notLoaded;
  CQXF_Font::Pen pen;
  notLoaded.Advance(pen, reinterpret_cast<const uint8_t*>("AB"), 2);
  EXPECT_EQ(pen.ink, 0);
  EXPECT_EQ(notLoaded.FitPrefix(reinterpret_cast<const uint8_t*>("AB"), 2, 0), 2u);
}

}  // namespace
