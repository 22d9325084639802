#pragma once
#include <cstdint>

#include "graphics/rect.h"

class CQXF_Layer;

// The geometry of a skinned scroll bar's thumb, shared by drawing, placing,
// dragging and hit testing so that they can never disagree. Lengths are
// along the bar's axis: rows for a vertical bar, columns for a horizontal one.
namespace qxctl {

// The three parts of the thumb images along the axis: a lead drawn once, a
// repeat tiled to stretch the thumb, a trail drawn once.
struct ThumbSegments {
  uint16_t lead = 0;
  uint16_t repeat = 0;
  uint16_t trail = 0;
};

// Counts the segment map: along the axis (column 0 of each row for a
// vertical bar, row 0 of each column for a horizontal one) a red byte of 255
// counts toward the lead, blue toward the repeat and green toward the trail.
// map holds four planes of width x height bytes.
ThumbSegments CountThumbSegments(const uint8_t* map, uint32_t width, uint32_t height,
                                 bool vertical);

// The segments of a map counted at 100 %, whose first pixel along the axis
// lies at start, at a display scale: each segment's end moves to its scaled
// place, so that the segments still cover the scaled thumb images.
ThumbSegments ScaleThumbSegments(const ThumbSegments& segments, int32_t start, uint32_t dpi);

// The thumb's share of the track before the segment limits: trackLength
// divided by range / page, truncated. range = page fills the track; a page
// of 0 in a non-empty range wants no thumb.
int32_t WantedThumbLength(int32_t trackLength, uint32_t range, uint32_t page);

// The drawn thumb: at least lead + trail, and the repeat stretched at most
// to the rest of the track.
struct ThumbSize {
  int32_t length = 0;   // lead + stretch + trail
  int32_t stretch = 0;  // pixels drawn from the repeat segment
};
ThumbSize ComputeThumbSize(int32_t trackLength, uint32_t range, uint32_t page,
                           const ThumbSegments& segments);

// How far along the track a thumb of thumbLength starts for position; 0 when
// range = page.
int32_t ThumbOffset(int32_t trackLength, int32_t thumbLength, uint32_t range, uint32_t page,
                    uint32_t position);

// The position a thumb dragged to offset stands for, kept to 0 .. range - page.
// A thumb that cannot move (it fills the track, or range = page) means 0.
uint32_t PositionFromOffset(int32_t offset, int32_t trackLength, int32_t thumbLength,
                            uint32_t range, uint32_t page);

// Draws one thumb image into a thumb layer that starts where the thumb
// starts: the layer is cleared, the image keeps its offset across the axis
// (image.x0 - thumbBounds.x0 for a vertical bar, image.y0 - thumbBounds.y0
// for a horizontal one) and its segments are laid out along the axis as
// lead, repeat tiled over stretch pixels, trail. Pixels the image or the
// layer does not have are left transparent.
void StretchThumb(CQXF_Layer& layer, const uint8_t* pixels, const QXRect& image,
                  const QXRect& thumbBounds, bool vertical, const ThumbSegments& segments,
                  const ThumbSize& size);

// Paging toward a point: -1 for a page up (the point lies before the thumb),
// +1 for a page down (after the thumb's end), 0 on the thumb or exactly on
// its end.
int32_t PageDirection(int32_t along, int32_t thumbStart, int32_t thumbEnd);

}  // namespace qxctl
