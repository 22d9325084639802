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
  return Parse();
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
  return Parse();
}

// Walks the glyph records over the unpacked data. A record that runs past
// the data, or a range whose first code lies above its last, rejects the
// whole font: the font then reads as not loaded.
bool CQXF_Font::Parse() {
  using namespace qxskin;
  const auto* data = static_cast<const uint8_t*>(m_data.GetData());
  const uint32_t size = m_data.GetSize();
  if (size < kFontGlyphsOffset || std::memcmp(data, kFontMagic, kFontMagicSize) != 0 ||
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
    if (c == '\n') {
      penX = 0;
      penY += lineSpacing;
      continue;
    }
    int16_t lb, rb, top;
    uint32_t gw, gh;
    if (!m_glyphs[c] || !GetGlyph(c, lb, rb, top, gw, gh)) continue;
    if (penX == 0 && lb < 0) penX = -lb;
    penX += lb + int64_t{gw};
    w = std::max(w, penX);
    h = std::max(h, penY + m_ascent + top + int64_t{gh});
    penX += rb;
  }
  width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  return true;
}

bool CQXF_Font::Measure(const CQXF_String& text, uint32_t lineSpacing, int32_t& width,
                        int32_t& height) {
  return Measure(reinterpret_cast<const uint8_t*>(text.GetBuffer()), text.GetLength(),
                 lineSpacing, width, height);
}
