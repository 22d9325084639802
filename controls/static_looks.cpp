#include "controls/static_looks.h"

#include <cstring>

#include "controls/control.h"
#include "graphics/layer.h"
#include "storage/package_schema.h"

namespace qxctl {

void StaticLooks::Read(CQXF_Control& control, const CQXF_String& folder) {
  m_bounds = kNoRect;
  m_normal =
      control.LoadSkinImage(ValuePath(folder, qxschema::kNormal), m_normalBuffer, m_rectNormal);
  if (m_normal) UniteRect(m_bounds, m_rectNormal);
  m_disabled = control.LoadSkinImage(ValuePath(folder, qxschema::kDisabled), m_disabledBuffer,
                                     m_rectDisabled);
  if (m_disabled) UniteRect(m_bounds, m_rectDisabled);
  FinishUnion(m_bounds);
}

uint8_t StaticLooks::OpacityOf(uint8_t state, uint8_t disabledAlpha) const {
  return state == kLookDisabled && !m_disabled ? disabledAlpha : 255;
}

void StaticLooks::CopyLook(CQXF_Control& control, CQXF_Layer& layer, uint8_t state) const {
  const bool disabled = state == kLookDisabled && m_disabled;
  const uint8_t* pixels = disabled ? m_disabled : m_normal;
  const QXRect& rect = disabled ? m_rectDisabled : m_rectNormal;
  if (!pixels) {
    if (layer.GetPixels()) std::memset(layer.GetPlane(0), 0, 4 * size_t(layer.GetPlaneSize()));
    return;
  }
  control.CopyImageToLayer(layer, rect.x0 - m_bounds.x0, rect.y0 - m_bounds.y0, pixels, rect, 0,
                           0);
}

bool StaticLooks::LookRect(uint8_t state, QXRect& rect) const {
  if (state == kLookDisabled && m_disabled) {
    rect = m_rectDisabled;
    return true;
  }
  if (!m_normal) return false;
  rect = m_rectNormal;
  return true;
}

}  // namespace qxctl
