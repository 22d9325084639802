#include "graphics/font.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/string.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "storage/unpacked_block.h"

CQXF_Font::CQXF_Font() { std::fill(std::begin(m_glyphs), std::end(m_glyphs), nullptr); }

void CQXF_Font::Unload() {
  m_data.Free();
  m_first = 0;
  m_last = 0;
  std::fill(std::begin(m_glyphs), std::end(m_glyphs), nullptr);
  m_lineHeight = 0;
  m_ascent = 0;
  m_descent = 0;
}

bool CQXF_Font::Load(CQXF_Storage& storage, const CQXF_String& path) {
  ClearError();
  Unload();
  if (!qxstore::UnpackBlock(storage, path, m_data, *this)) {
    Unload();
    return false;
  }
  return Parse(static_cast<const uint8_t*>(m_data.GetData()), m_data.GetSize());
}

bool CQXF_Font::LoadFromMemory(const uint8_t* data, uint32_t size) {
  ClearError();
  Unload();
  if (size == 0 || !data) {
    SetError(qxerr::kFontInvalid);
    return false;
  }
  if (!m_data.Alloc(size)) {
    CopyError(m_data);
    return false;
  }
  std::memcpy(m_data.GetData(), data, size);
  return Parse(static_cast<const uint8_t*>(m_data.GetData()), m_data.GetSize());
}

bool CQXF_Font::LoadInPlace(const uint8_t* data, uint32_t size) {
  ClearError();
  Unload();
  return Parse(data, size);
}

// Walks the glyph records over the unpacked data. A record that runs past
// the data, or a range whose first code lies above its last, rejects the
// whole font: the font then reads as not loaded.
bool CQXF_Font::Parse(const uint8_t* data, uint32_t size) {
  using namespace qxskin;
  if (!data || size < kFontGlyphsOffset || std::memcmp(data, kFontMagic, kFontMagicSize) != 0 ||
      data[kFontFirstOffset] > data[kFontLastOffset]) {
    Unload();
    SetError(qxerr::kFontInvalid);
    return false;
  }
  const uint8_t first = data[kFontFirstOffset];
  const uint8_t last = data[kFontLastOffset];
  int32_t smallestTop = 10000;
  int32_t largestBottom = -10000;
  uint32_t pos = kFontGlyphsOffset;
  for (uint32_t c = first; c <= last; ++c) {
    if (size - pos < kGlyphHeaderSize) {
      Unload();
      SetError(qxerr::kFontInvalid);
      return false;
    }
    const uint8_t* record = data + pos;
    const uint32_t area = uint32_t{record[kGlyphWidthOffset]} * record[kGlyphHeightOffset];
    if (size - pos - kGlyphHeaderSize < area) {
      Unload();
      SetError(qxerr::kFontInvalid);
      return false;
    }
    m_glyphs[c] = record;
    const int32_t top = ReadS8(record + kGlyphTopOffset);
    smallestTop = std::min(smallestTop, top);
    largestBottom = std::max(largestBottom, top + record[kGlyphHeightOffset]);
    pos += kGlyphHeaderSize + area;
  }
  m_first = first;
  m_last = last;
  m_lineHeight = static_cast<int16_t>(largestBottom - smallestTop + 1);
  m_ascent = static_cast<int16_t>(-smallestTop);
  m_descent = static_cast<int16_t>(largestBottom);
  return true;
}

const uint8_t* CQXF_Font::GetGlyph(uint8_t code, int16_t& leftBearing, int16_t& rightBearing,
                                   int16_t& top, uint32_t& width, uint32_t& height) {
  const uint8_t* record = m_glyphs[code];
  if (!record) {
    SetError(qxerr::kCharOutOfRange);
    return nullptr;
  }
  using namespace qxskin;
  leftBearing = ReadS8(record + kGlyphLeftBearingOffset);
  rightBearing = ReadS8(record + kGlyphRightBearingOffset);
  top = ReadS8(record + kGlyphTopOffset);
  width = record[kGlyphWidthOffset];
  height = record[kGlyphHeightOffset];
  return record + kGlyphCoverageOffset;
}

bool CQXF_Font::GetMetrics(int16_t& ascent, int16_t& descent) const {
  ascent = m_ascent;
  descent = m_descent;
  return true;
}

namespace {

// A byte of a line, as every measure walks it: a newline starts the next
// line at the left, a byte the font lacks moves nothing, a glyph pushes
// the pen by its bearings and the ink to its right edge.
inline void Step(const uint8_t* const* glyphs, uint8_t code, int64_t& penX, int64_t& ink) {
  using namespace qxskin;
  if (code == '\n') {
    penX = 0;
    return;
  }
  const uint8_t* record = glyphs[code];
  if (!record) return;
  const int16_t left = ReadS8(record + kGlyphLeftBearingOffset);
  if (penX == 0 && left < 0) penX = -left;
  penX += left + int64_t{record[kGlyphWidthOffset]};
  ink = std::max(ink, penX);
  penX += ReadS8(record + kGlyphRightBearingOffset);
}

}  // namespace

bool CQXF_Font::Measure(const uint8_t* text, uint32_t length, uint32_t lineSpacing,
                        int32_t& width, int32_t& height) {
  if (m_lineHeight == 0) {
    SetError(qxerr::kEmptyBuffer);
    return false;
  }
  // 64-bit pens: a long package text cannot overflow them.
  int64_t w = 0;
  int64_t h = 0;
  int64_t penX = 0;
  int64_t penY = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t c = text[i];
    Step(m_glyphs, c, penX, w);
    if (c == '\n') {
      penY += lineSpacing;
    } else if (const uint8_t* record = m_glyphs[c]) {
      using namespace qxskin;
      h = std::max(h, penY + m_ascent + ReadS8(record + kGlyphTopOffset) + int64_t{record[kGlyphHeightOffset]});
    }
  }
  width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  return true;
}

void CQXF_Font::Advance(Pen& pen, const uint8_t* text, uint32_t length) const {
  for (uint32_t i = 0; i < length; ++i) Step(m_glyphs, text[i], pen.x, pen.ink);
}

uint32_t CQXF_Font::FitPrefix(const uint8_t* text, uint32_t length, int32_t width) const {
  int64_t penX = 0, ink = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t code = text[i];
    Step(m_glyphs, code, penX, ink);
    if (code != '\n' && m_glyphs[code] && ink > width) return i;
  }
  return length;
}

bool CQXF_Font::Measure(const CQXF_String& text, uint32_t lineSpacing, int32_t& width,
                        int32_t& height) {
  return Measure(reinterpret_cast<const uint8_t*>(text.GetBuffer()), text.GetLength(),
                 lineSpacing, width, height);
}
