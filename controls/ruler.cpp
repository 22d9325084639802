/*
 * Computes the alpha of a ruler position by position. DrawMarks caches the layer's geometry in
 * members, which Put and DrawLabel then use, so neither may run before it. One pass along the
 * length writes the ticks and collects the labels; the labels and then the marker line are drawn
 * over the result. Put hides the orientation: callers work with a position along the ruler and an
 * offset across it.
 */
#include "controls/ruler.h"

#include <cstdio>

#include "graphics/font.h"
#include "graphics/layer.h"

namespace {

// Tick periods in positions and how the value advances, by zoom.
struct Scale {
  uint16_t minor;
  uint16_t medium;
  uint16_t major;
  uint32_t unitsPerPosition;  // zoom <= 0
  uint32_t positionsPerUnit;  // zoom > 0
};

// At zoom -2 a position is worth 4 units, so major ticks 50 positions apart are 200 units apart.
// At zoom 3 a unit takes 8 positions: minor ticks mark units, while medium and major ticks both
// fall on every tenth. Zoom 12 gives a major period of 40960, which still fits 16 bits; 13 would
// not.
Scale ScaleOf(int8_t zoom) {
  if (zoom <= 0) return Scale{5, 10, 50, uint32_t{1} << -zoom, 0};
  if (zoom == 1) return Scale{2, 20, 100, 0, 2};
  if (zoom == 2) return Scale{4, 40, 80, 0, 4};
  const uint16_t unit = uint16_t(1u << zoom);
  return Scale{unit, uint16_t(10u * unit), uint16_t(10u * unit), 0, unit};
}

}  // namespace

CQXF_CtrlRuler::CQXF_CtrlRuler() { m_kind = qxctl::kRuler; }

CQXF_CtrlRuler::~CQXF_CtrlRuler() = default;

void CQXF_CtrlRuler::SetMargins(uint16_t startMargin, uint16_t endMargin, uint16_t nearMargin,
                                uint16_t farMargin) {
  m_startMargin = startMargin;
  m_endMargin = endMargin;
  m_nearMargin = nearMargin;
  m_farMargin = farMargin;
}

void CQXF_CtrlRuler::SetOrigin(uint32_t origin, uint8_t phase) {
  m_origin = origin;
  m_phase = phase;
}

bool CQXF_CtrlRuler::IsHorizontal() const {
  const CQXF_Layer& layer = GetLayer();
  return layer.GetWidth() >= layer.GetHeight();
}

void CQXF_CtrlRuler::Refresh() {
  // The marks go into the layer before the base class refreshes it.
  if (!IsCreated()) return;
  DrawMarks();
  CQXF_CtrlStaticImage::Refresh();
}

void CQXF_CtrlRuler::Put(uint32_t position, uint32_t offset, uint8_t alpha) {
  // Labels are not measured beforehand, so one that runs past the end of the ruler is cut off
  // here.
  if (position >= m_length || offset >= m_thickness) return;
  const uint32_t x = m_horizontal ? position : offset;
  const uint32_t y = m_horizontal ? offset : position;
  m_alpha[y * m_width + x] = alpha;
}

void CQXF_CtrlRuler::DrawLabel(const Label& label) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", label.value);
  uint32_t start = label.start;
  for (const char* c = text; *c; ++c) {
    int16_t leftBearing = 0, rightBearing = 0, top = 0;
    uint32_t width = 0, height = 0;
    const uint8_t* coverage =
        m_font->GetGlyph(uint8_t(*c), leftBearing, rightBearing, top, width, height);
    // A character without a glyph takes up no room.
    if (!coverage) continue;
    // Upright glyphs: side by side along a horizontal ruler, stacked down
    // a vertical one.
    for (uint32_t gy = 0; gy < height; ++gy) {
      for (uint32_t gx = 0; gx < width; ++gx) {
        const uint8_t a = coverage[gy * width + gx];
        if (m_horizontal)
          Put(start + gx, m_labelOffset + gy, a);
        else
          Put(start + gy, m_labelOffset + gx, a);
      }
    }
    start += (m_horizontal ? width : height) + 1;
  }
}

void CQXF_CtrlRuler::DrawMarks() {
  const CQXF_Layer& layer = GetLayer();
  if (!layer.GetPixels() || layer.GetFormat() != CQXF_Image::kRGBA) return;
  m_alpha = layer.GetPlane(3);
  m_width = layer.GetWidth();
  m_horizontal = layer.GetWidth() >= layer.GetHeight();
  m_length = m_horizontal ? layer.GetWidth() : layer.GetHeight();
  m_thickness = m_horizontal ? layer.GetHeight() : layer.GetWidth();

  int8_t zoom = m_zoom;
  if (zoom < kMinZoom) zoom = kMinZoom;
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  const Scale scale = ScaleOf(zoom);
  // Counts positions from value zero to the first mark, so the remainders tell how far each tick
  // period has already run. At zoom 1 with origin 30 and phase 0, q is 60: the next major tick
  // comes 40 positions later, at value 50.
  const uint32_t q = zoom <= 0 ? m_origin >> -zoom : (m_origin << zoom) + m_phase;
  uint16_t minor = uint16_t(q % scale.minor);
  uint16_t medium = uint16_t(q % scale.medium);
  uint16_t major = uint16_t(q % scale.major);
  uint32_t subUnit = m_phase;
  uint32_t value = m_origin;

  const uint32_t first = m_startMargin < m_length ? m_startMargin : m_length;
  // Comparing with what is left after the start margin keeps the unsigned subtraction from
  // wrapping. Margins that use up the length give an empty marked range.
  const uint32_t end = m_endMargin < m_length - first ? m_length - m_endMargin : first;
  // Across the ruler the marks and margins are lengths of the 100 % drawing;
  // along it a position is a pixel of what it measures.
  const uint32_t nearMargin = uint32_t(Scaled(m_nearMargin));
  const uint32_t farMargin = uint32_t(Scaled(m_farMargin));
  const uint32_t minorTick = uint32_t(Scaled(kMinorTick));
  const uint32_t mediumTick = uint32_t(Scaled(kMediumTick));
  const uint32_t majorTick = uint32_t(Scaled(kMajorTick));
  m_labelOffset = nearMargin;
  const uint32_t farEdge = farMargin < m_thickness ? m_thickness - farMargin : 0;

  for (uint32_t p = 0; p < m_length; ++p)
    if (p < first || p >= end)
      for (uint32_t c = 0; c < m_thickness; ++c) Put(p, c, 0);

  Label labels[kMaxLabels];
  uint32_t labelCount = 0;
  // Takes the value current at the time of the call; the text starts two positions after its tick.
  const auto record = [&](uint32_t p) {
    if (labelCount < kMaxLabels) labels[labelCount++] = Label{int32_t(value), p + 2};
  };
  // A period that starts exactly at the first position is handled here, because the loop only
  // compares its counters with a full period. Longer ticks are tested later and so replace shorter
  // ones.
  uint32_t tick = 0;
  if (first < end) {
    if (minor == 0) tick = minorTick;
    if (medium == 0) tick = mediumTick;
    if (major == 0) {
      tick = majorTick;
      record(first);
    }
  }
  for (uint32_t p = first; p < end; ++p) {
    if (minor == scale.minor) {
      minor = 0;
      tick = minorTick;
    }
    ++minor;
    if (medium == scale.medium) {
      medium = 0;
      tick = mediumTick;
    }
    ++medium;
    if (major == scale.major) {
      record(p);
      tick = majorTick;
      major = 0;
    }
    ++major;
    // The value advances after the tick tests, so a label gets the value of its own position.
    if (zoom <= 0) {
      value += scale.unitsPerPosition;
    } else if (++subUnit >= scale.positionsPerUnit) {
      ++value;
      subUnit = 0;
    }
    for (uint32_t c = 0; c < m_thickness; ++c) {
      // With thickness 30, a far margin of 5 and a tick of 4, offsets 21 to 24 are inked. The sum
      // is 64-bit so that it cannot wrap.
      const bool inked = tick != 0 && c >= nearMargin && c < farEdge &&
                         uint64_t{c} + tick + farMargin >= m_thickness;
      Put(p, c, inked ? 255 : 0);
    }
    tick = 0;
  }

  // Labels must wait until the pass is over, since it writes the full thickness at each position
  // and would erase them.
  if (m_font)
    for (uint32_t i = 0; i < labelCount; ++i) DrawLabel(labels[i]);

  if (m_markerPos < m_length)
    for (uint32_t c = 0; c < m_thickness; ++c) Put(m_markerPos, c, (c & 1) ? 255 : 0);
}
