/*
 * Runs a slider whose thumb jumps between the points of a path read from the skin, where each
 * point holds a place and a value. ReadSkin loads the path, looks, hot zone and layers; afterwards
 * the mouse, the wheel and SetValue pick a point index, and MoveToPoint makes it current. That
 * method places the thumb layer, stores the value and notifies, as changing while m_dragging is
 * set and as set otherwise. Draw changes the look and leaves the place alone. Both touch the
 * window only once m_created is set.
 */
#include "controls/slider.h"

#include <cmath>

#include "foundation/error_manager.h"
#include "storage/package_schema.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "window/window.h"

namespace {

// The path of points: per point a big-endian x and y and a flag byte.
constexpr uint32_t kCoorRecordSize = 5;
// Points with another flag get their value by interpolation.
constexpr uint8_t kFlagOwnValue = 1;
// Squared distance up to which the first and the last point coincide: the
// path is closed and the wheel goes round.
constexpr int32_t kClosedDistance = 2;
// SetValue goes to no point further away than this.
constexpr int64_t kNearestLimit = 1000000000;

uint16_t ReadBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A point's coordinate, which the path stores in 16 bits, kept to them.
uint16_t ScaledPlace(int32_t value) { return uint16_t(value < UINT16_MAX ? value : UINT16_MAX); }

// Both ends of the scaled mapping are taken as unsigned differences.
uint32_t Scale(uint32_t from, uint32_t fromStart, uint32_t fromEnd, uint32_t toStart,
               uint32_t toEnd) {
  // Wrapping differences let a range cross zero: from -10 to 10 the span is 20, and 0 lies at 10 /
  // 20 = 0.5. The caller must rule out an empty source range, which would divide by 0.
  const double share = double(uint32_t(from - fromStart)) / double(uint32_t(fromEnd - fromStart));
  return toStart + uint32_t(std::trunc(share * double(uint32_t(toEnd - toStart)) + 0.5));
}

}  // namespace

CQXF_CtrlSlider::CQXF_CtrlSlider() : CQXF_Control(qxctl::kSlider) {}

CQXF_CtrlSlider::~CQXF_CtrlSlider() = default;

// Interpolates the values strictly between points a and b, which must already have theirs;
// neighbours or a == b leave nothing to do. From 0 at point 0 to 10 at point 4 the points between
// get 2, 5 and 7.
void CQXF_CtrlSlider::Fill(uint32_t a, uint32_t b) {
  Point* points = Points();
  const double va = points[a].value;
  const double vb = points[b].value;
  for (uint32_t j = a + 1; j < b; ++j) {
    const double t = va + double(j - a) * (vb - va) / double(b - a);
    const double whole = std::trunc(t);
    // An exact half goes down.
    points[j].value = uint32_t(whole) + (t - whole > 0.5 ? 1 : 0);
  }
}

// Sets both end values first, then walks the points and fills the gap behind each flagged one, so
// the path needs a single pass. Any missing value fails the whole read.
bool CQXF_CtrlSlider::ReadPath(const CQXF_String& folder) {
  uint16_t count = 0;
  // A path without points has no point 0 to put the thumb on.
  if (!m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kDataNumPoints), count) ||
      count == 0) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  if (!m_points.AllocZero(uint32_t{count} * sizeof(Point))) {
    CopyError(m_points);
    return false;
  }
  m_numPoints = count;
  CQXF_Mem coors;
  if (!m_storage->GetBlock(qxctl::ValuePath(folder, qxschema::kDataCoors), coors)) {
    CopyError(*m_storage);
    // The storage may have had no error to copy, yet a failure must report one.
    if (!HasError()) SetError(qxerr::kSkinValueMissing);
    return false;
  }
  // The exact size keeps the record loop inside the block.
  if (coors.GetSize() != kCoorRecordSize * count) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  Point* points = Points();
  const uint32_t last = count - 1u;
  // With a single point both reads go to point 0 and the end value stays, so start and end come
  // out equal.
  if (!m_storage->GetDWord(qxctl::ValuePath(folder, qxschema::kDataValueStart), points[0].value) ||
      !m_storage->GetDWord(qxctl::ValuePath(folder, qxschema::kDataValueEnd), points[last].value)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  m_valueStart = points[0].value;
  m_valueEnd = points[last].value;
  uint32_t known = 0;
  uint32_t flagged = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = coors.GetData() + kCoorRecordSize * i;
    points[i].x = ReadBE16(record);
    points[i].y = ReadBE16(record + 2);
    if (record[4] != kFlagOwnValue) continue;
    CQXF_String path;
    // The number in the name counts flagged points, not path points: if points 3 and 7 are
    // flagged, they read values 0 and 1.
    path.Format("%s>%s%u", folder.GetBuffer(), qxschema::kDataValuePrefix, flagged);
    if (!m_storage->GetDWord(path, points[i].value)) {
      SetError(qxerr::kSkinValueMissing);
      return false;
    }
    ++flagged;
    // Needs the value of point i, so it follows the read. The point then becomes the start of the
    // next gap.
    Fill(known, i);
    known = i;
  }
  Fill(known, last);
  // Ends one diagonal step apart give 1 + 1 = 2 and count as closed; ends two pixels apart on one
  // axis give 4 and do not.
  const int32_t dx = int32_t(points[0].x) - points[last].x;
  const int32_t dy = int32_t(points[0].y) - points[last].y;
  // Read again at another scale, the path keeps the application's choice.
  if (!m_created && dx * dx + dy * dy <= kClosedDistance) m_wrapAround = true;
  // Whether the path is closed is the skin's 100 % drawing's to say; the
  // points themselves lie where the scaled pictures put them.
  for (uint32_t i = 0; i < count; ++i) {
    points[i].x = ScaledPlace(Scaled(points[i].x));
    points[i].y = ScaledPlace(Scaled(points[i].y));
  }
  return true;
}

// Picture k is read from names[k], so both arrays must list the looks in the same order. A picture
// that is not found is no error: its pixels stay null and it adds nothing to the bounds.
void CQXF_CtrlSlider::ReadLooks(const CQXF_String& folder, const char* const* names,
                                SkinImage* images, QXRect& bounds) {
  bounds = qxctl::kNoRect;
  for (uint32_t k = 0; k < kLookCount; ++k) {
    images[k].pixels =
        LoadSkinImage(qxctl::ValuePath(folder, names[k]), images[k].buffer, images[k].rect);
    if (images[k].pixels) qxctl::UniteRect(bounds, images[k].rect);
  }
  qxctl::FinishUnion(bounds);
}

// Without any picture there is no layer to create, and that counts as success. Code that uses a
// layer therefore tests its bounds with IsNoRect first.
bool CQXF_CtrlSlider::CreateLayer(CQXF_Layer& layer, const QXRect& bounds) {
  return qxctl::IsNoRect(bounds) || CreateLayerAt(layer, bounds);
}

bool CQXF_CtrlSlider::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                             CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  // Must come after ReadSkin, which sets the wrapping default only while this is false, and before
  // Draw, which does nothing without it.
  m_created = true;
  Draw(kLookNormal);
  MoveToPoint(0, true);
  return true;
}

// Forgetting the shown looks makes DrawLayer copy the pictures again even though the state is the
// same. The thumb returns to its point index without a notification.
void CQXF_CtrlSlider::ShowAgain() {
  const uint8_t state = m_thumbShown == kNoLook ? kLookNormal : m_thumbShown;
  m_backgroundShown = m_thumbShown = kNoLook;
  Draw(state);
  MoveToPoint(m_pointIndex, false);
}

bool CQXF_CtrlSlider::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kSlider);
  if (!ReadPath(folder)) return false;
  ReadLooks(folder, qxschema::kBackgroundLooks, m_background, m_backgroundBounds);
  ReadLooks(folder, qxschema::kThumbLooks, m_thumb, m_thumbBounds);
  m_hotZone.pixels = LoadSkinImage(qxctl::ValuePath(folder, qxschema::kDataHotZone),
                                   m_hotZone.buffer, m_hotZone.rect, qxskin::kMaskPlanes);
  uint16_t hotX = 0;
  uint16_t hotY = 0;
  if (!m_hotZone.pixels ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kHotSpotX), hotX) ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kHotSpotY), hotY)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  // Makes the hot spot relative to the thumb layer, so the thumb's bounds must be known by now. A
  // scaled hot spot of 25 with bounds starting at 20 gives 5, and a point at 100 then puts the
  // layer at 95.
  m_hotX = Scaled(hotX) - m_thumbBounds.x0;
  m_hotY = Scaled(hotY) - m_thumbBounds.y0;
  return CreateLayer(m_backgroundLayer, m_backgroundBounds) &&
         CreateLayer(m_thumbLayer, m_thumbBounds);
}

// Pressed falls back to highlighted and then to normal, disabled straight to normal. The result is
// null when no picture is left or the state is not one of the four looks.
const CQXF_CtrlSlider::SkinImage* CQXF_CtrlSlider::ChooseLook(const SkinImage* images,
                                                              uint8_t state) {
  const SkinImage* chosen = nullptr;
  switch (state) {
    case kLookPressed:
      if (images[kPressed].pixels) return &images[kPressed];
      [[fallthrough]];
    case kLookHighlighted:
      if (images[kHighlighted].pixels) return &images[kHighlighted];
      [[fallthrough]];
    case kLookNormal:
      chosen = &images[kNormal];
      break;
    case kLookDisabled:
      chosen = images[kDisabled].pixels ? &images[kDisabled] : &images[kNormal];
      break;
    default:
      return nullptr;
  }
  return chosen->pixels ? chosen : nullptr;
}

bool CQXF_CtrlSlider::DrawLayer(CQXF_Layer& layer, const SkinImage* images, const QXRect& bounds,
                                uint8_t state, uint8_t& shown) {
  if (qxctl::IsNoRect(bounds)) return false;
  const uint8_t before = layer.GetOpacity();
  // Set on every call, apart from the picture, so that a changed m_disabledAlpha shows even when
  // the state stays the same. The alpha stands in for a missing disabled picture.
  layer.SetOpacity(state == kLookDisabled && !images[kDisabled].pixels ? m_disabledAlpha : 255);
  bool changed = layer.GetOpacity() != before;
  if (state != shown) {
    const SkinImage* image = ChooseLook(images, state);
    layer.SetVisible(image != nullptr);
    if (image)
      CopyImageToLayer(layer, image->rect.x0 - bounds.x0, image->rect.y0 - bounds.y0, image->pixels,
                       image->rect, 0, 0);
    shown = state;
    changed = true;
  }
  return changed;
}

// Joins the areas of both layers so that the window composes and redraws once. Repeating the
// current look normally costs no drawing, which lets OnMouseMove call this freely.
void CQXF_CtrlSlider::Draw(uint8_t state) {
  if (!m_created) return;
  QXRect changed = qxctl::kNoRect;
  if (DrawLayer(m_backgroundLayer, m_background, m_backgroundBounds, state, m_backgroundShown))
    qxctl::UniteRect(changed, m_backgroundLayer.GetBounds());
  if (DrawLayer(m_thumbLayer, m_thumb, m_thumbBounds, state, m_thumbShown))
    qxctl::UniteRect(changed, m_thumbLayer.GetBounds());
  if (qxctl::IsNoRect(changed)) return;
  m_window->Compose(changed.x0, changed.y0, changed.x1, changed.y1);
  m_window->Redraw(changed.x0, changed.y0, changed.x1, changed.y1);
}

void CQXF_CtrlSlider::Refresh() {
  if (!m_created) return;
  QXRect area = qxctl::kNoRect;
  if (!qxctl::IsNoRect(m_backgroundBounds)) qxctl::UniteRect(area, m_backgroundLayer.GetBounds());
  if (!qxctl::IsNoRect(m_thumbBounds)) qxctl::UniteRect(area, m_thumbLayer.GetBounds());
  if (qxctl::IsNoRect(area)) return;
  m_window->Compose(area.x0, area.y0, area.x1, area.y1);
  m_window->Redraw(area.x0, area.y0, area.x1, area.y1);
}

// Makes a point current, also when it already was, and refuses an index past the path. Without a
// thumb picture the value and the notification still follow.
bool CQXF_CtrlSlider::MoveToPoint(uint32_t index, bool notify) {
  if (index >= m_numPoints) return false;
  m_pointIndex = uint16_t(index);
  const Point& point = Points()[index];
  if (!qxctl::IsNoRect(m_thumbBounds)) {
    const QXRect before = m_thumbLayer.GetBounds();
    m_thumbLayer.SetPosition(int16_t(point.x - m_hotX), int16_t(point.y - m_hotY));
    const QXRect after = m_thumbLayer.GetBounds();
    if (m_created) {
      // The old place is composed too, or the thumb would stay visible where it was. Both places
      // are composed before either is redrawn.
      m_window->Compose(before.x0, before.y0, before.x1, before.y1);
      m_window->Compose(after.x0, after.y0, after.x1, after.y1);
      m_window->Redraw(before.x0, before.y0, before.x1, before.y1);
      m_window->Redraw(after.x0, after.y0, after.x1, after.y1);
    }
  }
  m_value = point.value;
  if (notify) Notify(m_dragging ? qxctl::kNotifyValueChanging : qxctl::kNotifyValueSet, &m_value);
  return true;
}

// Goes to the point with the smallest squared distance, which orders points as the distance itself
// would. On a tie the lower index wins, so where a closed path's ends share a place, the first
// point is taken.
void CQXF_CtrlSlider::TrackToPoint(int32_t x, int32_t y) {
  // The low 16 bits are read as signed: 65535 means -1, just outside the left edge.
  const int64_t px = int16_t(x);
  const int64_t py = int16_t(y);
  uint32_t best = 0;
  int64_t bestDistance = -1;
  for (uint32_t i = 0; i < m_numPoints; ++i) {
    const Point& point = Points()[i];
    const int64_t d = (point.x - px) * (point.x - px) + (point.y - py) * (point.y - py);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  MoveToPoint(best, true);
}

bool CQXF_CtrlSlider::HitTestShape(int32_t x, int32_t y) {
  if (!m_hotZone.pixels) return false;
  const QXRect& r = m_hotZone.rect;
  if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1) return false;
  const uint32_t width = uint32_t(r.x1 - r.x0);
  // The mask holds one byte per pixel, row by row from the rectangle's corner.
  return m_hotZone.pixels[uint32_t(y - r.y0) * width + uint32_t(x - r.x0)] >
         qxskin::kSolidThreshold;
}

bool CQXF_CtrlSlider::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  // Set before TrackToPoint, so that the jump to the pressed place is already reported as
  // changing.
  m_dragging = true;
  Draw(kLookPressed);
  StopHoverPolling();
  TrackToPoint(x, y);
  return true;
}

bool CQXF_CtrlSlider::OnMouseMove(int32_t x, int32_t y, uint8_t keys) {
  if (m_dragging) {
    Draw(kLookPressed);
    TrackToPoint(x, y);
  } else if (HitTest(x, y)) {
    Draw(kLookHighlighted);
    // Lets OnTimer restore the normal look once PollHover answers false, without waiting for
    // another mouse move.
    StartHoverPolling();
  } else {
    StopHoverPolling();
    Draw(kLookNormal);
  }
  return true;
}

bool CQXF_CtrlSlider::OnMouseUp(int32_t x, int32_t y, uint8_t keys) {
  if (m_dragging) {
    // Cleared before the last TrackToPoint, so that the drag ends with kNotifyValueSet.
    // OnMouseMove then chooses the look for the released mouse.
    m_dragging = false;
    TrackToPoint(x, y);
  }
  return OnMouseMove(x, y, keys);
}

bool CQXF_CtrlSlider::OnTimer(uint32_t timer) {
  if (timer == qxctl::kHoverTimer && !PollHover()) Draw(kLookNormal);
  return true;
}

bool CQXF_CtrlSlider::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  int64_t steps = int64_t{m_wheelStep} * delta;
  if (keys & qxctl::kMouseShift) steps *= 10;
  const int64_t count = m_numPoints;
  // A turn of the whole path or more is ignored, so one added or subtracted count is enough to
  // wrap. From index 8 of 10, 3 steps forward lead to 1 when wrapping and to 9 otherwise.
  if (steps >= count || -steps >= count) return true;
  int64_t index = m_reverseWheel ? m_pointIndex - steps : m_pointIndex + steps;
  if (m_wrapAround) {
    while (index < 0) index += count;
    while (index > count - 1) index -= count;
  } else if (index < 0) {
    index = 0;
  } else if (index > count - 1) {
    index = count - 1;
  }
  MoveToPoint(uint32_t(index), true);
  return true;
}

bool CQXF_CtrlSlider::SetEnabled(bool enabled) {
  CQXF_Control::SetEnabled(enabled);
  if (enabled)
    FollowCursor();
  else
    Draw(kLookDisabled);
  return true;
}

// The thumb stays at the point it reached, and no kNotifyValueSet is sent for it.
void CQXF_CtrlSlider::ForgetPress() { m_dragging = false; }

// Takes the first point with exactly this value, otherwise the nearest one. With points 0, 10 and
// 20, both 14 and 15 go to 10, since a tie keeps the earlier point. If no point is near enough,
// nothing moves and nothing is reported.
void CQXF_CtrlSlider::SetValue(uint32_t value, bool notify) {
  const Point* points = Points();
  int64_t best = -1;
  int64_t bestDistance = kNearestLimit;
  for (uint32_t i = 0; i < m_numPoints; ++i) {
    if (points[i].value == value) {
      MoveToPoint(i, notify);
      return;
    }
  }
  for (uint32_t i = 0; i < m_numPoints; ++i) {
    // The wrapped difference read as signed handles negative values: from -3 to 2 it is 5.
    const int64_t difference = int32_t(points[i].value - value);
    const int64_t distance = difference < 0 ? -difference : difference;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  if (best >= 0) MoveToPoint(uint32_t(best), notify);
}

uint32_t CQXF_CtrlSlider::GetValue() { return m_value; }

// Maps v from min .. max to the slider's values. With 0 .. 100 on a slider of 0 .. 255, 50 gives
// 127.5 and rounds to 128. The thumb then goes to the nearest point, so GetScaledValue may answer
// something other than v.
void CQXF_CtrlSlider::SetScaledValue(uint32_t min, uint32_t max, uint32_t v, bool notify) {
  if (max == min || m_valueEnd == m_valueStart) {
    SetValue(m_valueStart, notify);
    return;
  }
  SetValue(Scale(v, min, max, m_valueStart, m_valueEnd), notify);
}

uint32_t CQXF_CtrlSlider::GetScaledValue(uint32_t min, uint32_t max) {
  // An empty slider range would divide by 0 in Scale.
  if (max == min || m_valueEnd == m_valueStart) return min;
  return Scale(GetValue(), m_valueStart, m_valueEnd, min, max);
}

// Affects the wheel alone; the previous setting is returned so that a caller can put it back.
bool CQXF_CtrlSlider::SetWrapAround(bool on) {
  const bool previous = m_wrapAround;
  m_wrapAround = on;
  return previous;
}

bool CQXF_CtrlSlider::GetWrapAround() { return m_wrapAround; }
