#include "graphics/span_blend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qxblend {
namespace {

// The loops below take the three colour planes together so that each alpha
// byte is loaded once and the loop overhead is paid once per span.
struct Rows {
  uint8_t* __restrict d0;
  uint8_t* __restrict d1;
  uint8_t* __restrict d2;
  const uint8_t* __restrict s0;
  const uint8_t* __restrict s1;
  const uint8_t* __restrict s2;
};

// d - ((d - s) * a >> 8) rewritten without the signed product: it equals
// ceil((d * (256 - a) + s * a) / 256), whose numerator never exceeds 65535,
// so the loop runs in 16-bit lanes.
inline uint8_t AlphaLane(uint8_t d, uint8_t s, uint16_t a) {
  return static_cast<uint8_t>(static_cast<uint16_t>(d * (256 - a) + s * a + 255) >> 8);
}

void AlphaRows(Rows r, const uint8_t* __restrict a, size_t n) {
  uint8_t* __restrict d0 = r.d0;
  uint8_t* __restrict d1 = r.d1;
  uint8_t* __restrict d2 = r.d2;
  const uint8_t* __restrict s0 = r.s0;
  const uint8_t* __restrict s1 = r.s1;
  const uint8_t* __restrict s2 = r.s2;
  for (size_t i = 0; i < n; ++i) {
    const uint16_t ai = a[i];
    d0[i] = AlphaLane(d0[i], s0[i], ai);
    d1[i] = AlphaLane(d1[i], s1[i], ai);
    d2[i] = AlphaLane(d2[i], s2[i], ai);
  }
}

// The alpha rule at a = 255 reduces to s + (d > s): full alpha over a
// brighter destination stays one above the source.
void OpaqueRows(Rows r, size_t n) {
  uint8_t* __restrict d0 = r.d0;
  uint8_t* __restrict d1 = r.d1;
  uint8_t* __restrict d2 = r.d2;
  const uint8_t* __restrict s0 = r.s0;
  const uint8_t* __restrict s1 = r.s1;
  const uint8_t* __restrict s2 = r.s2;
  for (size_t i = 0; i < n; ++i) {
    d0[i] = static_cast<uint8_t>(s0[i] + (d0[i] > s0[i] ? 1 : 0));
    d1[i] = static_cast<uint8_t>(s1[i] + (d1[i] > s1[i] ? 1 : 0));
    d2[i] = static_cast<uint8_t>(s2[i] + (d2[i] > s2[i] ? 1 : 0));
  }
}

inline uint8_t AlphaOpacityLane(int32_t d, int32_t s, int32_t h) {
  return static_cast<uint8_t>(d - (((d - s) * h) >> 16));
}

void AlphaOpacityRows(Rows r, const uint8_t* __restrict a, int32_t o, size_t n) {
  uint8_t* __restrict d0 = r.d0;
  uint8_t* __restrict d1 = r.d1;
  uint8_t* __restrict d2 = r.d2;
  const uint8_t* __restrict s0 = r.s0;
  const uint8_t* __restrict s1 = r.s1;
  const uint8_t* __restrict s2 = r.s2;
  for (size_t i = 0; i < n; ++i) {
    const int32_t h = a[i] * o;
    d0[i] = AlphaOpacityLane(d0[i], s0[i], h);
    d1[i] = AlphaOpacityLane(d1[i], s1[i], h);
    d2[i] = AlphaOpacityLane(d2[i], s2[i], h);
  }
}

// The products stay below 65536, so the loop runs in 16-bit lanes.
void OpacityRow(uint8_t* __restrict d, const uint8_t* __restrict s, uint16_t o, size_t n) {
  const uint16_t rest = static_cast<uint16_t>(255 - o);
  for (size_t i = 0; i < n; ++i) {
    const uint16_t v = static_cast<uint16_t>(s[i] * o + d[i] * rest);
    d[i] = static_cast<uint8_t>(v >> 8);
  }
}

// Width given to a span's soft edge: one vector of the alpha loop.
constexpr size_t kEdgeScan = 16;

enum AlphaLoop { AlphaFullRange, OpaqueRange, AlphaOpacityRange };

// Columns [from, to) of the span through one of the alpha loops.
void AlphaRange(const DestRow& dst, const Span& span, size_t from, size_t to, AlphaLoop loop) {
  if (from >= to) return;
  const size_t n = to - from;
  const size_t at = static_cast<size_t>(span.start) + from;
  const Rows r{dst.plane[0] + at, dst.plane[1] + at, dst.plane[2] + at,
               span.src[0] + from, span.src[1] + from, span.src[2] + from};
  switch (loop) {
    case AlphaFullRange: AlphaRows(r, span.alpha + from, n); break;
    case OpaqueRange: OpaqueRows(r, n); break;
    case AlphaOpacityRange: AlphaOpacityRows(r, span.alpha + from, span.opacity, n); break;
  }
}

// Transparent stretches are skipped eight alpha bytes at a time: rows
// between the lines of a text are whole spans of them.
uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

size_t SkipTransparent(const uint8_t* a, size_t first, size_t last) {
  while (last - first >= 8 && Load8(a + first) == 0) first += 8;
  while (first < last && a[first] == 0) ++first;
  return first;
}

size_t SkipTransparentBack(const uint8_t* a, size_t first, size_t last) {
  while (last - first >= 8 && Load8(a + last - 8) == 0) last -= 8;
  while (last > first && a[last - 1] == 0) --last;
  return last;
}

bool AllOpaque(const uint8_t* a, size_t n) {
  uint8_t all = 255;
  for (size_t i = 0; i < n; ++i) all &= a[i];
  return all == 255;
}

void GeneralSpan(const DestRow& dst, const Span& span) {
  const int32_t o = span.opacity;
  for (int ch = 0; ch < 3; ++ch) {
    uint8_t* d = dst.plane[ch];
    const uint8_t* s = span.src[ch] - span.start;
    for (int32_t x = span.start; x < span.end; ++x) {
      if (span.alpha) {
        const int32_t a = span.alpha[x - span.start];
        d[x] = o == 255 ? BlendAlpha(d[x], s[x], a) : BlendAlphaOpacity(d[x], s[x], a, o);
      } else {
        d[x] = o == 255 ? s[x] : BlendOpacity(d[x], s[x], o);
      }
    }
  }
}

}  // namespace

void CopySpan(const DestRow& dst, const Span& span) {
  const auto n = static_cast<size_t>(span.end - span.start);
  for (int ch = 0; ch < 3; ++ch) std::memcpy(dst.plane[ch] + span.start, span.src[ch], n);
}

void BlendSpan(const DestRow& dst, const Span& span, bool fastPaths) {
  if (!fastPaths) {
    GeneralSpan(dst, span);
    return;
  }
  size_t first = 0;
  size_t last = static_cast<size_t>(span.end - span.start);
  const uint8_t* a = span.alpha;
  if (!a) {
    for (int ch = 0; ch < 3; ++ch) {
      uint8_t* d = dst.plane[ch] + span.start;
      if (span.opacity == 255) {
        std::memcpy(d, span.src[ch], last);
      } else {
        OpacityRow(d, span.src[ch], span.opacity, last);
      }
    }
    return;
  }
  // Alpha 0 leaves the destination as it is under either alpha rule, so the
  // transparent margins of a span (rounded corners, the room around a text)
  // are never touched.
  first = SkipTransparent(a, first, last);
  if (first == last) return;
  last = SkipTransparentBack(a, first, last);
  if (span.opacity != 255) {
    AlphaRange(dst, span, first, last, AlphaOpacityRange);
    return;
  }
  // A skin image is mostly opaque between soft edges a few pixels wide: the
  // edges take the alpha rule, an opaque middle the cheaper full-alpha loop.
  // The alpha rule is exact for every alpha, so an edge is given a whole
  // vector of kEdgeScan pixels rather than split off exactly.
  const size_t middleFirst = a[first] == 255 ? first : std::min(last, first + kEdgeScan);
  size_t middleLast = last;
  if (a[last - 1] != 255) middleLast = last - first > kEdgeScan ? last - kEdgeScan : first;
  if (middleFirst < middleLast && AllOpaque(a + middleFirst, middleLast - middleFirst)) {
    AlphaRange(dst, span, first, middleFirst, AlphaFullRange);
    AlphaRange(dst, span, middleFirst, middleLast, OpaqueRange);
    AlphaRange(dst, span, middleLast, last, AlphaFullRange);
  } else {
    AlphaRange(dst, span, first, last, AlphaFullRange);
  }
}

}  // namespace qxblend
