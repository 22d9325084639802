/*
 * Keeps a two-state button whose look follows the checked flag, the enabled flag and the place of
 * the mouse. Create loads the pictures and draws the unchecked look; from then on Draw maps a look
 * to a picture and an opacity. A press only sets m_pressed, and the release decides whether the
 * click counts. Checking the button stops hover polling and then, for a click or a notifying
 * SetChecked, clears the group before the report.
 */
#include "controls/radio_button.h"

#include "foundation/error_manager.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "window/window.h"

CQXF_CtrlRadioButton::CQXF_CtrlRadioButton() : CQXF_CtrlButton(qxctl::kRadioButton) {
  m_checked = false;
  m_group = 0;
}

CQXF_CtrlRadioButton::~CQXF_CtrlRadioButton() = default;

bool CQXF_CtrlRadioButton::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                                  CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  m_created = true;
  Draw(kLookUnchecked);
  return true;
}

void CQXF_CtrlRadioButton::ShowAgain() {
  // The look is saved first, because the reset to kNoLook would lose which one to draw again.
  const uint8_t shown = m_shownState;
  m_shownState = kNoLook;
  Draw(shown);
}

bool CQXF_CtrlRadioButton::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kRadioButton);
  m_bounds = qxctl::kNoRect;
  const bool normalOn = ReadImage(folder, qxschema::kNormalOn, m_images[kNormal]);
  const bool normalOff = ReadImage(folder, qxschema::kNormalOff, m_normalOff);
  if (!normalOn || !normalOff) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  // The results from here on are ignored: these pictures are optional, and Draw falls back to
  // another one when their pixels are missing.
  ReadImage(folder, qxschema::kDisabledOn, m_images[kDisabled]);
  ReadImage(folder, qxschema::kDisabledOff, m_disabledOff);
  ReadImage(folder, qxschema::kHighlighted, m_images[kHighlighted]);
  ReadImage(folder, qxschema::kPressed, m_images[kPressed]);
  ReadImage(folder, qxschema::kPressedMouseOut, m_images[kPressedOut]);
  if (!ReadMask(folder)) return false;
  // The group is taken from the skin only until m_created is set, so a later ReadSkin keeps the
  // number the button already has.
  uint8_t group = 0;
  // Without a group number the button is in group 0.
  if (!m_created && m_storage->GetByte(qxctl::ValuePath(folder, qxschema::kGroupId), group))
    m_group = group;
  return CreateLayer();
}

void CQXF_CtrlRadioButton::Draw(uint8_t state) {
  // The unchecked picture is the starting choice, so a look without a picture of its own ends up
  // here at full opacity unless its case says otherwise.
  const SkinImage* image = &m_normalOff;
  uint8_t opacity = 255;
  switch (state) {
    case kLookChecked:
      image = &m_images[kNormal];
      break;
    case kLookHighlighted:
      if (m_images[kHighlighted].pixels) image = &m_images[kHighlighted];
      break;
    case kLookPressed:
      if (m_images[kPressed].pixels)
        image = &m_images[kPressed];
      else if (m_images[kHighlighted].pixels)
        image = &m_images[kHighlighted];
      break;
    case kLookPressedOutside:
      if (m_images[kPressedOut].pixels) image = &m_images[kPressedOut];
      break;
    case kLookDisabledChecked:
      if (m_images[kDisabled].pixels) {
        image = &m_images[kDisabled];
      } else {
        // Without a picture for this look, the checked one is dimmed by m_disabledAlpha instead.
        image = &m_images[kNormal];
        opacity = m_disabledAlpha;
      }
      break;
    case kLookDisabledUnchecked:
      if (m_disabledOff.pixels)
        image = &m_disabledOff;
      else
        opacity = m_disabledAlpha;
      break;
    default:
      break;
  }
  ShowLook(state, *image, opacity);
}

bool CQXF_CtrlRadioButton::OnMouseMove(int32_t x, int32_t y, uint8_t keys) {
  if (m_checked) return true;
  return CQXF_CtrlButton::OnMouseMove(x, y, keys);
}

void CQXF_CtrlRadioButton::DrawMouseLook(MousePlace place) {
  // Indexed by MousePlace, so the order here must match the values of that enumeration.
  static constexpr uint8_t kLooks[] = {kLookPressed, kLookPressedOutside, kLookHighlighted,
                                       kLookUnchecked};
  Draw(kLooks[place]);
}

bool CQXF_CtrlRadioButton::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  if (m_checked) return true;
  m_pressed = true;
  Draw(kLookPressed);
  StopHoverPolling();
  return true;
}

bool CQXF_CtrlRadioButton::OnMouseUp(int32_t x, int32_t y, uint8_t keys) {
  if (m_checked) return true;
  // The flag is copied and cleared at once, so that each way out below leaves the button released.
  const bool wasPressed = m_pressed;
  m_pressed = false;
  if (!HitTest(x, y)) {
    StopHoverPolling();
    Draw(kLookUnchecked);
    return true;
  }
  // The mouse was released here without a press on this button, which only highlights it.
  if (!wasPressed) {
    Draw(kLookHighlighted);
    StartHoverPolling();
    return true;
  }
  Draw(kLookChecked);
  // Set before the group is cleared and the click reported, so a handler already finds the button
  // checked.
  m_checked = true;
  StopHoverPolling();
  m_window->ClearRadioGroup(m_id, m_group);
  uint32_t data = keys;
  Notify(qxctl::kNotifyClicked, &data);
  return true;
}

bool CQXF_CtrlRadioButton::OnTimer(uint32_t timer) {
  if (timer == qxctl::kHoverTimer && !PollHover()) Draw(m_checked ? kLookChecked : kLookUnchecked);
  return true;
}

bool CQXF_CtrlRadioButton::SetEnabled(bool enabled) {
  CQXF_Control::SetEnabled(enabled);
  if (!enabled)
    Draw(m_checked ? kLookDisabledChecked : kLookDisabledUnchecked);
  else if (m_checked)
    Draw(kLookChecked);
  else
    FollowCursor();
  return true;
}

bool CQXF_CtrlRadioButton::SetChecked(bool checked, bool notify) {
  if (checked == m_checked) return true;
  if (!checked) {
    m_checked = false;
    // The mouse may be over the button at this moment, so an enabled one takes its look from the
    // cursor.
    if (m_enabled)
      FollowCursor();
    else
      Draw(kLookDisabledUnchecked);
    return true;
  }
  m_checked = true;
  Draw(m_enabled ? kLookChecked : kLookDisabledChecked);
  StopHoverPolling();
  if (notify) {
    m_window->ClearRadioGroup(m_id, m_group);
    Notify(qxctl::kNotifyClicked, nullptr);
  }
  return true;
}
