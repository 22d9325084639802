#include "tools/qxpack/lib/glyph_sheet.h"

#include <algorithm>

namespace qxpack {

RgbaImage GlyphSheet(CQXF_Font& font) {
  constexpr uint32_t kColumns = 16;
  constexpr int kPad = 2;
  int16_t ascent = 0, descent = 0;
  font.GetMetrics(ascent, descent);
  int cellWidth = 1;
  const unsigned first = font.GetFirstChar(), last = font.GetLastChar();
  for (unsigned code = first; code <= last; ++code) {
    int16_t left, right, top;
    uint32_t width, height;
    if (font.GetGlyph(static_cast<uint8_t>(code), left, right, top, width, height) != nullptr) {
      cellWidth = std::max(cellWidth, std::max(0, static_cast<int>(left)) + static_cast<int>(width));
    }
  }
  const uint32_t count = last - first + 1;
  const uint32_t cellW = static_cast<uint32_t>(cellWidth + 2 * kPad);
  const uint32_t cellH = static_cast<uint32_t>(std::max(1, ascent + descent + 2 * kPad));
  RgbaImage sheet;
  sheet.Resize(kColumns * cellW, (count + kColumns - 1) / kColumns * cellH);
  for (uint32_t i = 0; i < count; ++i) {
    int16_t left, right, top;
    uint32_t width, height;
    const uint8_t* coverage = font.GetGlyph(static_cast<uint8_t>(first + i), left, right, top, width, height);
    if (coverage == nullptr) continue;
    const int x0 = static_cast<int>((i % kColumns) * cellW) + kPad + std::max(0, static_cast<int>(left));
    const int y0 = static_cast<int>((i / kColumns) * cellH) + kPad + ascent + top;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const int sx = x0 + static_cast<int>(x), sy = y0 + static_cast<int>(y);
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(sheet.width) || sy >= static_cast<int>(sheet.height)) {
          continue;
        }
        sheet.At(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy))[3] = coverage[y * width + x];
      }
    }
  }
  return sheet;
}

}  // namespace qxpack
