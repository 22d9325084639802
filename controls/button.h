#pragma once
#include <cstdint>

#include "controls/control.h"
#include "foundation/mem.h"
#include "graphics/layer.h"

// A push button drawn entirely from skin images, one per look, with a mask
// that gives its clickable shape pixel by pixel. Reports a click (a press
// and a release both on the mask) with kNotifyClicked; the data is the mouse
// keys of the release (32-bit), or null for a click repeated by holding it.
class CQXF_CtrlButton : public CQXF_Control {
public:
  // Looks, as the codes of the state now in the layer.
  static constexpr uint8_t kLookNormal = 1;
  static constexpr uint8_t kLookHighlighted = 2;
  static constexpr uint8_t kLookPressed = 4;
  static constexpr uint8_t kLookDisabled = 8;
  static constexpr uint8_t kLookPressedOutside = 16;
  static constexpr uint8_t kNoLook = 255;

  CQXF_CtrlButton();
  ~CQXF_CtrlButton() override;

  bool SetEnabled(bool enabled) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  QXRect GetRect() override { return m_bounds; }
  void Refresh() override;
  bool OnTimer(uint32_t timer) override;
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override;
  // Inside the mask: a mask byte above 128.
  bool HitTestShape(int32_t x, int32_t y) override;

  // Holding the button repeats the click, first after 500 ms, then every
  // 50 ms. The wizard's buttons never do.
  void SetAutoRepeat(bool repeat) { m_autoRepeat = repeat; }
  // The click is reported as the button goes down, and the press ends at once.
  void SetClickOnPress(bool onPress) { m_clickOnPress = onPress; }
  uint8_t GetShownLook() const { return m_shownState; }
  bool IsPressed() const { return m_pressed; }
  const CQXF_Layer& GetLayer() const { return m_layer; }

protected:
  // For the kinds built on the button.
  explicit CQXF_CtrlButton(uint8_t kind);

  // Slots of the skin values, in reading order.
  enum Slot : uint8_t {
    kNormal = 0,
    kHighlighted,
    kPressed,
    kPressedOut,
    kDisabled,
    kMask,
    kSlotCount
  };

  // One skin image as read: its window rectangle and its pixels (null when
  // an optional image was not found).
  struct SkinImage {
    QXRect rect{};
    CQXF_Mem buffer;
    const uint8_t* pixels = nullptr;
  };

  bool ReadSkin() override;
  void ShowAgain() override;
  // Reads folder + value into image; unites a found image into m_bounds.
  bool ReadImage(const CQXF_String& folder, const char* value, SkinImage& image);
  bool ReadMask(const CQXF_String& folder);
  // Creates the layer at m_bounds and registers it with the window.
  bool CreateLayer();
  // Puts image into the cleared layer at its own place, with the opacity;
  // redraws when the look or the opacity changed.
  void ShowLook(uint8_t state, const SkinImage& image, uint8_t opacity);

  // Where the mouse is, for the look that follows it while it moves.
  enum MousePlace : uint8_t { kPressedInside, kPressedOutside, kOver, kAway };
  // Shows the kind's own look for that place; each kind has its look codes.
  virtual void DrawMouseLook(MousePlace place);
  void ForgetPress() override;

  SkinImage m_images[kSlotCount];
  CQXF_Layer m_layer;
  QXRect m_bounds = qxctl::kNoRect;
  uint8_t m_shownState = kNoLook;
  bool m_pressed = false;
  bool m_autoRepeat = false;
  bool m_clickOnPress = false;

private:
  void Draw(uint8_t state);
};
