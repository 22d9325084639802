#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "storage/skin_format.h"

// Builds font resources byte by byte, the way the package stores them.
struct GlyphSpec {
  int8_t leftBearing = 0;
  int8_t rightBearing = 0;
  int8_t top = 0;
  uint8_t width = 0;
  uint8_t height = 0;
  std::vector<uint8_t> coverage;  // width * height bytes
};

// Codes not listed get an empty glyph that does not advance the pen.
inline std::vector<uint8_t> MakeFont(uint8_t first, uint8_t last,
                                     const std::map<uint8_t, GlyphSpec>& glyphs) {
  std::vector<uint8_t> out(qxskin::kFontMagic, qxskin::kFontMagic + qxskin::kFontMagicSize);
  out.push_back(first);
  out.push_back(last);
  for (uint32_t c = first; c <= last; ++c) {
    const auto it = glyphs.find(static_cast<uint8_t>(c));
    const GlyphSpec g = it == glyphs.end() ? GlyphSpec{} : it->second;
    out.push_back(static_cast<uint8_t>(g.leftBearing));
    out.push_back(static_cast<uint8_t>(g.rightBearing));
    out.push_back(static_cast<uint8_t>(g.top));
    out.push_back(g.width);
    out.push_back(g.height);
    out.insert(out.end(), g.coverage.begin(), g.coverage.end());
  }
  return out;
}

// A small font for layout tests (ascent 3, descent 1):
//   ' ' advances 2 without ink;
//   'A' left bearing 1, right bearing 1, 2 x 3 at top -3, coverage 10..15;
//   'B' left bearing -2, 3 x 2 at top -2, with holes;
//   'C' left bearing -3, 2 x 2 at top -1, with holes, drawn back over its left neighbour.
inline std::vector<uint8_t> TinyFont() {
  return MakeFont(32, 'C',
                  {{' ', {0, 2, 0, 0, 0, {}}},
                   {'A', {1, 1, -3, 2, 3, {10, 11, 12, 13, 14, 15}}},
                   {'B', {-2, 0, -2, 3, 2, {0, 50, 60, 70, 0, 80}}},
                   {'C', {-3, 0, -1, 2, 2, {0, 99, 98, 0}}}});
}
