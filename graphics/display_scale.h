#pragma once
#include <cstdint>

// The skins' geometry is drawn for 100 % display scale, 96 DPI. At another
// scale, edges are scaled rather than sizes: pictures that touch at 100 %
// still touch, and nothing drifts by the rounding of the sizes before it.
namespace qxgfx {

inline constexpr uint32_t kBaseDpi = 96;

// value × dpi / 96 to the nearest pixel, halves towards +∞ for negative
// values as for positive ones, so that a shifted layout rounds alike.
constexpr int32_t ScaleCoord(int32_t value, uint32_t dpi) {
  const int64_t n = int64_t{value} * dpi + kBaseDpi / 2;
  return static_cast<int32_t>(n >= 0 ? n / kBaseDpi : -((-n + kBaseDpi - 1) / kBaseDpi));
}

}  // namespace qxgfx
