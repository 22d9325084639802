#pragma once
#include <cstdint>

#include "controls/control.h"
#include "controls/static_looks.h"
#include "graphics/layer.h"

// A passive picture (another one when disabled) that can be faded by its
// layer's opacity. It is hit wherever its picture lies, transparent pixels
// and a disabled state included, but handles no mouse event itself: the
// window offers them to the controls beneath it. With a parent it forwards
// them as kNotifyChildMove .. kNotifyChildWheel.
class CQXF_CtrlStaticImage : public CQXF_Control {
public:
  CQXF_CtrlStaticImage();
  ~CQXF_CtrlStaticImage() override;

  bool SetEnabled(bool enabled) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  // The layer's bounds; no rectangle without pictures.
  QXRect GetRect() override;
  void Refresh() override;
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override;
  // The shape alone: a disabled picture is still hit.
  bool HitTest(int32_t x, int32_t y) override { return HitTestShape(x, y); }
  bool HitTestShape(int32_t x, int32_t y) override;

  // 0 .. 255; lasts until the next SetEnabled.
  void SetOpacity(uint8_t alpha);

  uint8_t GetShownLook() const { return m_shownState; }
  const CQXF_Layer& GetLayer() const { return m_layer; }

  // What a forwarded mouse event carries.
  struct MousePoint {
    int32_t x;
    int32_t y;
  };
  struct WheelPoint {
    int32_t x;
    int32_t y;
    int16_t delta;
  };

protected:
  bool ReadSkin() override;
  void ShowAgain() override;

private:
  bool Forward(uint32_t code, int32_t x, int32_t y);
  void Draw(uint8_t state);

  qxctl::StaticLooks m_looks;
  CQXF_Layer m_layer;
  uint8_t m_shownState = qxctl::StaticLooks::kNoLook;
};
