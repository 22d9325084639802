#include "tools/qxpack/lib/bitmap_font.h"

#include <algorithm>
#include <cstring>

#include "storage/skin_format.h"

namespace qxpack {

bool ReadBitmapFont(const std::vector<uint8_t>& payload, std::vector<FontGlyph>& glyphs,
                    std::string& error) {
  glyphs.clear();
  if (payload.size() < qxskin::kFontGlyphsOffset ||
      std::memcmp(payload.data(), qxskin::kFontMagic, qxskin::kFontMagicSize) != 0) {
    error = "not a bitmap font (no \"QXF2\" magic)";
    return false;
  }
  const unsigned first = payload[qxskin::kFontFirstOffset];
  const unsigned last = payload[qxskin::kFontLastOffset];
  size_t pos = qxskin::kFontGlyphsOffset;
  for (unsigned code = first; code <= last; ++code) {
    if (payload.size() - pos < qxskin::kGlyphHeaderSize) {
      error = "the glyph record of code " + std::to_string(code) + " runs past the data";
      return false;
    }
    const uint8_t* record = &payload[pos];
    FontGlyph glyph;
    glyph.code = static_cast<uint8_t>(code);
    glyph.left = qxskin::ReadS8(record + qxskin::kGlyphLeftBearingOffset);
    glyph.right = qxskin::ReadS8(record + qxskin::kGlyphRightBearingOffset);
    glyph.top = qxskin::ReadS8(record + qxskin::kGlyphTopOffset);
    glyph.width = record[qxskin::kGlyphWidthOffset];
    glyph.height = record[qxskin::kGlyphHeightOffset];
    const size_t size = static_cast<size_t>(glyph.width) * glyph.height;
    if (payload.size() - pos - qxskin::kGlyphHeaderSize < size) {
      error = "the glyph record of code " + std::to_string(code) + " runs past the data";
      return false;
    }
    const uint8_t* coverage = record + qxskin::kGlyphCoverageOffset;
    glyph.coverage.assign(coverage, coverage + size);
    glyphs.push_back(std::move(glyph));
    pos += qxskin::kGlyphHeaderSize + size;
  }
  return true;
}

RgbaImage GlyphSheet(const std::vector<FontGlyph>& glyphs) {
  constexpr uint32_t kColumns = 16;
  constexpr int kPad = 2;
  int ascent = 0, descent = 0, cellWidth = 1;
  for (const FontGlyph& g : glyphs) {
    ascent = std::max(ascent, -static_cast<int>(g.top));
    descent = std::max(descent, g.top + g.height);
    cellWidth = std::max(cellWidth, std::max(0, static_cast<int>(g.left)) + g.width);
  }
  const uint32_t cellW = static_cast<uint32_t>(cellWidth + 2 * kPad);
  const uint32_t cellH = static_cast<uint32_t>(ascent + descent + 2 * kPad);
  const uint32_t rows = std::max<uint32_t>(1, (static_cast<uint32_t>(glyphs.size()) + kColumns - 1) / kColumns);
  RgbaImage sheet;
  sheet.Resize(kColumns * cellW, rows * cellH);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const FontGlyph& g = glyphs[i];
    const int x0 = static_cast<int>((i % kColumns) * cellW) + kPad + std::max(0, static_cast<int>(g.left));
    const int y0 = static_cast<int>((i / kColumns) * cellH) + kPad + ascent + g.top;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        const int sx = x0 + x, sy = y0 + y;
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(sheet.width) || sy >= static_cast<int>(sheet.height)) continue;
        sheet.At(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy))[3] = g.coverage[static_cast<size_t>(y) * g.width + x];
      }
    }
  }
  return sheet;
}

}  // namespace qxpack
