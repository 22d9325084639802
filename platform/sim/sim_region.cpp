/*
 * Builds and queries pixel regions held as lists of half-open rectangles. Building from several
 * rectangles, and combining in modes other than RGN_COPY, goes through Sweep, which cuts the plane
 * at the top and bottom edges of its input, works out the x-spans of each resulting band and
 * writes them as rectangles from top to bottom and left to right. The point test and the region
 * kind rely on that order and on adjoining pieces having been joined.
 */
#include "platform/sim/sim_region.h"

#include <algorithm>

#include "platform/win_messages.h"

namespace qxsim {
namespace {

struct Span {
  int32_t left, right;
};

bool IsEmptyRect(const qxp::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The union of the x-spans of the rectangles that cover the band [y0, y1).
std::vector<Span> SpansInBand(const std::vector<qxp::Rect>& rects, int32_t y0, int32_t y1) {
  std::vector<Span> spans;
  for (const qxp::Rect& r : rects) {
    // The bands are cut at the edges of these same rectangles, so a rectangle covers a band
    // completely or misses it; partial overlap does not arise.
    if (r.top <= y0 && r.bottom >= y1) spans.push_back({r.left, r.right});
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<Span> merged;
  for (const Span& s : spans) {
    // Touching spans join too, since right is exclusive: [0, 10) and [10, 20) become [0, 20). The
    // max keeps a span nested in a wider one from shortening it.
    if (!merged.empty() && s.left <= merged.back().right) {
      merged.back().right = std::max(merged.back().right, s.right);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

bool Inside(const std::vector<Span>& spans, int32_t x) {
  for (const Span& s : spans) {
    if (x >= s.left && x < s.right) return true;
  }
  return false;
}

// An unknown mode keeps the first operand unchanged.
bool Apply(int32_t mode, bool a, bool b) {
  switch (mode) {
    case qxw::RGN_AND: return a && b;
    case qxw::RGN_OR: return a || b;
    case qxw::RGN_XOR: return a != b;
    case qxw::RGN_DIFF: return a && !b;
    default: return a;
  }
}

// Cuts the line at every span edge. Between two neighbouring cuts membership cannot change, so
// testing the left end decides the whole piece. [0, 10) RGN_DIFF [4, 6) has cuts 0, 4, 6, 10 and
// gives [0, 4) and [6, 10).
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b,
                               int32_t mode) {
  std::vector<int32_t> xs;
  for (const Span& s : a) xs.insert(xs.end(), {s.left, s.right});
  for (const Span& s : b) xs.insert(xs.end(), {s.left, s.right});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    if (!Apply(mode, Inside(a, xs[i]), Inside(b, xs[i]))) continue;
    // A piece that starts where the last one ended extends it, so edges inside the result leave no
    // seam.
    if (!out.empty() && out.back().right == xs[i]) {
      out.back().right = xs[i + 1];
    } else {
      out.push_back({xs[i], xs[i + 1]});
    }
  }
  return out;
}

bool SameSpans(const std::vector<Span>& a, const std::vector<Span>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
  }
  return true;
}

}  // namespace

// Sweeps the horizontal bands of both rectangle lists, combines the spans of
// each band, and joins a band with the one above when their spans agree, so
// that equal regions always come out as the same rectangles.
static std::vector<qxp::Rect> Sweep(const std::vector<qxp::Rect>& a,
                                    const std::vector<qxp::Rect>& b, int32_t mode) {
  // Empty and inverted rectangles are dropped first, so their edges add no cuts.
  std::vector<qxp::Rect> ra, rb;
  for (const qxp::Rect& r : a)
    if (!IsEmptyRect(r)) ra.push_back(r);
  for (const qxp::Rect& r : b)
    if (!IsEmptyRect(r)) rb.push_back(r);
  std::vector<int32_t> ys;
  for (const qxp::Rect& r : ra) ys.insert(ys.end(), {r.top, r.bottom});
  for (const qxp::Rect& r : rb) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  std::vector<qxp::Rect> out;
  std::vector<Span> previous;
  size_t previousStart = 0;
  int32_t previousBottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y0 = ys[i], y1 = ys[i + 1];
    std::vector<Span> spans = CombineSpans(SpansInBand(ra, y0, y1), SpansInBand(rb, y0, y1), mode);
    if (spans.empty()) {
      // Forgetting the spans keeps a band below a gap from being joined to one above it.
      previous.clear();
      continue;
    }
    if (!previous.empty() && previousBottom == y0 && SameSpans(spans, previous)) {
      // The rectangles from previousStart on are the band above; they are stretched down instead
      // of repeated. Two 10 by 10 squares stacked at y 0 and y 10 thus become one rectangle 20
      // high.
      for (size_t k = previousStart; k < out.size(); ++k) out[k].bottom = y1;
    } else {
      previousStart = out.size();
      for (const Span& s : spans) out.push_back({s.left, y0, s.right, y1});
      previous = spans;
    }
    previousBottom = y1;
  }
  return out;
}

SimRegion SimRegion::FromRect(const qxp::Rect& rect) {
  SimRegion region;
  if (!IsEmptyRect(rect)) region.m_rects.push_back(rect);
  return region;
}

SimRegion SimRegion::FromRects(const qxp::Rect* rects, uint32_t count) {
  SimRegion region;
  // A union with nothing serves to put arbitrary rectangles into banded form.
  region.m_rects = Sweep(std::vector<qxp::Rect>(rects, rects + count), {}, qxw::RGN_OR);
  return region;
}

SimRegion SimRegion::Combine(const SimRegion& a, const SimRegion& b, int32_t mode) {
  SimRegion region;
  if (mode == qxw::RGN_COPY) {
    region.m_rects = a.m_rects;
  } else {
    region.m_rects = Sweep(a.m_rects, b.m_rects, mode);
  }
  return region;
}

void SimRegion::Offset(int32_t dx, int32_t dy) {
  for (qxp::Rect& r : m_rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

bool SimRegion::Contains(int32_t x, int32_t y) const {
  for (const qxp::Rect& r : m_rects) {
    // Rectangles are sorted by top, so once one starts below y no later one can hold the point.
    if (y < r.top) break;
    if (x >= r.left && x < r.right && y < r.bottom) return true;
  }
  return false;
}

qxp::Rect SimRegion::Bounds() const {
  // An empty region gives an all-zero rectangle.
  if (m_rects.empty()) return {};
  qxp::Rect b = m_rects.front();
  for (const qxp::Rect& r : m_rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// The count is enough because Sweep joins neighbours: an area that is a plain rectangle is stored
// as exactly one.
int32_t SimRegion::Kind() const {
  if (m_rects.empty()) return qxw::NULLREGION;
  return m_rects.size() == 1 ? qxw::SIMPLEREGION : qxw::COMPLEXREGION;
}

}  // namespace qxsim
