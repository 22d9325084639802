#include "controls/static_text.h"

#include "controls/line_fit.h"
#include "graphics/display_scale.h"
#include "graphics/image.h"
#include "storage/package_schema.h"
#include "window/window.h"

namespace {

// Fill's plane mask for the alpha plane alone.
constexpr uint8_t kAlphaPlane = 8;

}  // namespace

CQXF_CtrlStaticText::CQXF_CtrlStaticText() : CQXF_Control(qxctl::kStaticText) {}

CQXF_CtrlStaticText::~CQXF_CtrlStaticText() = default;

bool CQXF_CtrlStaticText::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                                 CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  m_created = true;
  Draw(qxctl::StaticLooks::kLookNormal);
  return true;
}

bool CQXF_CtrlStaticText::ReadSkin() {
  m_looks.Read(*this, SkinFolder(qxschema::kStaticText));
  const QXRect& b = m_looks.Bounds();
  if (qxctl::IsNoRect(b)) return true;
  if (!m_layer.CreateFixed(int16_t(b.x0), int16_t(b.y0), uint16_t(b.x1 - b.x0),
                           uint16_t(b.y1 - b.y0))) {
    CopyError(m_layer);
    return false;
  }
  m_layer.SetLayoutDpi(m_dpi);
  return AddToWindow(m_layer);
}

void CQXF_CtrlStaticText::ShowAgain() {
  const uint8_t shown = m_shownState;
  m_shownState = qxctl::StaticLooks::kNoLook;
  Draw(shown);
}

void CQXF_CtrlStaticText::RenderText() {
  if (!m_layer.GetPixels()) return;
  CQXF_Font* font = m_layer.GetFont();
  if (m_dpi != qxgfx::kBaseDpi && font && !m_laidOut) {
    m_layer.SetText(FitToScale(m_text, *font, m_startX), 0, m_lineSpacing, m_startX, m_startY);
  } else {
    m_layer.SetText(m_text, 0, m_lineSpacing, m_startX, m_startY);
  }
  // Until it has a font the layer would show the whole picture as a block.
  if (!m_layer.GetFont()) m_layer.Fill(0, kAlphaPlane, kNoCoord, kNoCoord, kNoCoord, kNoCoord);
}

CQXF_String CQXF_CtrlStaticText::FitToScale(const CQXF_String& text, CQXF_Font& font,
                                            int16_t startX) {
  if (m_dpi == qxgfx::kBaseDpi) return text;
  const int32_t width = m_layer.GetWidth() - Scaled(startX);
  CQXF_Font* base = m_window ? m_window->GetBaseFont(&font) : nullptr;
  if (!base) return qxctl::FitLines(text, font, width);
  const QXRect& b = m_looks.Bounds();
  const int32_t baseWidth =
      qxgfx::UnscaleCoord(b.x1, m_dpi) - qxgfx::UnscaleCoord(b.x0, m_dpi) - startX;
  return qxctl::ReflowLines(text, *base, baseWidth, font, width);
}

void CQXF_CtrlStaticText::Draw(uint8_t state) {
  if (!m_created || !m_layer.GetPixels()) return;
  const uint8_t opacity = m_looks.OpacityOf(state, m_disabledAlpha);
  if (state == m_shownState && opacity == m_layer.GetOpacity()) return;
  m_layer.SetOpacity(opacity);
  if (state != m_shownState) {
    m_looks.CopyLook(*this, m_layer, state);
    m_shownState = state;
    RenderText();
  }
  Refresh();
}

void CQXF_CtrlStaticText::Refresh() {
  if (!m_created || !m_layer.GetPixels()) return;
  const QXRect b = m_layer.GetBounds();
  m_window->Compose(b.x0, b.y0, b.x1, b.y1);
  m_window->Redraw(b.x0, b.y0, b.x1, b.y1);
}

void CQXF_CtrlStaticText::SetText(const char* text, uint16_t lineSpacing, int16_t startX,
                                  int16_t startY, bool laidOut) {
  if (!text) return;
  m_text = text;
  m_laidOut = laidOut;
  m_lineSpacing = lineSpacing;
  m_startX = startX;
  m_startY = startY;
  RenderText();
}

void CQXF_CtrlStaticText::SetFont(CQXF_Font* font) {
  if (!m_layer.GetPixels()) return;
  m_layer.SetFont(font);
  // The lines are fitted to the place with this font.
  if (m_dpi != qxgfx::kBaseDpi) RenderText();
}

bool CQXF_CtrlStaticText::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (!enabled) LeaveFocus();
  Draw(enabled ? qxctl::StaticLooks::kLookNormal : qxctl::StaticLooks::kLookDisabled);
  return true;
}
