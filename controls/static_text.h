#pragma once
#include <cstdint>

#include "controls/control.h"
#include "controls/static_looks.h"
#include "foundation/string.h"
#include "graphics/text_layer.h"

class CQXF_Font;

// A text drawn through a skin picture: the picture gives the letters their
// colours (a gradient or a texture), the font's glyphs their shape, and
// everything between the letters is transparent. No shape, no input.
class CQXF_CtrlStaticText : public CQXF_Control {
public:
  CQXF_CtrlStaticText();
  ~CQXF_CtrlStaticText() override;

  bool SetEnabled(bool enabled) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  QXRect GetRect() override { return m_looks.Bounds(); }
  void Refresh() override;

  // Renders into the layer only: the screen changes with the next Refresh
  // or repaint of the area. A null text does nothing. The text starts at
  // (startX, startY) inside the layer; the start and the spacing are those
  // of the 100 % layout, and at another display scale each line starts at
  // its scaled place. At another scale than 100 %, a line the font makes
  // wider than the layer is broken where it fits (GetText keeps the text
  // as it was given). A text that is laidOut is already as this scale
  // shows it (FitToScale) and is drawn as it is.
  void SetText(const char* text, uint16_t lineSpacing, int16_t startX, int16_t startY,
               bool laidOut = false);
  // Renders again with the font (not owned); the screen changes as with SetText.
  void SetFont(CQXF_Font* font);

  // A text laid out at 100 % for this place, its pen starting startX in,
  // as the place shows it at the control's scale with font: at another
  // scale than 100 % its paragraphs are wrapped anew (see ReflowLines);
  // without the font at 100 % its over-wide lines are broken (FitLines).
  CQXF_String FitToScale(const CQXF_String& text, CQXF_Font& font, int16_t startX);

  const CQXF_String& GetText() const { return m_text; }
  uint8_t GetShownLook() const { return m_shownState; }
  const CQXF_TextLayer& GetLayer() const { return m_layer; }

private:
  bool ReadSkin() override;
  void ShowAgain() override;
  void Draw(uint8_t state);
  // The glyphs over the picture now in the layer.
  void RenderText();

  qxctl::StaticLooks m_looks;
  CQXF_TextLayer m_layer;
  uint8_t m_shownState = qxctl::StaticLooks::kNoLook;
  CQXF_String m_text;
  int16_t m_startX = 0;
  int16_t m_startY = 0;
  uint16_t m_lineSpacing = 0;
  bool m_laidOut = false;
};
