#pragma once
#include <cstdint>

#include "controls/button.h"

// A two-state button: every look has an On and an Off picture, and a click
// on the mask toggles the state and reports it with kNotifyClicked; the data
// points at the new state (one byte, 0 or 1). The button's slots hold the On
// pictures and the mask. No auto-repeat, no click on press.
class CQXF_CtrlCheckBox : public CQXF_CtrlButton {
public:
  // Odd codes are the On looks, even codes the Off looks.
  static constexpr uint8_t kLookNormalOn = 1;
  static constexpr uint8_t kLookNormalOff = 2;
  static constexpr uint8_t kLookHighlightedOn = 3;
  static constexpr uint8_t kLookHighlightedOff = 4;
  static constexpr uint8_t kLookPressedOn = 5;
  static constexpr uint8_t kLookPressedOff = 6;
  static constexpr uint8_t kLookPressedOutsideOn = 7;
  static constexpr uint8_t kLookPressedOutsideOff = 8;
  static constexpr uint8_t kLookDisabledOn = 9;
  static constexpr uint8_t kLookDisabledOff = 10;

  CQXF_CtrlCheckBox();
  ~CQXF_CtrlCheckBox() override;

  bool SetEnabled(bool enabled) override;
  // Nothing at all when the state does not change; otherwise the look
  // follows the state and the mouse, and notify sends kNotifyClicked.
  bool SetChecked(bool checked, bool notify) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  bool OnTimer(uint32_t timer) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override;

private:
  bool ReadSkin() override;
  void ShowAgain() override;
  void DrawMouseLook(MousePlace place) override;
  // The Off pictures, in the button's slot order up to the disabled one.
  SkinImage m_off[kMask];

  // The On code of a look pair; the state picks the variant.
  void DrawPair(uint8_t onLook);
  void Draw(uint8_t state);
  void NotifyState();
};
