#include "controls/static_image.h"

#include "storage/package_schema.h"
#include "window/window.h"

CQXF_CtrlStaticImage::CQXF_CtrlStaticImage() : CQXF_Control(qxctl::kStaticImage) {}

CQXF_CtrlStaticImage::~CQXF_CtrlStaticImage() = default;

bool CQXF_CtrlStaticImage::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                                  CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  m_created = true;
  Draw(qxctl::StaticLooks::kLookNormal);
  return true;
}

bool CQXF_CtrlStaticImage::ReadSkin() {
  m_looks.Read(*this, SkinFolder(qxschema::kStaticImage));
  const QXRect& b = m_looks.Bounds();
  // Without pictures there is nothing to draw and no layer.
  return qxctl::IsNoRect(b) || CreateLayerAt(m_layer, b);
}

void CQXF_CtrlStaticImage::ShowAgain() {
  // A fade in progress keeps its opacity.
  const uint8_t opacity = m_layer.GetOpacity();
  const uint8_t shown = m_shownState;
  m_shownState = qxctl::StaticLooks::kNoLook;
  Draw(shown);
  m_layer.SetOpacity(opacity);
  Refresh();
}

void CQXF_CtrlStaticImage::Draw(uint8_t state) {
  if (!m_created || !m_layer.GetPixels()) return;
  const uint8_t opacity = m_looks.OpacityOf(state, m_disabledAlpha);
  if (state == m_shownState && opacity == m_layer.GetOpacity()) return;
  // An opacity set by SetOpacity ends here, with a repaint, also when the
  // look stays.
  m_layer.SetOpacity(opacity);
  if (state != m_shownState) {
    m_looks.CopyLook(*this, m_layer, state);
    m_shownState = state;
  }
  Refresh();
}

QXRect CQXF_CtrlStaticImage::GetRect() {
  return m_layer.GetPixels() ? m_layer.GetBounds() : qxctl::kNoRect;
}

void CQXF_CtrlStaticImage::Refresh() {
  if (!m_created || !m_layer.GetPixels()) return;
  const QXRect b = m_layer.GetBounds();
  m_window->Compose(b.x0, b.y0, b.x1, b.y1);
  m_window->Redraw(b.x0, b.y0, b.x1, b.y1);
}

void CQXF_CtrlStaticImage::SetOpacity(uint8_t alpha) {
  m_layer.SetOpacity(alpha);
  Refresh();
}

bool CQXF_CtrlStaticImage::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (!enabled) LeaveFocus();
  Draw(enabled ? qxctl::StaticLooks::kLookNormal : qxctl::StaticLooks::kLookDisabled);
  return true;
}

bool CQXF_CtrlStaticImage::HitTestShape(int32_t x, int32_t y) {
  QXRect r;
  if (!m_created || !m_looks.LookRect(m_shownState, r)) return false;
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

bool CQXF_CtrlStaticImage::Forward(uint32_t code, int32_t x, int32_t y) {
  if (!m_parent) return false;
  MousePoint point{x, y};
  return Notify(code, &point);
}

bool CQXF_CtrlStaticImage::OnMouseMove(int32_t x, int32_t y, uint8_t keys) {
  return Forward(qxctl::kNotifyChildMove, x, y);
}

bool CQXF_CtrlStaticImage::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  return Forward(qxctl::kNotifyChildDown, x, y);
}

bool CQXF_CtrlStaticImage::OnMouseUp(int32_t x, int32_t y, uint8_t keys) {
  return Forward(qxctl::kNotifyChildUp, x, y);
}

bool CQXF_CtrlStaticImage::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  if (!m_parent) return false;
  WheelPoint point{x, y, int16_t(delta)};
  return Notify(qxctl::kNotifyChildWheel, &point);
}
