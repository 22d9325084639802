#include "graphics/span_blend.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The rows of a span under the full-alpha rules, where what lies beneath
// the span is either the frame's row itself or the row of a lower layer
// that has not been copied into the frame yet.
struct OverRows {
  uint8_t* out[3];
  const uint8_t* under[3];
  const uint8_t* src[3];
};

// d - ((d - s) * a >> 8) rewritten without the signed product: it equals
// ceil((d * (256 - a) + s * a) / 256), whose numerator never exceeds 65535,
// so the loop runs in 16-bit lanes.
inline uint8_t AlphaLane(uint8_t d, uint8_t s, uint16_t a) {
  return static_cast<uint8_t>(static_cast<uint16_t>(d * (256 - a) + s * a + 255) >> 8);
}

// Each output byte is read from under before it is written, so under may
// be the output row itself.
void AlphaRows(const OverRows& r, const uint8_t* a, size_t n) {
  for (int ch = 0; ch < 3; ++ch) {
    uint8_t* d = r.out[ch];
    const uint8_t* u = r.under[ch];
    const uint8_t* s = r.src[ch];
    for (size_t i = 0; i < n; ++i) d[i] = AlphaLane(u[i], s[i], a[i]);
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

#if defined(__SSE2__)
// Sixteen pixels at a time in SSE2, which both builds may assume. Each
// stretch of sixteen alpha bytes picks its rule: all transparent keeps what
// lies beneath, all opaque takes the full-alpha rule, anything else the
// alpha rule; so the margins, soft edges and opaque middles of a span need
// no scan of their own. A span's last sixteen pixels are one stretch ending
// at its end, which may overlap the one before it: it is worked out before
// anything is stored and stored last, so overlapping pixels get the same
// bytes twice.
constexpr size_t kVector = 16;

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The full-alpha rule s + (d > s).
inline __m128i OpaqueLanes(__m128i d, __m128i s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i sLower = _mm_cmpeq_epi8(_mm_subs_epu8(d, s), zero);
  return _mm_sub_epi8(s, _mm_andnot_si128(sLower, _mm_cmpeq_epi8(zero, zero)));
}

// AlphaLane on eight 16-bit lanes; a and 256 - a are already widened.
inline __m128i AlphaHalf(__m128i d, __m128i s, __m128i a, __m128i rest) {
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d, rest), _mm_mullo_epi16(s, a));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(255)), 8);
}

struct Weights {
  __m128i lo, loRest, hi, hiRest;
};

inline Weights WeightsOf(__m128i a) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i lo = _mm_unpacklo_epi8(a, zero), hi = _mm_unpackhi_epi8(a, zero);
  return Weights{lo, _mm_sub_epi16(full, lo), hi, _mm_sub_epi16(full, hi)};
}

inline __m128i AlphaLanes(__m128i d, __m128i s, const Weights& w) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(
      AlphaHalf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), w.lo, w.loRest),
      AlphaHalf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), w.hi, w.hiRest));
}

// The three colour vectors of sixteen pixels at column i, not stored yet;
// false when there is nothing to store, which is a transparent stretch over
// the frame's own row.
template <bool kInPlace>
inline bool BlendStretch(const OverRows& r, const uint8_t* a, size_t i, __m128i out[3]) {
  const __m128i av = Load16(a + i);
  const __m128i zero = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(av, zero)) == 0xFFFF) {
    if (kInPlace) return false;
    for (int k = 0; k < 3; ++k) out[k] = Load16(r.under[k] + i);
  } else if (_mm_movemask_epi8(_mm_cmpeq_epi8(av, _mm_cmpeq_epi8(zero, zero))) == 0xFFFF) {
    for (int k = 0; k < 3; ++k) out[k] = OpaqueLanes(Load16(r.under[k] + i), Load16(r.src[k] + i));
  } else {
    const Weights w = WeightsOf(av);
    for (int k = 0; k < 3; ++k) out[k] = AlphaLanes(Load16(r.under[k] + i), Load16(r.src[k] + i), w);
  }
  return true;
}

template <bool kInPlace>
void AlphaStretches(const OverRows& r, const uint8_t* a, size_t n) {
  if (n < kVector) {
    AlphaRows(r, a, n);
    return;
  }
  const size_t last = n - kVector;
  __m128i tail[3];
  const bool storeTail = BlendStretch<kInPlace>(r, a, last, tail);
  __m128i out[3];
  for (size_t i = 0; i < last; i += kVector) {
    if (BlendStretch<kInPlace>(r, a, i, out)) {
      for (int k = 0; k < 3; ++k) Store16(r.out[k] + i, out[k]);
    }
  }
  if (storeTail) {
    for (int k = 0; k < 3; ++k) Store16(r.out[k] + last, tail[k]);
  }
}

// A copy overlapping its own last vector: the rows of a small area are too
// short for memcpy's call to pay off.
void CopyRow(uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
  if (n < kVector) {
    std::memcpy(d, s, n);
    return;
  }
  for (size_t i = 0; i + kVector < n; i += kVector) Store16(d + i, Load16(s + i));
  Store16(d + n - kVector, Load16(s + n - kVector));
}
#else
template <bool kInPlace>
void AlphaStretches(const OverRows& r, const uint8_t* a, size_t n) {
  AlphaRows(r, a, n);
}
void CopyRow(uint8_t* d, const uint8_t* s, size_t n) { std::memcpy(d, s, n); }
#endif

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

// Row r of a block.
DestRows RowOf(const DestRows& dst, uint32_t r) {
  const size_t at = size_t{r} * dst.stride;
  return DestRows{{dst.plane[0] + at, dst.plane[1] + at, dst.plane[2] + at}, dst.stride, 1};
}
Span RowOf(const Span& span, uint32_t r) {
  const size_t at = size_t{r} * span.stride;
  return Span{{span.src[0] + at, span.src[1] + at, span.src[2] + at},
              span.alpha ? span.alpha + at : nullptr,
              span.stride,
              span.start,
              span.end,
              span.opacity};
}

void GeneralRow(const DestRows& dst, const Span& span) {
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

void BlendRow(const DestRows& dst, const Span& span) {
  const auto n = static_cast<size_t>(span.end - span.start);
  const uint8_t* a = span.alpha;
  uint8_t* const d[3] = {dst.plane[0] + span.start, dst.plane[1] + span.start,
                         dst.plane[2] + span.start};
  if (!a) {
    for (int ch = 0; ch < 3; ++ch) {
      if (span.opacity == 255) {
        CopyRow(d[ch], span.src[ch], n);
      } else {
        OpacityRow(d[ch], span.src[ch], span.opacity, n);
      }
    }
    return;
  }
  if (span.opacity == 255) {
    AlphaStretches<true>(OverRows{{d[0], d[1], d[2]}, {d[0], d[1], d[2]},
                                  {span.src[0], span.src[1], span.src[2]}},
                         a, n);
    return;
  }
  // Alpha 0 leaves the destination as it is under either alpha rule, so the
  // transparent margins of a span (rounded corners, the room around a text)
  // are never touched.
  const size_t first = SkipTransparent(a, 0, n);
  if (first == n) return;
  const size_t last = SkipTransparentBack(a, first, n);
  const Rows part{d[0] + first,           d[1] + first,           d[2] + first,
                  span.src[0] + first, span.src[1] + first, span.src[2] + first};
  AlphaOpacityRows(part, a + first, span.opacity, last - first);
}

void BlendOverCopyRow(const DestRows& dst, const Span& lower, const Span& upper) {
  const auto skip = static_cast<size_t>(upper.start - lower.start);
  const auto n = static_cast<size_t>(upper.end - upper.start);
  const auto rest = static_cast<size_t>(lower.end - upper.end);
  for (int ch = 0; ch < 3; ++ch) {
    uint8_t* d = dst.plane[ch] + lower.start;
    if (skip) CopyRow(d, lower.src[ch], skip);
    if (rest) CopyRow(d + skip + n, lower.src[ch] + skip + n, rest);
  }
  AlphaStretches<false>(
      OverRows{{dst.plane[0] + upper.start, dst.plane[1] + upper.start, dst.plane[2] + upper.start},
               {lower.src[0] + skip, lower.src[1] + skip, lower.src[2] + skip},
               {upper.src[0], upper.src[1], upper.src[2]}},
      upper.alpha, n);
}

}  // namespace

void CopySpan(const DestRows& dst, const Span& span) {
  const auto n = static_cast<size_t>(span.end - span.start);
  for (uint32_t r = 0; r < dst.rows; ++r) {
    const DestRows d = RowOf(dst, r);
    const Span s = RowOf(span, r);
    for (int ch = 0; ch < 3; ++ch) CopyRow(d.plane[ch] + s.start, s.src[ch], n);
  }
}

void BlendSpan(const DestRows& dst, const Span& span, bool fastPaths) {
  for (uint32_t r = 0; r < dst.rows; ++r) {
    if (fastPaths) {
      BlendRow(RowOf(dst, r), RowOf(span, r));
    } else {
      GeneralRow(RowOf(dst, r), RowOf(span, r));
    }
  }
}

bool BlendOverCopy(const DestRows& dst, const Span& lower, const Span& upper) {
  if (!upper.alpha || upper.opacity != 255 || upper.start < lower.start || upper.end > lower.end) {
    return false;
  }
  for (uint32_t r = 0; r < dst.rows; ++r) BlendOverCopyRow(RowOf(dst, r), RowOf(lower, r), RowOf(upper, r));
  return true;
}

}  // namespace qxblend
