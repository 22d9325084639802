#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qxpack/lib/rgba_image.h"

namespace qxpack {

// One glyph record of a bitmap font payload.
struct FontGlyph {
  uint8_t code = 0;
  int8_t left = 0;
  int8_t right = 0;
  int8_t top = 0;
  uint8_t width = 0;
  uint8_t height = 0;
  std::vector<uint8_t> coverage;
};

// Reads an unpacked bitmap font; false when the magic is wrong or a glyph
// record runs past the data.
bool ReadBitmapFont(const std::vector<uint8_t>& payload, std::vector<FontGlyph>& glyphs,
                    std::string& error);

// The glyphs on a grid of 16 per row, black ink with the coverage as alpha,
// each cell holding the glyph at its bearing and top against a shared
// baseline.
RgbaImage GlyphSheet(const std::vector<FontGlyph>& glyphs);

}  // namespace qxpack
