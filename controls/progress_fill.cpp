/*
 * Computes how far a value lies between two limits and cuts an alpha plane down to match.
 */
#include "controls/progress_fill.h"

#include <algorithm>
#include <cmath>

namespace qxctl {

int32_t ScaleBetween(double value, double minimum, double maximum, double scale) {
  const double scaled = (value - minimum) / (maximum - minimum) * scale;
  // Equal limits divide by zero, giving an infinity or a NaN whose conversion to an integer would
  // be undefined.
  if (!std::isfinite(scaled)) return 0;
  if (scaled <= 0.0) return 0;
  if (scaled >= scale) return int32_t(scale);
  // Value 50 between 0 and 200 at scale 255 is 63.75 and gives 63.
  return int32_t(std::trunc(scaled));
}

void HideAboveThreshold(uint8_t* alpha, const QXRect& bar, const uint8_t* map,
                        const QXRect& mapRect, uint8_t threshold) {
  if (!alpha || !map) return;
  // Clipping to the overlap keeps the row offsets below from going negative.
  const QXRect area{std::max(bar.x0, mapRect.x0), std::max(bar.y0, mapRect.y0),
                    std::min(bar.x1, mapRect.x1), std::min(bar.y1, mapRect.y1)};
  if (area.IsEmpty()) return;
  const int32_t barWidth = bar.x1 - bar.x0;
  const int32_t mapWidth = mapRect.x1 - mapRect.x0;
  for (int32_t y = area.y0; y < area.y1; ++y) {
    const uint8_t* mapRow = map + size_t(y - mapRect.y0) * mapWidth;
    uint8_t* alphaRow = alpha + size_t(y - bar.y0) * barWidth;
    for (int32_t x = area.x0; x < area.x1; ++x) {
      if (mapRow[x - mapRect.x0] > threshold) alphaRow[x - bar.x0] = 0;
    }
  }
}

}  // namespace qxctl
