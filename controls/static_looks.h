#pragma once
#include <cstdint>

#include "foundation/mem.h"
#include "graphics/rect.h"

class CQXF_Control;
class CQXF_Layer;
class CQXF_String;

namespace qxctl {

// The two optional pictures of the passive controls, ">Normal" and
// ">Disabled", and the rules for choosing between them.
class StaticLooks {
public:
  static constexpr uint8_t kLookNormal = 1;
  static constexpr uint8_t kLookDisabled = 8;
  static constexpr uint8_t kNoLook = 255;

  // Reads both below folder; neither is required. Bounds() is their union,
  // or no rectangle.
  void Read(CQXF_Control& control, const CQXF_String& folder);
  const QXRect& Bounds() const { return m_bounds; }
  bool HasNormal() const { return m_normal != nullptr; }
  bool HasDisabled() const { return m_disabled != nullptr; }
  const QXRect& NormalRect() const { return m_rectNormal; }
  const QXRect& DisabledRect() const { return m_rectDisabled; }

  // The opacity of a look: the disabled picture is drawn at 255, the
  // normal one standing in for it at disabledAlpha.
  uint8_t OpacityOf(uint8_t state, uint8_t disabledAlpha) const;
  // Copies the look's picture at its place into the cleared layer (left
  // empty when the look has no picture).
  void CopyLook(CQXF_Control& control, CQXF_Layer& layer, uint8_t state) const;
  // The look's rectangle for hit testing; false when it has none.
  bool LookRect(uint8_t state, QXRect& rect) const;

private:
  QXRect m_rectNormal{};
  QXRect m_rectDisabled{};
  CQXF_Mem m_normalBuffer;
  CQXF_Mem m_disabledBuffer;
  const uint8_t* m_normal = nullptr;
  const uint8_t* m_disabled = nullptr;
  QXRect m_bounds = {-32000, -32000, -32000, -32000};
};

}  // namespace qxctl
