#include "graphics/span_blend.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qxblend {
namespace {

// One row of a span, its three colour planes taken together so that each
// alpha byte is loaded once and the loop overhead is paid once. Under is
// what lies beneath the span: the frame's row itself, or the row of a lower
// layer that has not been copied into the frame yet. Every output byte is
// read from under before it is written, so the two may be the same row.
struct Rows {
  uint8_t* out[3];
  const uint8_t* under[3];
  const uint8_t* src[3];
};

// The rules for the three opacity cases, one pixel channel at a time.
struct AlphaRule {
  static uint8_t Lane(uint8_t d, uint8_t s, uint8_t a) { return BlendAlpha(d, s, a); }
};

struct AlphaOpacityRule {
  int32_t opacity;
  uint8_t Lane(uint8_t d, uint8_t s, uint8_t a) const { return BlendAlphaOpacity(d, s, a, opacity); }
};

struct OpacityRule {
  int32_t opacity;
  uint8_t Lane(uint8_t d, uint8_t s, uint8_t) const { return BlendOpacity(d, s, opacity); }
};

// A null alpha row reads as alpha 0, which no rule without alpha looks at.
template <class Rule>
void LaneRows(const Rows& r, const uint8_t* a, size_t n, const Rule& rule) {
  for (int ch = 0; ch < 3; ++ch) {
    uint8_t* d = r.out[ch];
    const uint8_t* u = r.under[ch];
    const uint8_t* s = r.src[ch];
    for (size_t i = 0; i < n; ++i) d[i] = rule.Lane(u[i], s[i], a ? a[i] : 0);
  }
}

#if defined(__SSE2__)
// Sixteen pixels at a time in SSE2, which both builds may assume. Each
// stretch of sixteen alpha bytes picks its loop: all transparent keeps what
// lies beneath, all opaque takes the full-alpha rule, anything else the
// rule of the span; so the margins, soft edges and opaque middles of a span
// need no scan of their own. A span's last sixteen pixels are one stretch
// ending at its end, which may overlap the one before it: it is worked out
// before anything is stored and stored last, so overlapping pixels get the
// same bytes twice. Spans narrower than a stretch take the lane rules.
constexpr size_t kVector = 16;

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Ones() { return _mm_set1_epi8(-1); }
// The three colour planes one after the other, written out rather than
// counted, so that each plane's vectors stay in registers at -O2 too.
template <class Body>
inline void EachPlane(Body body) {
  body(0);
  body(1);
  body(2);
}
inline bool AllEqual(__m128i v, __m128i to) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(v, to)) == 0xFFFF;
}
inline __m128i Low16(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i High16(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// The full-alpha rule at a = 255: s + (d > s).
inline __m128i OpaqueLanes(__m128i d, __m128i s) {
  const __m128i sNotBelow = _mm_cmpeq_epi8(_mm_subs_epu8(d, s), _mm_setzero_si128());
  return _mm_sub_epi8(s, _mm_andnot_si128(sNotBelow, Ones()));
}

// The alpha rule on eight 16-bit lanes, a and 256 - a already widened.
// d - ((d - s) * a >> 8) is rewritten without the signed product: it equals
// ceil((d * (256 - a) + s * a) / 256), whose numerator never exceeds 65535.
inline __m128i AlphaHalf(__m128i d, __m128i s, __m128i a, __m128i rest) {
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d, rest), _mm_mullo_epi16(s, a));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(255)), 8);
}

// The alpha-and-opacity rule on eight 16-bit lanes, h = a * opacity. The
// signed high product of pmulhw floors as the rule's shift does; h of 32768
// and more reads there as h - 65536, which takes d - s once too few.
inline __m128i AlphaOpacityHalf(__m128i d, __m128i s, __m128i h) {
  const __m128i diff = _mm_sub_epi16(d, s);
  const __m128i high = _mm_add_epi16(_mm_mulhi_epi16(diff, h), _mm_and_si128(diff, _mm_srai_epi16(h, 15)));
  return _mm_sub_epi16(d, high);
}

// The plain opacity rule's products stay below 65536.
inline __m128i OpacityHalf(__m128i d, __m128i s, __m128i o, __m128i rest) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, o), _mm_mullo_epi16(d, rest)), 8);
}

// What each rule does with one stretch: the three output vectors of the
// sixteen pixels at column i, or false when there is nothing to store (a
// transparent stretch over the frame's own row). Each is written twice into
// the loop of Stretches, which -O2 would rather call.
template <bool kInPlace>
struct AlphaStretch {
  [[gnu::always_inline]] static bool Blend(const Rows& r, const uint8_t* a, size_t i, __m128i out[3]) {
    const __m128i av = Load16(a + i);
    if (AllEqual(av, _mm_setzero_si128())) {
      if (kInPlace) return false;
      EachPlane([&](int k) { out[k] = Load16(r.under[k] + i); });
    } else if (AllEqual(av, Ones())) {
      EachPlane([&](int k) { out[k] = OpaqueLanes(Load16(r.under[k] + i), Load16(r.src[k] + i)); });
    } else {
      const __m128i full = _mm_set1_epi16(256);
      const __m128i lo = Low16(av), hi = High16(av);
      const __m128i loRest = _mm_sub_epi16(full, lo), hiRest = _mm_sub_epi16(full, hi);
      EachPlane([&](int k) {
        const __m128i d = Load16(r.under[k] + i), s = Load16(r.src[k] + i);
        out[k] = _mm_packus_epi16(AlphaHalf(Low16(d), Low16(s), lo, loRest),
                                  AlphaHalf(High16(d), High16(s), hi, hiRest));
      });
    }
    return true;
  }
};

struct AlphaOpacityStretch {
  __m128i opacity;
  [[gnu::always_inline]] bool Blend(const Rows& r, const uint8_t* a, size_t i, __m128i out[3]) const {
    const __m128i av = Load16(a + i);
    if (AllEqual(av, _mm_setzero_si128())) return false;
    const __m128i lo = _mm_mullo_epi16(Low16(av), opacity), hi = _mm_mullo_epi16(High16(av), opacity);
    EachPlane([&](int k) {
      const __m128i d = Load16(r.under[k] + i), s = Load16(r.src[k] + i);
      out[k] = _mm_packus_epi16(AlphaOpacityHalf(Low16(d), Low16(s), lo),
                                AlphaOpacityHalf(High16(d), High16(s), hi));
    });
    return true;
  }
};

struct OpacityStretch {
  __m128i opacity, rest;
  [[gnu::always_inline]] bool Blend(const Rows& r, const uint8_t*, size_t i, __m128i out[3]) const {
    EachPlane([&](int k) {
      const __m128i d = Load16(r.under[k] + i), s = Load16(r.src[k] + i);
      out[k] = _mm_packus_epi16(OpacityHalf(Low16(d), Low16(s), opacity, rest),
                                OpacityHalf(High16(d), High16(s), opacity, rest));
    });
    return true;
  }
};

template <class Stretch>
void Stretches(const Rows& r, const uint8_t* a, size_t n, const Stretch& stretch) {
  const size_t last = n - kVector;
  __m128i tail[3];
  const bool storeTail = stretch.Blend(r, a, last, tail);
  __m128i out[3];
  for (size_t i = 0; i < last; i += kVector) {
    if (stretch.Blend(r, a, i, out)) {
      EachPlane([&](int k) { Store16(r.out[k] + i, out[k]); });
    }
  }
  if (storeTail) {
    EachPlane([&](int k) { Store16(r.out[k] + last, tail[k]); });
  }
}

template <bool kInPlace>
void AlphaSpanRow(const Rows& r, const uint8_t* a, size_t n) {
  if (n < kVector) return LaneRows(r, a, n, AlphaRule{});
  Stretches(r, a, n, AlphaStretch<kInPlace>{});
}

void AlphaOpacitySpanRow(const Rows& r, const uint8_t* a, uint8_t o, size_t n) {
  if (n < kVector) return LaneRows(r, a, n, AlphaOpacityRule{o});
  Stretches(r, a, n, AlphaOpacityStretch{_mm_set1_epi16(o)});
}

void OpacitySpanRow(const Rows& r, uint8_t o, size_t n) {
  if (n < kVector) return LaneRows(r, nullptr, n, OpacityRule{o});
  Stretches(r, nullptr, n, OpacityStretch{_mm_set1_epi16(o), _mm_set1_epi16(int16_t(255 - o))});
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
void AlphaSpanRow(const Rows& r, const uint8_t* a, size_t n) {
  LaneRows(r, a, n, AlphaRule{});
}
void AlphaOpacitySpanRow(const Rows& r, const uint8_t* a, uint8_t o, size_t n) {
  LaneRows(r, a, n, AlphaOpacityRule{o});
}
void OpacitySpanRow(const Rows& r, uint8_t o, size_t n) { LaneRows(r, nullptr, n, OpacityRule{o}); }
void CopyRow(uint8_t* d, const uint8_t* s, size_t n) { std::memcpy(d, s, n); }
#endif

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
  uint8_t* const d[3] = {dst.plane[0] + span.start, dst.plane[1] + span.start,
                         dst.plane[2] + span.start};
  if (!span.alpha && span.opacity == 255) {
    for (int ch = 0; ch < 3; ++ch) CopyRow(d[ch], span.src[ch], n);
    return;
  }
  const Rows r{{d[0], d[1], d[2]}, {d[0], d[1], d[2]}, {span.src[0], span.src[1], span.src[2]}};
  if (!span.alpha) {
    OpacitySpanRow(r, span.opacity, n);
  } else if (span.opacity == 255) {
    AlphaSpanRow<true>(r, span.alpha, n);
  } else {
    AlphaOpacitySpanRow(r, span.alpha, span.opacity, n);
  }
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
  AlphaSpanRow<false>(
      Rows{{dst.plane[0] + upper.start, dst.plane[1] + upper.start, dst.plane[2] + upper.start},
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
