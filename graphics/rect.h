#pragma once
#include <cstdint>

// A rectangle in pixels; x1 and y1 are exclusive.
struct QXRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;

  bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
  bool operator==(const QXRect&) const = default;
};
