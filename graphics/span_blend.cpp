#include "graphics/span_blend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qxblend {
namespace {

// d - ((d - s) * a >> 8) rewritten without the signed product: it equals
// ceil((d * (256 - a) + s * a) / 256), whose numerator never exceeds 65535,
// so the loop runs in 16-bit lanes.
void AlphaRow(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict a,
              size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint16_t ai = a[i];
    const uint16_t v = static_cast<uint16_t>(d[i] * (256 - ai) + s[i] * ai + 255);
    d[i] = static_cast<uint8_t>(v >> 8);
  }
}

// The alpha rule at a = 255 reduces to s + (d > s): full alpha over a
// brighter destination stays one above the source.
void OpaqueRow(uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    d[i] = static_cast<uint8_t>(s[i] + (d[i] > s[i] ? 1 : 0));
  }
}

void AlphaOpacityRow(uint8_t* __restrict d, const uint8_t* __restrict s,
                     const uint8_t* __restrict a, int32_t o, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int32_t h = a[i] * o;
    const int32_t di = d[i];
    d[i] = static_cast<uint8_t>(di - (((di - s[i]) * h) >> 16));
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

// How far into a span its soft edges are looked for.
constexpr size_t kEdgeScan = 16;

enum AlphaLoop { AlphaFullRange, OpaqueRange, AlphaOpacityRange };

// Columns [from, to) of the span through one of the alpha loops.
void AlphaRange(const DestRow& dst, const Span& span, size_t from, size_t to, AlphaLoop loop) {
  if (from >= to) return;
  const size_t n = to - from;
  for (int ch = 0; ch < 3; ++ch) {
    uint8_t* d = dst.plane[ch] + span.start + from;
    const uint8_t* s = span.src[ch] + from;
    switch (loop) {
      case AlphaFullRange: AlphaRow(d, s, span.alpha + from, n); break;
      case OpaqueRange: OpaqueRow(d, s, n); break;
      case AlphaOpacityRange: AlphaOpacityRow(d, s, span.alpha + from, span.opacity, n); break;
    }
  }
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
  while (first < last && a[first] == 0) ++first;
  while (last > first && a[last - 1] == 0) --last;
  if (first == last) return;
  if (span.opacity != 255) {
    AlphaRange(dst, span, first, last, AlphaOpacityRange);
    return;
  }
  // A skin image is mostly opaque between soft edges a few pixels wide: the
  // edges take the alpha rule, the opaque middle the cheaper full-alpha loop.
  const size_t headLimit = std::min(last, first + kEdgeScan);
  size_t head = first;
  while (head < headLimit && a[head] != 255) ++head;
  const size_t tailLimit = std::max(head, last - std::min(last, kEdgeScan));
  size_t tail = last;
  while (tail > tailLimit && a[tail - 1] != 255) --tail;
  if (head < tail && a[head] == 255 && AllOpaque(a + head, tail - head)) {
    AlphaRange(dst, span, first, head, AlphaFullRange);
    AlphaRange(dst, span, head, tail, OpaqueRange);
    AlphaRange(dst, span, tail, last, AlphaFullRange);
  } else {
    AlphaRange(dst, span, first, last, AlphaFullRange);
  }
}

}  // namespace qxblend
