#pragma once
#include <cstdint>

#include "foundation/word_array.h"
#include "foundation/string.h"
#include "graphics/layer.h"

class CQXF_Font;

// A layer that renders a string with a bitmap font into its alpha plane, so
// the text takes the colour planes' colour and the layer's opacity. It
// renders on every SetFont and SetText and at no other time.
class CQXF_TextLayer : public CQXF_Layer {
public:
  // A fixed-size layer keeps its size and starts the text at the start point;
  // otherwise the layer grows to fit the text (never shrinks) and the text
  // starts at its top-left corner.
  bool CreateFixed(int16_t x, int16_t y, uint16_t width, uint16_t height);
  bool SetFont(CQXF_Font* font);
  // Colour byte 0 red, 1 green, 2 blue. A colour of 0 keeps the colour planes
  // as they are, so a skin image copied in beforehand shows through the glyphs.
  bool SetText(const CQXF_String& text, uint32_t colour, uint16_t lineSpacing, int32_t startX,
               int32_t startY);
  bool SetText(const char* text, uint32_t colour, uint16_t lineSpacing, int32_t startX,
               int32_t startY);
  bool Render();
  // For a fixed-size layer: the start point, the line spacing and the tab
  // stops as places of the 100 % layout, for a display scale: each line's pen and each tab stop
  // lie at their scaled places, so that line n of a text starts where line
  // n of the 100 % layout does, scaled, without the rounding of the spacing
  // adding up. 96 (the default) takes them as pixels.
  void SetLayoutDpi(uint32_t dpi) { m_layoutDpi = dpi; }

  CQXF_Font* GetFont() const { return m_font; }
  const CQXF_String& GetText() const { return m_text; }

  // Absolute x positions inside the layer; each '\t' of a line takes the next.
  CQXF_WordArray TabStops;

private:
  bool Clear();
  void DrawGlyph(const uint8_t* coverage, int64_t gx, int64_t gy, uint32_t width, uint32_t height);

  CQXF_Font* m_font = nullptr;
  CQXF_String m_text;
  uint16_t m_lineSpacing = 15;
  bool m_fixedSize = false;
  int32_t m_startX = 0;
  int32_t m_startY = 0;
  uint32_t m_colour = 0;
  uint32_t m_tabCursor = 0;
  uint32_t m_layoutDpi = 96;
};
