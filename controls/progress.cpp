/*
 * Shows a value as a skin picture of which a part is hidden. Create reads the skin first and sets
 * m_created before its first SetValue, since Draw does nothing until then. SetValue stores the
 * value, draws it and reports it last, so a handler of the notification finds the new value and
 * picture in place.
 */
#include "controls/progress.h"

#include "controls/progress_fill.h"
#include "foundation/error_manager.h"
#include "storage/package_schema.h"
#include "storage/skin_format.h"
#include "window/window.h"

CQXF_CtrlProgress::CQXF_CtrlProgress() : CQXF_Control(qxctl::kProgress) {}

CQXF_CtrlProgress::~CQXF_CtrlProgress() = default;

bool CQXF_CtrlProgress::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                               CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  m_created = true;
  SetValue(50.0);
  return true;
}

void CQXF_CtrlProgress::ShowAgain() { Draw(); }

bool CQXF_CtrlProgress::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kProgress);
  m_normal =
      LoadSkinImage(qxctl::ValuePath(folder, qxschema::kNormal), m_normalBuffer, m_rectNormal);
  m_map = LoadSkinImage(qxctl::ValuePath(folder, qxschema::kData), m_mapBuffer, m_rectMap,
                        qxskin::kMaskPlanes);
  if (!m_normal || !m_map || m_rectNormal.IsEmpty()) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  m_bounds = m_rectNormal;
  return CreateLayerAt(m_layer, m_bounds);
}

void CQXF_CtrlProgress::SetLimits(double minimum, double maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
}

void CQXF_CtrlProgress::Draw() {
  if (!m_created) return;
  // The whole picture is copied again because the next step can only clear alpha; without the
  // copy, a rising value could not bring back pixels hidden earlier.
  CopyImageToLayer(m_layer, 0, 0, m_normal, m_rectNormal, 0, 0);
  qxctl::HideAboveThreshold(m_layer.GetPlane(3), m_rectNormal, m_map, m_rectMap,
                            qxctl::ProgressThreshold(m_value, m_minimum, m_maximum));
  m_window->Compose(m_bounds.x0, m_bounds.y0, m_bounds.x1, m_bounds.y1);
  m_window->Redraw(m_bounds.x0, m_bounds.y0, m_bounds.x1, m_bounds.y1);
}

void CQXF_CtrlProgress::SetValue(double value) {
  m_value = value;
  Draw();
  // With limits 0 and 200, a value of 50 reports 25.
  int32_t percentage = qxctl::ProgressPercentage(m_value, m_minimum, m_maximum);
  Notify(qxctl::kNotifyValueSet, &percentage);
}
