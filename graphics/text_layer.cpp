#include "graphics/text_layer.h"

#include <algorithm>

#include "graphics/display_scale.h"
#include "graphics/font.h"

namespace {
// An auto-size layer never grows beyond this in either direction.
constexpr int32_t kMaxAutoSize = 30000;
// The furthest place of a 100 % layout that is scaled.
constexpr int64_t kMaxScaledPlace = INT32_MAX / 4;
}  // namespace

bool CQXF_TextLayer::CreateFixed(int16_t x, int16_t y, uint16_t width, uint16_t height) {
  m_fixedSize = true;
  return CQXF_Layer::Create(x, y, width, height);
}

bool CQXF_TextLayer::SetFont(CQXF_Font* font) {
  m_font = font;
  return Render();
}

bool CQXF_TextLayer::SetText(const CQXF_String& text, uint32_t colour, uint16_t lineSpacing,
                             int32_t startX, int32_t startY) {
  m_text.Assign(text);
  m_colour = colour;
  m_lineSpacing = lineSpacing;
  m_startX = startX;
  m_startY = startY;
  return Render();
}

bool CQXF_TextLayer::SetText(const char* text, uint32_t colour, uint16_t lineSpacing,
                             int32_t startX, int32_t startY) {
  return SetText(CQXF_String(text ? text : ""), colour, lineSpacing, startX, startY);
}

// Clearing sets the alpha plane to 0; with a colour it also paints the colour
// planes, with colour 0 it leaves them to whatever the owner put there.
bool CQXF_TextLayer::Clear() {
  const uint32_t rgb = m_colour & 0x00FFFFFFu;
  return Fill(rgb, m_colour == 0 ? 8 : 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord);
}

bool CQXF_TextLayer::Render() {
  if (!m_font) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  int32_t w = 0;
  int32_t h = 0;
  if (!m_font->Measure(m_text, m_lineSpacing, w, h)) {
    // A font that never loaded draws nothing: the layer is emptied so that no
    // earlier text stays visible.
    const uint16_t code = m_font->GetError();
    if (GetPixels()) Clear();
    SetError(code);
    return false;
  }
  if (w == 0 || h == 0) return Clear();

  // Places that far out lie outside any layer; the clamp keeps the scaling
  // inside its range.
  const auto place = [this](int64_t value) -> int64_t {
    if (m_layoutDpi == qxgfx::kBaseDpi) return value;
    return qxgfx::ScaleCoord(int32_t(std::clamp(value, -kMaxScaledPlace, kMaxScaledPlace)),
                             m_layoutDpi);
  };
  int64_t penX = place(m_startX);
  int64_t penY = place(m_startY);
  if (!m_fixedSize) {
    w = std::min(w, kMaxAutoSize);
    h = std::min(h, kMaxAutoSize);
    if (w > GetWidth() || h > GetHeight()) {
      // Grown in each direction only as far as needed: the layer never shrinks.
      const auto newW = static_cast<uint16_t>(std::max<int32_t>(w, GetWidth()));
      const auto newH = static_cast<uint16_t>(std::max<int32_t>(h, GetHeight()));
      if (!CQXF_Layer::Create(GetX(), GetY(), newW, newH)) return false;
      if (!Fill(m_colour & 0x00FFFFFFu, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord)) return false;
    }
    penX = 0;
    penY = 0;
  }
  if (!Clear()) return false;

  int16_t ascent = 0;
  int16_t descent = 0;
  m_font->GetMetrics(ascent, descent);
  const int64_t lineStart = penX;
  const int64_t firstLine = penY;
  int64_t line = 0;
  m_tabCursor = 0;
  const auto* text = reinterpret_cast<const uint8_t*>(m_text.GetBuffer());
  const uint32_t length = m_text.GetLength();
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t c = text[i];
    if (c == '\n') {
      ++line;
      penY = firstLine + place(m_startY + line * m_lineSpacing) - place(m_startY);
      penX = lineStart;
      m_tabCursor = 0;
      continue;
    }
    if (c == '\t') {
      if (m_tabCursor < TabStops.GetCount()) penX = place(TabStops.GetAt(m_tabCursor++));
      continue;
    }
    if (!m_font->HasGlyph(c)) continue;
    int16_t lb, rb, top;
    uint32_t gw, gh;
    const uint8_t* coverage = m_font->GetGlyph(c, lb, rb, top, gw, gh);
    if (!coverage) continue;
    if (penX == lineStart && lb < 0) penX -= lb;
    const int64_t gx = penX + lb;
    const int64_t gy = penY + ascent + top;
    DrawGlyph(coverage, gx, gy, gw, gh);
    penX = gx + gw + rb;
  }
  return true;
}

// Stores the glyph's non-zero coverage bytes into the alpha plane, clipped
// to the layer; zero coverage keeps what an earlier glyph left.
void CQXF_TextLayer::DrawGlyph(const uint8_t* coverage, int64_t gx, int64_t gy, uint32_t width,
                               uint32_t height) {
  uint8_t* alpha = GetPlane(3);
  if (!alpha) return;
  const int64_t lw = GetWidth();
  const int64_t lh = GetHeight();
  const int64_t cx0 = std::max<int64_t>(gx, 0);
  const int64_t cy0 = std::max<int64_t>(gy, 0);
  const int64_t cx1 = std::min<int64_t>(gx + width, lw);
  const int64_t cy1 = std::min<int64_t>(gy + height, lh);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const auto n = static_cast<size_t>(cx1 - cx0);
  for (int64_t y = cy0; y < cy1; ++y) {
    const uint8_t* src = coverage + (y - gy) * width + (cx0 - gx);
    uint8_t* dst = alpha + y * lw + cx0;
    for (size_t i = 0; i < n; ++i) {
      if (src[i] != 0) dst[i] = src[i];
    }
  }
}
