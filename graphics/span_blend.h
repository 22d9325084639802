#pragma once
#include <cstdint>

// The blending rules of the layer set, applied to a block of rows of one
// layer (a span) over the planar rows of the frame. The rules work channel
// by channel in signed 32-bit with arithmetic shifts, so they round toward
// minus infinity; every fast path below yields exactly the bytes of the
// general per-pixel path, which stays available for comparison.
namespace qxblend {

struct Span {
  const uint8_t* src[3];  // red, green, blue of the first contributing pixel
  const uint8_t* alpha;   // null for an RGB layer
  uint32_t stride;        // from one of the layer's rows to the next
  int32_t start;          // columns relative to the composed area's left edge
  int32_t end;
  uint8_t opacity;
};

struct DestRows {
  uint8_t* plane[3];  // red, green, blue of the frame at the area's left edge
  uint32_t stride;
  uint32_t rows;      // of the frame and of every span laid over them
};

// The lowest span of its rows: its colour bytes are copied, alpha and
// opacity are not applied.
void CopySpan(const DestRows& dst, const Span& span);

// One span over the frame by the rule that fits it. fastPaths false runs the
// plain per-pixel rules for every span; true picks a loop for the case at
// hand (no alpha plane, opacity 255) and, within a span, skips transparent
// stretches and takes opaque ones by the cheaper full-alpha rule.
void BlendSpan(const DestRows& dst, const Span& span, bool fastPaths);

// The lowest span of its rows and the one above it, when the upper one has
// alpha at opacity 255 and lies within the lower one's columns: the frame
// gets the bytes of CopySpan of the lower span followed by BlendSpan of the
// upper one, but is written once instead of copied, read back and blended.
// False, with nothing written, for any other pair.
bool BlendOverCopy(const DestRows& dst, const Span& lower, const Span& upper);

// The rules for one pixel channel, as documented.
inline uint8_t BlendAlpha(int32_t d, int32_t s, int32_t a) {
  return static_cast<uint8_t>(d - (((d - s) * a) >> 8));
}
inline uint8_t BlendAlphaOpacity(int32_t d, int32_t s, int32_t a, int32_t o) {
  const int32_t h = static_cast<uint16_t>(a * o);
  return static_cast<uint8_t>(d - (((d - s) * h) >> 16));
}
inline uint8_t BlendOpacity(int32_t d, int32_t s, int32_t o) {
  return static_cast<uint8_t>((s * o + d * (255 - o)) >> 8);
}

}  // namespace qxblend
