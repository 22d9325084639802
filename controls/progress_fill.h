#pragma once
#include <cstdint>

#include "graphics/rect.h"

// The rules of the skinned progress bar: where a value stands between its
// limits, and which pixels of the bar a threshold map reveals.
namespace qxctl {

// trunc((value - minimum) / (maximum - minimum) * scale), kept to 0 .. scale.
// Limits that give no finite ratio (maximum = minimum) give 0.
int32_t ScaleBetween(double value, double minimum, double maximum, double scale);

// 0 .. 255: a pixel shows once this reaches its map value.
inline uint8_t ProgressThreshold(double value, double minimum, double maximum) {
  return uint8_t(ScaleBetween(value, minimum, maximum, 255.0));
}

// 0 .. 100, what the bar reports.
inline int32_t ProgressPercentage(double value, double minimum, double maximum) {
  return ScaleBetween(value, minimum, maximum, 100.0);
}

// Clears the alpha (one plane of the bar's size, placed at bar in window
// coordinates) of every pixel whose map byte (one plane placed at mapRect) is
// above threshold. Only where the map and the bar overlap.
void HideAboveThreshold(uint8_t* alpha, const QXRect& bar, const uint8_t* map,
                        const QXRect& mapRect, uint8_t threshold);

}  // namespace qxctl
