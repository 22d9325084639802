#include "tools/qxpack/lib/font_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include "storage/format.h"
#include "tests/qxpack/test_data.h"

namespace qxpack {
namespace {

struct Glyph {
  int left, right, top, width, height;
  std::vector<uint8_t> coverage;
};

// Walks a bitmap font payload the way a reader does, refusing any record that
// runs past the end.
bool WalkFont(const std::vector<uint8_t>& payload, std::map<int, Glyph>& glyphs) {
  if (payload.size() < 6 || std::string(payload.begin(), payload.begin() + 4) != "QXF2") return false;
  size_t pos = 6;
  for (int code = payload[4]; code <= payload[5]; ++code) {
    if (pos + 5 > payload.size()) return false;
    Glyph g{static_cast<int8_t>(payload[pos]), static_cast<int8_t>(payload[pos + 1]),
            static_cast<int8_t>(payload[pos + 2]), payload[pos + 3], payload[pos + 4], {}};
    const size_t size = static_cast<size_t>(g.width) * g.height;
    if (pos + 5 + size > payload.size()) return false;
    g.coverage.assign(payload.begin() + pos + 5, payload.begin() + pos + 5 + size);
    glyphs[code] = g;
    pos += 5 + size;
  }
  return pos == payload.size();
}

TEST(FontRenderer, GlyphsMatchFreeTypesOwnMetrics) {
  const FontRequest desc{test::FontFile("DejaVuSans.ttf"), 13, 32, 191};
  std::vector<uint8_t> payload;
  std::string error;
  ASSERT_TRUE(RenderBitmapFont(desc, payload, error)) << error;
  std::map<int, Glyph> glyphs;
  ASSERT_TRUE(WalkFont(payload, glyphs));
  EXPECT_EQ(payload[4], 32);
  EXPECT_EQ(payload[5], 191);

  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, desc.file.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 13), 0);
  // Code, and the character FreeType is asked for: the Windows-1252 codes
  // above 127 are not their Unicode numbers.
  const std::pair<int, FT_ULong> cases[] = {
      {'A', 'A'}, {'g', 'g'}, {'j', 'j'}, {' ', ' '}, {0x80, 0x20AC}, {0x93, 0x201C}, {0x94, 0x201D},
      {0xBF, 0xBF},
  };
  for (const auto& [code, unicode] : cases) {
    ASSERT_EQ(FT_Load_Char(face, unicode, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = face->glyph;
    const Glyph& g = glyphs[code];
    EXPECT_EQ(g.left, slot->bitmap_left) << code;
    EXPECT_EQ(g.top, -slot->bitmap_top) << code;
    EXPECT_EQ(g.width, static_cast<int>(slot->bitmap.width)) << code;
    EXPECT_EQ(g.height, static_cast<int>(slot->bitmap.rows)) << code;
    EXPECT_EQ(g.left + g.width + g.right, slot->advance.x >> 6) << code;
    std::vector<uint8_t> coverage;
    for (unsigned y = 0; y < slot->bitmap.rows; ++y) {
      const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
      coverage.insert(coverage.end(), row, row + slot->bitmap.width);
    }
    EXPECT_EQ(g.coverage, coverage) << code;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  EXPECT_EQ(glyphs[' '].width, 0);
  EXPECT_GT(glyphs[' '].right, 0);
  EXPECT_LT(glyphs['A'].top, 0);  // above the baseline
  EXPECT_GT(glyphs['g'].top + glyphs['g'].height, 0);  // the descender reaches below it
}

TEST(FontRenderer, DeleteAndUnassignedCodesGetEmptyGlyphs) {
  std::vector<uint8_t> payload;
  std::string error;
  ASSERT_TRUE(RenderBitmapFont({test::FontFile("DejaVuSans.ttf"), 11, 32, 191}, payload, error));
  std::map<int, Glyph> glyphs;
  ASSERT_TRUE(WalkFont(payload, glyphs));
  for (int code : {127, 129, 141, 143, 144, 157}) {
    const Glyph& g = glyphs[code];
    EXPECT_EQ(g.left | g.right | g.top | g.width | g.height, 0) << code;
  }
  EXPECT_GT(glyphs[128].width, 0);  // the euro sign is assigned
}

TEST(FontRenderer, RangeBelowThirtyTwoIsEmptyAndRangeIsKept) {
  std::vector<uint8_t> payload;
  std::string error;
  ASSERT_TRUE(RenderBitmapFont({test::FontFile("DejaVuSans.ttf"), 11, 30, 34}, payload, error));
  std::map<int, Glyph> glyphs;
  ASSERT_TRUE(WalkFont(payload, glyphs));
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs[30].right, 0);
  EXPECT_GT(glyphs[33].width, 0);
}

TEST(FontRenderer, Failures) {
  struct Case {
    FontRequest desc;
    const char* why;
  };
  const Case cases[] = {
      // This face has no bullet (149) and no trade mark sign (153).
      {{test::FontFile("DejaVuSans-ExtraLight.ttf"), 11, 32, 191}, "no glyph for code 149 (U+2022"},
      {{test::DataDir() / "skin" / "logo.png", 11, 32, 191}, "not a font"},
      {{test::DataDir() / "missing.ttf", 11, 32, 191}, "not a font"},
      {{test::FontFile("DejaVuSans.ttf"), 250, 32, 191}, "too large for the bitmap font format"},
      {{test::FontFile("DejaVuSans.ttf"), 0, 32, 191}, "pixel size"},
      {{test::FontFile("DejaVuSans.ttf"), 11, 100, 99}, "first code"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> payload;
    std::string error;
    EXPECT_FALSE(RenderBitmapFont(c.desc, payload, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  std::vector<uint8_t> payload;
  std::string error;
  EXPECT_TRUE(RenderBitmapFont({test::FontFile("DejaVuSans-ExtraLight.ttf"), 11, 32, 126}, payload, error));
}

// Through the cache a size is rendered once; a payload asked for later is
// the one rendered, also when the size was first kept without it.
TEST(FontRenderer, TheCacheGivesTheRenderedFont) {
  test::TempDir dir;
  const FontRequest desc{test::FontFile("DejaVuSans.ttf"), 12, 32, 126};
  std::vector<uint8_t> expected;
  SharedBytes payload;
  std::string error;
  ASSERT_TRUE(RenderBitmapFont(desc, expected, error)) << error;
  for (const bool needPayload : {false, true}) {
    const BlockCache cache(dir.Path() / (needPayload ? "with" : "without"));
    CachedFontFile cold(desc.file, cache);
    CachedPacking cached;
    ASSERT_TRUE(cold.Render(desc, needPayload, payload, cached, error)) << error;
    EXPECT_EQ(payload, expected);
    ASSERT_TRUE(cached.keepAs);
    // What the packer keeps once it has packed the payload.
    std::vector<uint8_t> block(qxfmt::kBlockHeaderSize + compressBound(static_cast<uLong>(payload.size())));
    uLongf packed = block.size() - qxfmt::kBlockHeaderSize;
    ASSERT_EQ(compress2(&block[qxfmt::kBlockHeaderSize], &packed, payload.data(), payload.size(), 9), Z_OK);
    block.resize(qxfmt::kBlockHeaderSize + packed);
    std::copy_n(qxfmt::kBlockMagic, qxfmt::kBlockMagicSize, block.begin());
    qxfmt::PutU32(&block[qxfmt::kBlockUnpackedSizeOffset], static_cast<uint32_t>(payload.size()));
    qxfmt::PutU32(&block[qxfmt::kBlockPackedSizeOffset], static_cast<uint32_t>(packed));
    cache.Keep(*cached.keepAs, cached.meta, block);

    CachedFontFile warm(desc.file, cache);
    payload.clear();
    ASSERT_TRUE(warm.Render(desc, true, payload, cached, error)) << error;
    EXPECT_EQ(cached.block, block);
    EXPECT_EQ(payload, expected) << "kept " << (needPayload ? "with" : "without") << " its payload";
  }
}

}  // namespace
}  // namespace qxpack
