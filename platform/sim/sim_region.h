#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui.h"

namespace qxsim {

// A GDI region of the simulated Windows: a union of rectangles kept as
// horizontal bands of disjoint, sorted rectangles, which is what a combine
// produces and what drawing walks.
class SimRegion {
public:
  SimRegion() = default;
  static SimRegion FromRect(const qxp::Rect& rect);
  // The union of the rectangles, in any order, overlapping or not.
  static SimRegion FromRects(const qxp::Rect* rects, uint32_t count);

  // CombineRgn's modes (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY).
  static SimRegion Combine(const SimRegion& a, const SimRegion& b, int32_t mode);
  void Offset(int32_t dx, int32_t dy);

  bool Contains(int32_t x, int32_t y) const;
  bool IsEmpty() const { return m_rects.empty(); }
  qxp::Rect Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int32_t Kind() const;
  const std::vector<qxp::Rect>& Rects() const { return m_rects; }

private:
  std::vector<qxp::Rect> m_rects;  // banded: sorted by top, then left
};

}  // namespace qxsim
