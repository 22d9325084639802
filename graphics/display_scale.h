#pragma once
#include <cstdint>

// The skins' geometry is drawn for 100 % display scale, 96 DPI. At another
// scale, edges are scaled rather than sizes: pictures that touch at 100 %
// still touch, and nothing drifts by the rounding of the sizes before it.
namespace qxgfx {

inline constexpr uint32_t kBaseDpi = 96;
// The scales the installer renders at (100, 125, 150, 175, 200, 250 and
// 300 %), in rising order; qxpack renders every font at each of them.
inline constexpr uint32_t kSupportedDpis[] = {96, 120, 144, 168, 192, 240, 288};
// The scale a skin's double-resolution pictures are drawn for.
inline constexpr uint32_t kDoubleDpi = 2 * kBaseDpi;

// The supported scale nearest to a monitor's; halfway between two, the
// larger, so that nothing is drawn smaller than the monitor asks for.
constexpr uint32_t NearestSupportedDpi(uint32_t dpi) {
  uint32_t best = kSupportedDpis[0];
  for (const uint32_t supported : kSupportedDpis) {
    const uint32_t gap = supported > dpi ? supported - dpi : dpi - supported;
    const uint32_t bestGap = best > dpi ? best - dpi : dpi - best;
    if (gap <= bestGap) best = supported;
  }
  return best;
}

// A scale in per cent of 100 % (144 DPI is 150), as the package names a
// font rendered for it.
constexpr uint32_t ScalePercent(uint32_t dpi) { return (dpi * 100 + kBaseDpi / 2) / kBaseDpi; }

// value × dpi / 96 to the nearest pixel, halves towards +∞ for negative
// values as for positive ones, so that a shifted layout rounds alike.
constexpr int32_t ScaleCoord(int32_t value, uint32_t dpi) {
  const int64_t n = int64_t{value} * dpi + kBaseDpi / 2;
  return static_cast<int32_t>(n >= 0 ? n / kBaseDpi : -((-n + kBaseDpi - 1) / kBaseDpi));
}

// The 100 % coordinate that ScaleCoord takes to scaled at dpi; at a scale
// of 100 % or more each scaled coordinate comes from at most one, and one
// between two that do gives the nearer of them.
constexpr int32_t UnscaleCoord(int32_t scaled, uint32_t dpi) {
  const int64_t n = int64_t{scaled} * kBaseDpi;
  int32_t value = static_cast<int32_t>(n >= 0 ? (n + dpi / 2) / dpi : -((-n + dpi / 2) / dpi));
  while (ScaleCoord(value, dpi) > scaled) --value;
  while (ScaleCoord(value + 1, dpi) <= scaled) ++value;
  return value;
}

}  // namespace qxgfx
