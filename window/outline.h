#pragma once
#include <cstdint>

#include "storage/skin_format.h"

namespace qxwin {

// A window outline is handed to ExtCreateRegion as one RGNDATA of at most
// this many rectangles (a 32-byte header and 4,000 · 16 bytes); an outline
// that needs as many or more stays rectangular.
inline constexpr uint32_t kOutlineRectLimit = 4000;
inline constexpr uint32_t kRegionHeaderSize = 32;
inline constexpr uint32_t kRegionRectSize = 16;

// Walks the alpha plane of a background row by row and hands every run of
// solid pixels (alpha above 128) to sink(x0, y, x1), x1 exclusive, in the
// background's own coordinates. Stops and answers false as soon as the run
// count reaches limit, so a caller never sees more than limit − 1 runs.
template <class Sink>
bool ForEachSolidRun(const uint8_t* alpha, uint16_t width, uint16_t height, uint32_t limit,
                     Sink&& sink) {
  uint32_t count = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = alpha + static_cast<uint32_t>(y) * width;
    int32_t x = 0;
    while (x < width) {
      while (x < width && row[x] <= qxskin::kSolidThreshold) ++x;
      if (x == width) break;
      const int32_t start = x;
      while (x < width && row[x] > qxskin::kSolidThreshold) ++x;
      if (++count >= limit) return false;
      sink(start, y, x);
    }
  }
  return true;
}

}  // namespace qxwin
