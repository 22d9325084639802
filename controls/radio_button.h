#pragma once
#include <cstdint>

#include "controls/button.h"

// A button the user can only switch on: a completed click on an unchecked
// radio button checks it, unchecks every other control of the window in its
// group and reports kNotifyClicked with the mouse keys of the release
// (32-bit). A checked radio button ignores the mouse; only the unchecked
// state has highlighted and pressed looks. The button's slots hold Normal
// On, Highlighted, Pressed, Pressed Mouse Out, Disabled On and the mask.
class CQXF_CtrlRadioButton : public CQXF_CtrlButton {
public:
  static constexpr uint8_t kLookChecked = 1;
  static constexpr uint8_t kLookUnchecked = 2;
  static constexpr uint8_t kLookHighlighted = 4;
  static constexpr uint8_t kLookPressed = 8;
  static constexpr uint8_t kLookPressedOutside = 16;
  static constexpr uint8_t kLookDisabledChecked = 32;
  static constexpr uint8_t kLookDisabledUnchecked = 64;

  CQXF_CtrlRadioButton();
  ~CQXF_CtrlRadioButton() override;

  bool SetEnabled(bool enabled) override;
  // Nothing when the state does not change. Checking with notify clears the
  // group and reports kNotifyClicked with no data; unchecking never reports.
  bool SetChecked(bool checked, bool notify) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  bool OnTimer(uint32_t timer) override;
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override;

private:
  bool ReadSkin() override;
  void ShowAgain() override;
  void DrawMouseLook(MousePlace place) override;
  void Draw(uint8_t state);

  SkinImage m_normalOff;
  SkinImage m_disabledOff;
};
