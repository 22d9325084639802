#pragma once
#include <cstdint>

#include "controls/control.h"
#include "controls/skin_picture.h"
#include "foundation/mem.h"
#include "graphics/layer.h"

// A thumb that moves along a path of fixed points drawn by the skin
// designer: a line, an arc or the rim of a knob, each point with its own
// value, so values need not be evenly spaced. The user drags or clicks in
// the hot zone (the thumb jumps to the nearest point) or turns the wheel
// (point to point, wrapping round on a closed path). Every move made with
// notify reports the value (32-bit) with kNotifyValueSet, or with
// kNotifyValueChanging while dragging. No keyboard input, no focus.
class CQXF_CtrlSlider : public CQXF_Control {
public:
  static constexpr uint8_t kLookNormal = 1;
  static constexpr uint8_t kLookHighlighted = 2;
  static constexpr uint8_t kLookPressed = 4;
  static constexpr uint8_t kLookDisabled = 8;
  static constexpr uint8_t kNoLook = 255;

  // One point of the path, in window coordinates.
  struct Point {
    uint16_t x;
    uint16_t y;
    uint32_t value;
  };

  CQXF_CtrlSlider();
  ~CQXF_CtrlSlider() override;

  bool SetEnabled(bool enabled) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  void Refresh() override;
  bool OnTimer(uint32_t timer) override;
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override;
  // Inside the hot zone's mask.
  bool HitTestShape(int32_t x, int32_t y) override;

  // The slider's own virtual operations, after those of the base.
  // To the first point of exactly this value, else to the nearest point
  // closer than 1,000,000,000 (the lower index on a tie), else nowhere.
  virtual void SetValue(uint32_t value, bool notify);
  virtual uint32_t GetValue();
  // Maps min .. max onto the values of the first and the last point,
  // rounding halves up; for increasing values and min <= v <= max.
  virtual void SetScaledValue(uint32_t min, uint32_t max, uint32_t v, bool notify);
  virtual uint32_t GetScaledValue(uint32_t min, uint32_t max);
  virtual bool SetWrapAround(bool on);
  virtual bool GetWrapAround();

  // Points moved per wheel notch (ten times that with Shift); reverse makes
  // a turn away from the user go back along the path.
  void SetWheelStep(uint8_t step) { m_wheelStep = step; }
  void SetReverseWheel(bool reverse) { m_reverseWheel = reverse; }

  // False for an index beyond the path.
  bool MoveToPoint(uint32_t index, bool notify);
  void TrackToPoint(int32_t x, int32_t y);

  uint16_t GetPointCount() const { return m_numPoints; }
  const Point& GetPoint(uint32_t index) const { return Points()[index]; }
  uint16_t GetPointIndex() const { return m_pointIndex; }
  bool IsDragging() const { return m_dragging; }
  uint8_t GetShownLook() const { return m_thumbShown; }
  const CQXF_Layer& GetBackgroundLayer() const { return m_backgroundLayer; }
  const CQXF_Layer& GetThumbLayer() const { return m_thumbLayer; }

private:
  enum Look : uint8_t { kNormal = 0, kHighlighted, kPressed, kDisabled, kLookCount };

  using SkinImage = qxctl::SkinPicture;

  Point* Points() { return reinterpret_cast<Point*>(m_points.GetData()); }
  const Point* Points() const { return reinterpret_cast<const Point*>(m_points.GetData()); }
  bool ReadSkin() override;
  void ShowAgain() override;
  bool ReadPath(const CQXF_String& folder);
  // Values between two points of known value, by index.
  void Fill(uint32_t a, uint32_t b);
  void ReadLooks(const CQXF_String& folder, const char* const* names, SkinImage* images,
                 QXRect& bounds);
  bool CreateLayer(CQXF_Layer& layer, const QXRect& bounds);
  // The state's picture, or null.
  static const SkinImage* ChooseLook(const SkinImage* images, uint8_t state);
  // Draws one layer's look; true when the layer changed.
  bool DrawLayer(CQXF_Layer& layer, const SkinImage* images, const QXRect& bounds, uint8_t state,
                 uint8_t& shown);
  void Draw(uint8_t state);
  void ForgetPress() override;

  CQXF_Mem m_points;
  uint16_t m_numPoints = 0;
  bool m_wrapAround = false;
  SkinImage m_background[kLookCount];
  SkinImage m_thumb[kLookCount];
  SkinImage m_hotZone;
  CQXF_Layer m_backgroundLayer;
  CQXF_Layer m_thumbLayer;
  QXRect m_backgroundBounds = qxctl::kNoRect;
  QXRect m_thumbBounds = qxctl::kNoRect;
  uint8_t m_backgroundShown = kNoLook;
  uint8_t m_thumbShown = kNoLook;
  bool m_dragging = false;
  int32_t m_hotX = 0;
  int32_t m_hotY = 0;
  uint16_t m_pointIndex = 0;
  uint32_t m_value = 0;
  uint32_t m_valueStart = 0;
  uint32_t m_valueEnd = 0;
};
