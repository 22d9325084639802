/*
 * Shows a push button from skin images and turns mouse and timer events into looks and click
 * notifications. Creation loads the images, unites their rectangles into m_bounds, makes one layer
 * of that size and draws the normal look. Later events go through Draw, which picks an image for a
 * look code, and then ShowLook, which copies it into the layer and has the window redraw that
 * area. m_shownState holds the look code now in the layer, so repeated requests cost nothing, and
 * m_pressed ties a mouse-up to its mouse-down.
 */
#include "controls/button.h"

#include "foundation/error_manager.h"
#include "platform/platform.h"
#include "platform/win_messages.h"
#include "storage/package_schema.h"
#include "storage/skin_format.h"
#include "window/window.h"

CQXF_CtrlButton::CQXF_CtrlButton() : CQXF_Control(qxctl::kButton) {}

CQXF_CtrlButton::CQXF_CtrlButton(uint8_t kind) : CQXF_Control(kind) {}

CQXF_CtrlButton::~CQXF_CtrlButton() = default;

// A failed load leaves pixels null and m_bounds untouched and sets no error, so the caller decides
// whether the image is required.
bool CQXF_CtrlButton::ReadImage(const CQXF_String& folder, const char* value, SkinImage& image) {
  image.pixels = LoadSkinImage(qxctl::ValuePath(folder, value), image.buffer, image.rect);
  if (!image.pixels) return false;
  qxctl::UniteRect(m_bounds, image.rect);
  return true;
}

bool CQXF_CtrlButton::ReadMask(const CQXF_String& folder) {
  // The mask's rectangle is not united into m_bounds: it decides hits only and does not enlarge
  // the layer.
  SkinImage& mask = m_images[kMask];
  mask.pixels = LoadSkinImage(qxctl::ValuePath(folder, qxschema::kData), mask.buffer, mask.rect,
                              qxskin::kMaskPlanes);
  if (mask.pixels) return true;
  SetError(qxerr::kSkinValueMissing);
  return false;
}

bool CQXF_CtrlButton::CreateLayer() {
  // Turns a union without area into kNoRect, so the one test below covers both no image and an
  // empty one.
  qxctl::FinishUnion(m_bounds);
  if (qxctl::IsNoRect(m_bounds)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  return CreateLayerAt(m_layer, m_bounds);
}

bool CQXF_CtrlButton::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                             CQXF_Storage* storage) {
  // The base call comes first because ReadSkin needs the name, storage and DPI it stores.
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  // Must be set before Draw, since ShowLook ignores requests until then.
  m_created = true;
  Draw(kLookNormal);
  return true;
}

bool CQXF_CtrlButton::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kButton);
  // ReadSkin runs again after a DPI change; without this reset the old rectangles would stay in
  // the union.
  m_bounds = qxctl::kNoRect;
  if (!ReadImage(folder, qxschema::kNormal, m_images[kNormal])) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  // These four looks are optional, so the results are ignored and Draw falls back on another
  // image.
  ReadImage(folder, qxschema::kHighlighted, m_images[kHighlighted]);
  ReadImage(folder, qxschema::kPressed, m_images[kPressed]);
  ReadImage(folder, qxschema::kPressedMouseOut, m_images[kPressedOut]);
  ReadImage(folder, qxschema::kDisabled, m_images[kDisabled]);
  return ReadMask(folder) && CreateLayer();
}

void CQXF_CtrlButton::ShowAgain() {
  const uint8_t shown = m_shownState;
  // The look code has not changed but the pixels have, so forgetting it makes ShowLook copy the
  // image again.
  m_shownState = kNoLook;
  Draw(shown);
}

void CQXF_CtrlButton::ShowLook(uint8_t state, const SkinImage& image, uint8_t opacity) {
  if (!m_created) return;
  if (state == m_shownState && opacity == m_layer.GetOpacity()) return;
  // The opacity alone changes when the disabled look is dimmed further.
  m_layer.SetOpacity(opacity);
  if (state != m_shownState) {
    // Window coordinates become layer coordinates: an image at x0 110 in bounds starting at 100
    // lands in column 10. The two zeros ask for the whole image, which also clears the layer, so a
    // smaller image leaves no trace of the last one.
    CopyImageToLayer(m_layer, image.rect.x0 - m_bounds.x0, image.rect.y0 - m_bounds.y0,
                     image.pixels, image.rect, 0, 0);
    m_shownState = state;
  }
  m_window->Compose(m_bounds.x0, m_bounds.y0, m_bounds.x1, m_bounds.y1);
  m_window->Redraw(m_bounds.x0, m_bounds.y0, m_bounds.x1, m_bounds.y1);
}

void CQXF_CtrlButton::Draw(uint8_t state) {
  const SkinImage* image = &m_images[kNormal];
  uint8_t opacity = 255;
  switch (state) {
    case kLookHighlighted:
      if (m_images[kHighlighted].pixels) image = &m_images[kHighlighted];
      break;
    case kLookPressed:
      // The fallback goes from pressed to highlighted to normal, so a skin with only the normal
      // image still works.
      if (m_images[kPressed].pixels)
        image = &m_images[kPressed];
      else if (m_images[kHighlighted].pixels)
        image = &m_images[kHighlighted];
      break;
    case kLookDisabled:
      if (m_images[kDisabled].pixels)
        image = &m_images[kDisabled];
      else
        opacity = m_disabledAlpha;
      break;
    case kLookPressedOutside:
      if (m_images[kPressedOut].pixels) image = &m_images[kPressedOut];
      break;
    default:
      break;
  }
  ShowLook(state, *image, opacity);
}

void CQXF_CtrlButton::Refresh() {
  if (!m_created) return;
  m_window->Compose(m_bounds.x0, m_bounds.y0, m_bounds.x1, m_bounds.y1);
  m_window->Redraw(m_bounds.x0, m_bounds.y0, m_bounds.x1, m_bounds.y1);
}

bool CQXF_CtrlButton::HitTestShape(int32_t x, int32_t y) {
  const SkinImage& mask = m_images[kMask];
  if (!mask.pixels) return false;
  const QXRect& r = mask.rect;
  // The right and bottom edges are outside, which keeps the index below within the mask plane.
  if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1) return false;
  const uint32_t width = uint32_t(r.x1 - r.x0);
  // For a mask from (10, 5) that is 20 wide, the point (12, 7) reads byte 2 * 20 + 2 = 42.
  return mask.pixels[uint32_t(y - r.y0) * width + uint32_t(x - r.x0)] > qxskin::kSolidThreshold;
}

bool CQXF_CtrlButton::OnMouseMove(int32_t x, int32_t y, uint8_t keys) {
  // While pressed, the look follows the mouse on and off the mask, and hover polling is left
  // alone.
  if (m_pressed) {
    DrawMouseLook(HitTest(x, y) ? kPressedInside : kPressedOutside);
  } else if (HitTest(x, y)) {
    DrawMouseLook(kOver);
    StartHoverPolling();
  } else {
    StopHoverPolling();
    DrawMouseLook(kAway);
  }
  return true;
}

void CQXF_CtrlButton::DrawMouseLook(MousePlace place) {
  // Indexed by MousePlace, so the order must match that enum.
  static constexpr uint8_t kLooks[] = {kLookPressed, kLookPressedOutside, kLookHighlighted, kLookNormal};
  Draw(kLooks[place]);
}

bool CQXF_CtrlButton::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  if (m_clickOnPress) {
    uint32_t data = keys;
    Notify(qxctl::kNotifyClicked, &data);
    // The press is over as soon as it is reported: the window releases the
    // capture and hands this button its mouse-up.
    if (m_window && m_window->GetHwnd()) {
      const uintptr_t wParam = keys;
      // Packs y into the high and x into the low 16 bits: (5, 3) gives 0x00030005. The 16-bit
      // casts stop a negative x from spilling into y.
      const intptr_t lParam =
          intptr_t((uint32_t(uint16_t(y)) << 16) | uint32_t(uint16_t(x)));
      qxp::Gui().SendWindowMessage(m_window->GetHwnd(), qxw::WM_LBUTTONUP, wParam, lParam);
    }
    return true;
  }
  m_pressed = true;
  Draw(kLookPressed);
  // A hover tick off the mask would draw the normal look over the held one.
  StopHoverPolling();
  if (m_autoRepeat) StartRepeat();
  return true;
}

bool CQXF_CtrlButton::OnMouseUp(int32_t x, int32_t y, uint8_t keys) {
  // Kept before clearing, so a release without a press here is no click.
  const bool wasPressed = m_pressed;
  m_pressed = false;
  StopRepeat();
  if (HitTest(x, y)) {
    Draw(kLookHighlighted);
    StartHoverPolling();
    if (wasPressed && !m_clickOnPress) {
      uint32_t data = keys;
      Notify(qxctl::kNotifyClicked, &data);
    }
  } else {
    StopHoverPolling();
    Draw(kLookNormal);
  }
  return true;
}

bool CQXF_CtrlButton::OnTimer(uint32_t timer) {
  if (timer == qxctl::kHoverTimer) {
    if (!PollHover()) Draw(kLookNormal);
  } else if (IsRepeatTick(timer)) {
    Notify(qxctl::kNotifyClicked, nullptr);
  }
  return true;
}

bool CQXF_CtrlButton::SetEnabled(bool enabled) {
  // The base call sets m_enabled first, because FollowCursor reaches HitTest, which reads it.
  CQXF_Control::SetEnabled(enabled);
  if (enabled)
    FollowCursor();
  else
    Draw(kLookDisabled);
  return true;
}

// Called by EndInput on disabling or hiding, so a later mouse-up does not count as a click.
void CQXF_CtrlButton::ForgetPress() { m_pressed = false; }
