/*
 * Does the arithmetic and pixel work of a scroll bar thumb and keeps no state between calls.
 * Segments are counted from a map and rescaled for the display; ComputeThumbSize combines them
 * with range and page into a length, which StretchThumb paints. ThumbOffset and PositionFromOffset
 * convert between position and place, and need the same thumb length that was drawn, or the
 * picture and the position drift apart.
 */
#include "controls/scroll_thumb.h"

#include <cmath>
#include <cstring>

#include "graphics/display_scale.h"
#include "graphics/layer.h"

namespace qxctl {

namespace {

constexpr uint8_t kSegmentMark = 255;

}  // namespace

// The three tests are independent, so a pixel of 255 in several planes counts toward several
// segments.
ThumbSegments CountThumbSegments(const uint8_t* map, uint32_t width, uint32_t height,
                                 bool vertical) {
  ThumbSegments segments;
  if (!map || width == 0 || height == 0) return segments;
  const uint32_t plane = width * height;
  const uint32_t count = vertical ? height : width;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = vertical ? i * width : i;
    if (map[at] == kSegmentMark) ++segments.lead;
    if (map[2 * plane + at] == kSegmentMark) ++segments.repeat;
    if (map[plane + at] == kSegmentMark) ++segments.trail;
  }
  return segments;
}

ThumbSegments ScaleThumbSegments(const ThumbSegments& segments, int32_t start, uint32_t dpi) {
  const int32_t leadEnd = start + segments.lead;
  const int32_t repeatEnd = leadEnd + segments.repeat;
  const int32_t trailEnd = repeatEnd + segments.trail;
  const auto length = [dpi](int32_t from, int32_t to) {
    // Differences of scaled ends add up exactly to the scaled whole; lengths scaled one by one
    // could gather rounding errors.
    const int32_t scaled = qxgfx::ScaleCoord(to, dpi) - qxgfx::ScaleCoord(from, dpi);
    return uint16_t(scaled < UINT16_MAX ? scaled : UINT16_MAX);
  };
  return ThumbSegments{length(start, leadEnd), length(leadEnd, repeatEnd),
                       length(repeatEnd, trailEnd)};
}

int32_t WantedThumbLength(int32_t trackLength, uint32_t range, uint32_t page) {
  // Tested first, so that a range and page of 0 also fill the track.
  if (range == page) return trackLength;
  if (page == 0) return 0;
  const double wanted = double(trackLength) / (double(range) / double(page));
  return int32_t(std::trunc(wanted));
}

// With a track of 200, range 100, page 10 and segments 8, 4, 8, the wanted length is 20, so 4
// pixels are stretched between ends of 16.
ThumbSize ComputeThumbSize(int32_t trackLength, uint32_t range, uint32_t page,
                           const ThumbSegments& segments) {
  const int32_t ends = int32_t(segments.lead) + int32_t(segments.trail);
  int32_t stretch = WantedThumbLength(trackLength, range, page) - ends;
  if (stretch > trackLength - ends) stretch = trackLength - ends;
  // This limit comes last, so the ends win: on a track of 10 the same thumb is still 16 long.
  if (stretch < 0) stretch = 0;
  return ThumbSize{ends + stretch, stretch};
}

int32_t ThumbOffset(int32_t trackLength, int32_t thumbLength, uint32_t range, uint32_t page,
                    uint32_t position) {
  // Keeps the unsigned range - page below from wrapping or being 0.
  if (range <= page) return 0;
  const double perUnit = double(trackLength - thumbLength) / double(range - page);
  return int32_t(std::trunc(perUnit * double(position)));
}

// Truncation here and in ThumbOffset can lose a unit on the way back: at 1.5 pixels per unit,
// position 1 lies at offset 1, which reads as 0.
uint32_t PositionFromOffset(int32_t offset, int32_t trackLength, int32_t thumbLength,
                            uint32_t range, uint32_t page) {
  if (range <= page || trackLength <= thumbLength || offset <= 0) return 0;
  const double perUnit = double(trackLength - thumbLength) / double(range - page);
  const double position = std::trunc(double(offset) / perUnit);
  const uint32_t last = range - page;
  return position >= double(last) ? last : uint32_t(position);
}

void StretchThumb(CQXF_Layer& layer, const uint8_t* pixels, const QXRect& image,
                  const QXRect& thumbBounds, bool vertical, const ThumbSegments& segments,
                  const ThumbSize& size) {
  if (layer.GetFormat() != CQXF_Image::kRGBA) return;
  const int32_t layerWidth = layer.GetWidth();
  const int32_t layerHeight = layer.GetHeight();
  // Clearing before the pixel test leaves a missing image blank instead of showing the previous
  // look. One memset covers the four planes, which must therefore lie one after another.
  std::memset(layer.GetPlane(0), 0, 4 * size_t(layer.GetPlaneSize()));
  const int32_t imageWidth = image.x1 - image.x0;
  const int32_t imageHeight = image.y1 - image.y0;
  if (!pixels || imageWidth <= 0 || imageHeight <= 0) return;
  const uint32_t imagePlane = uint32_t(imageWidth) * uint32_t(imageHeight);

  // Across the axis the image keeps its place inside the thumb's bounds.
  const int32_t across = vertical ? image.x0 - thumbBounds.x0 : image.y0 - thumbBounds.y0;
  const int32_t acrossImage = vertical ? imageWidth : imageHeight;
  const int32_t acrossLayer = vertical ? layerWidth : layerHeight;
  int32_t acrossFirst = 0;  // first image pixel across the axis that lands in the layer
  if (across < 0) acrossFirst = -across;
  // An image 10 wide at across -3 loses its first 3 pixels and keeps 7; in a layer 5 wide it keeps
  // 5.
  int32_t acrossCount = acrossImage - acrossFirst;
  if (across + acrossImage > acrossLayer) acrossCount = acrossLayer - across - acrossFirst;
  if (acrossCount <= 0) return;

  const int32_t alongImage = vertical ? imageHeight : imageWidth;
  const int32_t alongLayer = vertical ? layerHeight : layerWidth;
  const int32_t lead = segments.lead;
  const int32_t repeat = segments.repeat;
  for (int32_t i = 0; i < size.length && i < alongLayer; ++i) {
    int32_t source;
    if (i < lead) {
      source = i;
    } else if (i < lead + size.stretch) {
      // With lead 8 and repeat 4, pixel 17 takes source 8 + 9 % 4 = 9. Without a repeat segment
      // the pixel just after the lead fills the stretch.
      source = lead + (repeat > 0 ? (i - lead) % repeat : 0);
    } else {
      source = lead + repeat + (i - lead - size.stretch);
    }
    // A segment map longer than the image has nothing to draw there.
    if (source >= alongImage) continue;
    for (uint32_t p = 0; p < 4; ++p) {
      const uint8_t* from = pixels + p * imagePlane;
      uint8_t* to = layer.GetPlane(p);
      if (vertical) {
        std::memcpy(to + size_t(i) * layerWidth + across + acrossFirst,
                    from + size_t(source) * imageWidth + acrossFirst, size_t(acrossCount));
      } else {
        // A column's pixels lie a whole row apart, so they are copied singly.
        for (int32_t k = acrossFirst; k < acrossFirst + acrossCount; ++k) {
          to[size_t(across + k) * layerWidth + i] = from[size_t(k) * imageWidth + source];
        }
      }
    }
  }
}

// For a thumb from 40 to 60, 39 gives -1, 60 gives 0 and 61 gives 1.
int32_t PageDirection(int32_t along, int32_t thumbStart, int32_t thumbEnd) {
  if (along < thumbStart) return -1;
  if (along > thumbEnd) return 1;
  return 0;
}

}  // namespace qxctl
