#pragma once
#include <cstdint>

#include "controls/control.h"
#include "controls/scroll_thumb.h"
#include "foundation/mem.h"
#include "graphics/layer.h"

// A skinned scroll bar: a background, a thumb stretched from its segment map
// to the ratio of page to range, a track the thumb moves in, and a position
// 0 .. range - page. The user drags the thumb, pages by holding the mouse on
// the track (at once, after 500 ms, then every 50 ms) and turns the wheel.
// Every placing of the thumb reports the position with kNotifyValueSet
// (kNotifyValueChanging while dragging); the data is the position (32-bit).
class CQXF_CtrlScrollBar : public CQXF_Control {
public:
  static constexpr uint8_t kLookNormal = 1;
  static constexpr uint8_t kLookHighlighted = 2;
  static constexpr uint8_t kLookPressed = 4;  // the thumb is grabbed
  static constexpr uint8_t kLookDisabled = 8;
  static constexpr uint8_t kNoLook = 255;

  CQXF_CtrlScrollBar();
  ~CQXF_CtrlScrollBar() override;

  bool SetEnabled(bool enabled) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  void Refresh() override;
  bool OnTimer(uint32_t timer) override;
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override;
  // The track.
  bool HitTestShape(int32_t x, int32_t y) override;
  // A click of an arrow child moves one line.
  bool OnChildNotify(uint32_t code, int32_t childId, const char* childName, uint8_t childKind,
                     void* data) override;

  // The application's operations; each places the thumb and reports the
  // position, also when it did not change. The moves answer the position
  // before the move.
  void SetRange(uint32_t total, uint32_t pageSize);
  void SetPosition(uint32_t position);
  uint32_t LineUp();
  uint32_t LineDown();
  uint32_t PageUp();
  uint32_t PageDown();

  // Arrow buttons of a composite bar: their clicks reach OnChildNotify and
  // they follow the bar's enabled state. Either may be null.
  void AttachArrows(CQXF_Control* up, CQXF_Control* down);

  uint32_t GetRange() const { return m_range; }
  uint32_t GetPage() const { return m_page; }
  uint32_t GetPosition() const { return m_position; }
  bool IsVertical() const { return m_vertical; }
  bool IsDragging() const { return m_dragging; }
  const QXRect& GetTrack() const { return m_track; }
  // Where the thumb is, for hit testing.
  const QXRect& GetThumbRect() const { return m_thumbRect; }
  const qxctl::ThumbSegments& GetSegments() const { return m_segments; }
  uint8_t GetShownLook() const { return m_thumbShown; }
  const CQXF_Layer& GetBackgroundLayer() const { return m_backgroundLayer; }
  const CQXF_Layer& GetThumbLayer() const { return m_thumbLayer; }

private:
  enum Look : uint8_t { kNormal = 0, kHighlighted, kPressed, kDisabled, kLookCount };

  struct SkinImage {
    QXRect rect{};
    CQXF_Mem buffer;
    const uint8_t* pixels = nullptr;
  };

  bool ReadSkin() override;
  void ShowAgain() override;
  bool ReadLooks(const CQXF_String& folder, const char* const* names, SkinImage* images,
                 QXRect& bounds);
  bool CreateLayers();
  // The first image found of the look's fallbacks, or null.
  const SkinImage* ChooseLook(const SkinImage* images, uint8_t state) const;
  void Draw(uint8_t state);
  // Redraws the thumb when the look, the range or the page changed since it
  // was drawn; unites what changed into changed.
  void DrawThumbLook(uint8_t state, QXRect& changed);
  // Puts the thumb (layer and hit rectangle) at along on the axis.
  void MoveThumb(int32_t along);
  // Keeps along to the track's start .. end - thumb length; the end wins.
  int32_t KeepInTrack(int32_t along) const;
  void PlaceThumb();
  void PageToward(int32_t x, int32_t y);
  void ForgetPress() override;
  int32_t TrackStart() const { return m_vertical ? m_track.y0 : m_track.x0; }
  int32_t TrackEnd() const { return m_vertical ? m_track.y1 : m_track.x1; }
  int32_t TrackLength() const { return TrackEnd() - TrackStart(); }
  // The thumb's extent across the axis: its images', or the track's.
  int32_t AcrossStart() const;
  int32_t AcrossEnd() const;

  SkinImage m_background[kLookCount];
  SkinImage m_thumb[kLookCount];
  SkinImage m_thumbData;
  CQXF_Layer m_backgroundLayer;
  CQXF_Layer m_thumbLayer;
  QXRect m_backgroundBounds = qxctl::kNoRect;
  QXRect m_thumbBounds = qxctl::kNoRect;
  QXRect m_track{};
  uint8_t m_backgroundShown = kNoLook;
  uint8_t m_thumbShown = kNoLook;
  bool m_dragging = false;
  int16_t m_grabX = 0;
  int16_t m_grabY = 0;
  bool m_vertical = false;
  qxctl::ThumbSegments m_segments;
  qxctl::ThumbSize m_thumbSize;
  QXRect m_thumbRect{};
  uint32_t m_range = 100;
  uint32_t m_page = 10;
  uint32_t m_position = 0;
  uint32_t m_drawnRange = 0;
  uint32_t m_drawnPage = 0;
  bool m_hasBackground = false;
  bool m_hasThumb = false;
  CQXF_Control* m_upArrow = nullptr;
  CQXF_Control* m_downArrow = nullptr;
};
