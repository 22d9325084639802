#include "window/placement.h"

namespace qxwin {

bool IsCentreRequest(int32_t x, int32_t y) {
  return static_cast<int16_t>(x) == kCentred && static_cast<int16_t>(y) == kCentred;
}

void CentreOnWorkArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                      int32_t height, int32_t& x, int32_t& y) {
  x = left + (right - width - left) / 2;
  y = top + (bottom - height - top) / 2;
}

void PlacementProbe(int32_t x, int32_t y, int32_t width, int32_t& left, int32_t& top,
                    int32_t& right, int32_t& bottom) {
  left = x + kReachableStrip;
  top = y;
  right = x + width - 2 * kReachableStrip;
  bottom = y + kReachableStrip;
}

void KeepReachable(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                   int32_t& x, int32_t& y) {
  if (y < top)
    y = top;
  else if (y > bottom - kReachableStrip)
    y = bottom - kReachableStrip;
  if (x < left - width + kReachableStrip)
    x = left - width + kReachableStrip;
  else if (x > right - kReachableStrip)
    x = right - kReachableStrip;
}

}  // namespace qxwin
