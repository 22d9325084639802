/*
 * Adds a checked state to the button by keeping a second set of pictures and its own look codes.
 * Mouse, timer and state changes name a look by its On code; DrawPair turns that into the On or
 * Off code from m_checked, Draw chooses the picture, and the button's ShowLook puts it into the
 * layer. A release on the mask after a press flips m_checked, redraws and then notifies. Skin
 * loading, hit testing and mouse-move handling reuse the button's methods.
 */
#include "controls/check_box.h"

#include "foundation/error_manager.h"
#include "storage/package_schema.h"
#include "window/window.h"

CQXF_CtrlCheckBox::CQXF_CtrlCheckBox() : CQXF_CtrlButton(qxctl::kCheckBox) {}

CQXF_CtrlCheckBox::~CQXF_CtrlCheckBox() = default;

bool CQXF_CtrlCheckBox::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                               CQXF_Storage* storage) {
  // Calls the base control directly, passing over the button's Create, which would draw with the
  // button's look codes.
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  m_created = true;
  Draw(kLookNormalOff);
  return true;
}

// Repeats the button's method because Draw is not virtual and the codes differ: 4 is pressed there
// but highlighted Off here.
void CQXF_CtrlCheckBox::ShowAgain() {
  const uint8_t shown = m_shownState;
  m_shownState = kNoLook;
  Draw(shown);
}

bool CQXF_CtrlCheckBox::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kCheckBox);
  m_bounds = qxctl::kNoRect;
  // Both pictures are required, and both unite into m_bounds, so the layer fits either state.
  const bool normalOn = ReadImage(folder, qxschema::kNormalOn, m_images[kNormal]);
  const bool normalOff = ReadImage(folder, qxschema::kNormalOff, m_off[kNormal]);
  if (!normalOn || !normalOff) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  ReadImage(folder, qxschema::kDisabledOn, m_images[kDisabled]);
  ReadImage(folder, qxschema::kDisabledOff, m_off[kDisabled]);
  ReadImage(folder, qxschema::kHighlightedOn, m_images[kHighlighted]);
  ReadImage(folder, qxschema::kHighlightedOff, m_off[kHighlighted]);
  ReadImage(folder, qxschema::kPressedOn, m_images[kPressed]);
  ReadImage(folder, qxschema::kPressedOff, m_off[kPressed]);
  ReadImage(folder, qxschema::kPressedMouseOutOn, m_images[kPressedOut]);
  ReadImage(folder, qxschema::kPressedMouseOutOff, m_off[kPressedOut]);
  return ReadMask(folder) && CreateLayer();
}

void CQXF_CtrlCheckBox::Draw(uint8_t state) {
  // The low bit selects the set: 3 takes the On pictures, 4 the Off ones. Fallbacks stay within
  // the set, so a missing picture cannot show the wrong state.
  const bool on = (state & 1) != 0;
  const SkinImage* images = on ? m_images : m_off;
  const SkinImage* image = &images[kNormal];
  uint8_t opacity = 255;
  switch (state) {
    case kLookHighlightedOn:
    case kLookHighlightedOff:
      if (images[kHighlighted].pixels) image = &images[kHighlighted];
      break;
    case kLookPressedOn:
    case kLookPressedOff:
      if (images[kPressed].pixels)
        image = &images[kPressed];
      else if (images[kHighlighted].pixels)
        image = &images[kHighlighted];
      break;
    case kLookPressedOutsideOn:
    case kLookPressedOutsideOff:
      if (images[kPressedOut].pixels) image = &images[kPressedOut];
      break;
    case kLookDisabledOn:
    case kLookDisabledOff:
      if (images[kDisabled].pixels)
        image = &images[kDisabled];
      else
        opacity = m_disabledAlpha;
      break;
    default:
      break;
  }
  ShowLook(state, *image, opacity);
}

// Expects the On code: 5 stays 5 when checked and becomes 6 when not. An Off code would slip into
// the next pair when unchecked.
void CQXF_CtrlCheckBox::DrawPair(uint8_t onLook) { Draw(m_checked ? onLook : onLook + 1); }

void CQXF_CtrlCheckBox::NotifyState() {
  // The data points at this local byte, so a receiver must copy it before returning.
  uint8_t state = m_checked ? 1 : 0;
  Notify(qxctl::kNotifyClicked, &state);
}

void CQXF_CtrlCheckBox::DrawMouseLook(MousePlace place) {
  // Same order as MousePlace; the inherited OnMouseMove arrives here through the virtual call.
  static constexpr uint8_t kLooks[] = {kLookPressedOn, kLookPressedOutsideOn, kLookHighlightedOn,
                                       kLookNormalOn};
  DrawPair(kLooks[place]);
}

bool CQXF_CtrlCheckBox::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  m_pressed = true;
  DrawPair(kLookPressedOn);
  StopHoverPolling();
  return true;
}

bool CQXF_CtrlCheckBox::OnMouseUp(int32_t x, int32_t y, uint8_t keys) {
  const bool wasPressed = m_pressed;
  m_pressed = false;
  if (HitTest(x, y)) {
    // The flip comes before drawing so the highlighted look already shows the new state, and the
    // notification comes last.
    if (wasPressed) m_checked = !m_checked;
    DrawPair(kLookHighlightedOn);
    StartHoverPolling();
    if (wasPressed) NotifyState();
  } else {
    StopHoverPolling();
    DrawPair(kLookNormalOn);
  }
  return true;
}

bool CQXF_CtrlCheckBox::OnTimer(uint32_t timer) {
  // PollHover stops its own timer when the mouse has left, so this draws once per departure.
  if (timer == qxctl::kHoverTimer && !PollHover()) DrawPair(kLookNormalOn);
  return true;
}

bool CQXF_CtrlCheckBox::SetEnabled(bool enabled) {
  CQXF_Control::SetEnabled(enabled);
  if (enabled)
    FollowCursor();
  else
    DrawPair(kLookDisabledOn);
  return true;
}

bool CQXF_CtrlCheckBox::SetChecked(bool checked, bool notify) {
  if (checked == m_checked) return true;
  m_checked = checked;
  if (m_enabled) {
    // Redraws through OnMouseMove. A disabled box can't take this path: its HitTest fails, which
    // would give it the normal look.
    FollowCursor();
  } else {
    // A disabled box keeps its disabled look in the new state.
    DrawPair(kLookDisabledOn);
  }
  if (notify) NotifyState();
  return true;
}
