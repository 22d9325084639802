#pragma once
#include <cstdint>

#include "controls/control.h"
#include "foundation/mem.h"
#include "graphics/layer.h"

// A progress bar revealing part of one skin image: a per-pixel threshold map
// decides the order in which the pixels appear, so the skin alone chooses
// whether the bar fills from the left, from the centre or along a curve.
// Every SetValue reports the percentage (32-bit, 0 .. 100) with
// kNotifyValueSet; no mouse or key input, no disabled look.
class CQXF_CtrlProgress : public CQXF_Control {
public:
  CQXF_CtrlProgress();
  ~CQXF_CtrlProgress() override;

  // Draws 50 and reports it while the window is still creating the bar.
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  QXRect GetRect() override { return m_bounds; }

  // Takes effect with the next SetValue.
  void SetLimits(double minimum, double maximum);
  void SetValue(double value);
  // Nothing is redrawn.
  void SetVisible(bool visible) { m_layer.SetVisible(visible); }

  double GetMinimum() const { return m_minimum; }
  double GetMaximum() const { return m_maximum; }
  double GetValue() const { return m_value; }
  const CQXF_Layer& GetLayer() const { return m_layer; }

private:
  bool ReadSkin() override;
  void ShowAgain() override;
  void Draw();

  QXRect m_rectNormal{};
  QXRect m_rectMap{};
  CQXF_Mem m_normalBuffer;
  CQXF_Mem m_mapBuffer;
  const uint8_t* m_normal = nullptr;
  const uint8_t* m_map = nullptr;
  CQXF_Layer m_layer;
  QXRect m_bounds = qxctl::kNoRect;
  double m_minimum = 0.0;
  double m_maximum = 100.0;
  double m_value = 50.0;
};
