/*
 * Turns a range, a page and a position into a thumb standing on a track, and turns mouse, wheel,
 * timer and arrow input back into positions. ReadSkin needs the track and the segment map, while
 * the background and thumb pictures may be missing. Draw changes looks and opacity, MoveThumb
 * shifts the thumb without painting, and Refresh repaints. Commands set m_position and let
 * PlaceThumb derive the thumb from it; a drag runs the other way and derives m_position from the
 * thumb. The unsigned arithmetic relies on m_page not exceeding m_range.
 */
#include "controls/scroll_bar.h"

#include "foundation/error_manager.h"
#include "graphics/display_scale.h"
#include "storage/package_schema.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "window/window.h"

namespace {

void Unite(QXRect& area, const QXRect& more) {
  // An empty rectangle must not enlarge the area to be repainted.
  if (more.IsEmpty()) return;
  qxctl::UniteRect(area, more);
}

}  // namespace

CQXF_CtrlScrollBar::CQXF_CtrlScrollBar() : CQXF_Control(qxctl::kScrollBar) {}

CQXF_CtrlScrollBar::~CQXF_CtrlScrollBar() = default;

// Single looks may be missing; one loaded picture is enough. The bounds enclose the pictures of
// the different looks, so that one layer can hold whichever is shown.
bool CQXF_CtrlScrollBar::ReadLooks(const CQXF_String& folder, const char* const* names,
                                   SkinImage* images, QXRect& bounds) {
  bool any = false;
  bounds = qxctl::kNoRect;
  for (uint32_t look = 0; look < kLookCount; ++look) {
    SkinImage& image = images[look];
    image.pixels = LoadSkinImage(qxctl::ValuePath(folder, names[look]), image.buffer, image.rect);
    if (!image.pixels) continue;
    qxctl::UniteRect(bounds, image.rect);
    any = true;
  }
  qxctl::FinishUnion(bounds);
  return any && !qxctl::IsNoRect(bounds);
}

// Without thumb pictures the track gives the breadth, so m_thumbRect still has a place for hit
// tests and dragging.
int32_t CQXF_CtrlScrollBar::AcrossStart() const {
  const QXRect& r = m_hasThumb ? m_thumbBounds : m_track;
  return m_vertical ? r.x0 : r.y0;
}

int32_t CQXF_CtrlScrollBar::AcrossEnd() const {
  const QXRect& r = m_hasThumb ? m_thumbBounds : m_track;
  return m_vertical ? r.x1 : r.y1;
}

bool CQXF_CtrlScrollBar::CreateLayers() {
  if (m_hasBackground) {
    if (!CreateLayerAt(m_backgroundLayer, m_backgroundBounds)) return false;
  }
  if (m_hasThumb) {
    // The thumb's layer is as long as the track: the thumb is drawn at its
    // start and the layer moves along the track.
    QXRect r = m_thumbBounds;
    if (m_vertical) {
      r.y0 = m_track.y0;
      r.y1 = m_track.y1;
    } else {
      r.x0 = m_track.x0;
      r.x1 = m_track.x1;
    }
    if (!CreateLayerAt(m_thumbLayer, r)) return false;
  }
  return true;
}

bool CQXF_CtrlScrollBar::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                                CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  // Draw returns at once until this is set.
  m_created = true;
  Draw(kLookNormal);
  return true;
}

void CQXF_CtrlScrollBar::ShowAgain() {
  const uint8_t state = m_thumbShown == kNoLook ? kLookNormal : m_thumbShown;
  // Forgetting the shown looks makes Draw copy the pictures again even though the state is the
  // same. The emptied rectangle drops the old place, so the thumb first lands at the track's
  // start. Draw must come before the move below, because it computes the thumb length used there.
  m_backgroundShown = m_thumbShown = kNoLook;
  m_thumbRect = QXRect{};
  Draw(state);
  // The thumb stands where the position puts it on the new track.
  MoveThumb(KeepInTrack(TrackStart() + qxctl::ThumbOffset(TrackLength(), m_thumbSize.length,
                                                          m_range, m_page, m_position)));
  Refresh();
}

bool CQXF_CtrlScrollBar::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kScrollBar);
  uint8_t vertical = 0;
  // The bar is vertical only if the value exists and is exactly 1; otherwise it is horizontal.
  // This has to be known before the segments are counted and the thumb's layer is shaped.
  m_vertical = m_storage->GetByte(qxctl::ValuePath(folder, qxschema::kIsVertical), vertical) &&
               vertical == 1;
  if (m_vertical) m_reverseWheel = true;

  m_hasBackground = ReadLooks(folder, qxschema::kBackgroundLooks, m_background, m_backgroundBounds);
  m_hasThumb = ReadLooks(folder, qxschema::kThumbLooks, m_thumb, m_thumbBounds);

  // The segment map's colours mark rows, which resampling would blend: it
  // is counted at 100 % and its segment ends scaled.
  m_thumbData.pixels =
      LoadSkinImageAt(qxctl::ValuePath(folder, qxschema::kThumbData), m_thumbData.buffer,
                      m_thumbData.rect, qxskin::kImagePlanes, qxgfx::kBaseDpi);
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
  const bool track = m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectLeft), left) &&
                     m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectTop), top) &&
                     m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectRight), right) &&
                     m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectBottom), bottom);
  m_track = Scaled(QXRect{left, top, right, bottom});
  // A track without length or breadth has nowhere to put the thumb.
  if (!m_thumbData.pixels || !track || m_track.IsEmpty()) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  if (!CreateLayers()) return false;
  const QXRect& map = m_thumbData.rect;
  m_segments = qxctl::ScaleThumbSegments(
      qxctl::CountThumbSegments(m_thumbData.pixels, uint32_t(map.x1 - map.x0),
                                uint32_t(map.y1 - map.y0), m_vertical),
      m_vertical ? map.y0 : map.x0, m_dpi);
  return true;
}

const CQXF_CtrlScrollBar::SkinImage* CQXF_CtrlScrollBar::ChooseLook(const SkinImage* images,
                                                                    uint8_t state) const {
  // Lists the looks to try in order. Pressed falls back to highlighted and then to normal; unused
  // places stay kNormal. A null result makes the callers hide the layer.
  Look order[3] = {kNormal, kNormal, kNormal};
  switch (state) {
    case kLookHighlighted:
      order[0] = kHighlighted;
      break;
    case kLookPressed:
      order[0] = kPressed;
      order[1] = kHighlighted;
      break;
    case kLookDisabled:
      order[0] = kDisabled;
      break;
    default:
      break;
  }
  for (Look look : order)
    if (images[look].pixels) return &images[look];
  return nullptr;
}

// Moves the layer and m_thumbRect together, since hit tests, dragging and paging read the
// rectangle. It neither paints nor checks the track, so callers limit the place beforehand and
// refresh afterwards.
void CQXF_CtrlScrollBar::MoveThumb(int32_t along) {
  const int32_t a0 = AcrossStart();
  const int32_t a1 = AcrossEnd();
  const int32_t end = along + m_thumbSize.length;
  if (m_vertical) {
    m_thumbLayer.SetPosition(int16_t(a0), int16_t(along));
    m_thumbRect = QXRect{a0, along, a1, end};
  } else {
    m_thumbLayer.SetPosition(int16_t(along), int16_t(a0));
    m_thumbRect = QXRect{along, a0, end, a1};
  }
}

// On a track from 20 to 120 a thumb of length 30 may start anywhere from 20 to 90.
int32_t CQXF_CtrlScrollBar::KeepInTrack(int32_t along) const {
  if (along < TrackStart()) along = TrackStart();
  if (along > TrackEnd() - m_thumbSize.length) along = TrackEnd() - m_thumbSize.length;
  return along;
}

// Recomputes the thumb's length and picture when the look, the range or the page differs from what
// was last drawn. The position is not among these, so a mere move costs no stretching. The touched
// area is added to changed, and painting is left to the caller.
void CQXF_CtrlScrollBar::DrawThumbLook(uint8_t state, QXRect& changed) {
  if (state == m_thumbShown && m_range == m_drawnRange && m_page == m_drawnPage) return;
  m_thumbSize = qxctl::ComputeThumbSize(TrackLength(), m_range, m_page, m_segments);
  const int32_t along = m_vertical ? m_thumbRect.y0 : m_thumbRect.x0;
  if (m_hasThumb) {
    const SkinImage* image = ChooseLook(m_thumb, state);
    m_thumbLayer.SetVisible(image != nullptr);
    if (image) {
      qxctl::StretchThumb(m_thumbLayer, image->pixels, image->rect, m_thumbBounds, m_vertical,
                          m_segments, m_thumbSize);
    }
  }
  // A longer thumb may no longer fit where the shorter one stood.
  const int32_t start = along < TrackStart() ? TrackStart() : along;
  MoveThumb(start + m_thumbSize.length > TrackEnd() ? TrackEnd() - m_thumbSize.length : start);
  m_thumbShown = state;
  m_drawnRange = m_range;
  m_drawnPage = m_page;
  if (m_hasThumb) Unite(changed, m_thumbLayer.GetBounds());
}

void CQXF_CtrlScrollBar::Draw(uint8_t state) {
  if (!m_created) return;
  // The disabled look is dimmed whether or not it has a picture of its own.
  const uint8_t opacity = state == kLookDisabled ? m_disabledAlpha : 255;
  QXRect changed = qxctl::kNoRect;
  // The opacity alone changes when a disabled bar is dimmed further.
  if (m_hasBackground && m_backgroundLayer.GetOpacity() != opacity)
    Unite(changed, m_backgroundLayer.GetBounds());
  if (m_hasThumb && m_thumbLayer.GetOpacity() != opacity)
    Unite(changed, m_thumbLayer.GetBounds());
  m_backgroundLayer.SetOpacity(opacity);
  m_thumbLayer.SetOpacity(opacity);

  if (state != m_backgroundShown && m_hasBackground) {
    const SkinImage* image = ChooseLook(m_background, state);
    m_backgroundLayer.SetVisible(image != nullptr);
    if (image) {
      // A look may be smaller than the united bounds, so it goes to its own offset inside the
      // layer: a picture starting at x 12 in bounds starting at 10 is copied to column 2.
      CopyImageToLayer(m_backgroundLayer, image->rect.x0 - m_backgroundBounds.x0,
                       image->rect.y0 - m_backgroundBounds.y0, image->pixels, image->rect, 0, 0);
    }
    m_backgroundShown = state;
    Unite(changed, m_backgroundLayer.GetBounds());
  }
  DrawThumbLook(state, changed);
  // Repeated calls with an unchanged look end here without painting, which lets mouse moves call
  // Draw freely.
  if (qxctl::IsNoRect(changed)) return;
  m_window->Compose(changed.x0, changed.y0, changed.x1, changed.y1);
  m_window->Redraw(changed.x0, changed.y0, changed.x1, changed.y1);
}

void CQXF_CtrlScrollBar::Refresh() {
  if (!m_created) return;
  QXRect area = qxctl::kNoRect;
  if (m_hasBackground) Unite(area, m_backgroundBounds);
  // The whole track across the thumb's breadth: where the thumb was before
  // it moved must be drawn again too, also without a background under it.
  if (m_hasThumb) {
    if (m_vertical)
      Unite(area, QXRect{AcrossStart(), m_track.y0, AcrossEnd(), m_track.y1});
    else
      Unite(area, QXRect{m_track.x0, AcrossStart(), m_track.x1, AcrossEnd()});
  }
  if (qxctl::IsNoRect(area)) return;
  m_window->Compose(area.x0, area.y0, area.x1, area.y1);
  m_window->Redraw(area.x0, area.y0, area.x1, area.y1);
}

// The common last step of the commands that set a position. It reports kNotifyValueSet on each
// call, even when the position stayed the same, for instance on LineUp at 0.
void CQXF_CtrlScrollBar::PlaceThumb() {
  const int32_t offset =
      qxctl::ThumbOffset(TrackLength(), m_thumbSize.length, m_range, m_page, m_position);
  MoveThumb(KeepInTrack(TrackStart() + offset));
  Refresh();
  int32_t position = int32_t(m_position);
  Notify(qxctl::kNotifyValueSet, &position);
}

void CQXF_CtrlScrollBar::SetRange(uint32_t total, uint32_t pageSize) {
  // Raising the range to at least one page keeps m_range - m_page from wrapping below zero. A
  // total of 100 with pages of 20 gives 80 as the last position; a total of 5 gives range 20 and
  // last position 0.
  m_range = total > pageSize ? total : pageSize;
  m_page = pageSize;
  if (m_position > m_range - m_page) m_position = m_range - m_page;
  // Placing the thumb repaints the track, so the new thumb needs no
  // repaint of its own.
  if (m_created) {
    QXRect ignored = qxctl::kNoRect;
    // Passing the look already shown means that only a new range or page causes a redraw.
    DrawThumbLook(m_thumbShown, ignored);
  }
  PlaceThumb();
}

void CQXF_CtrlScrollBar::SetPosition(uint32_t position) {
  m_position = position < m_range - m_page ? position : m_range - m_page;
  PlaceThumb();
}

// Returns the position before the step, as the other line and page methods do, so a caller can
// compare it with the new one.
uint32_t CQXF_CtrlScrollBar::LineUp() {
  const uint32_t old = m_position;
  if (m_position > 0) --m_position;
  PlaceThumb();
  return old;
}

uint32_t CQXF_CtrlScrollBar::LineDown() {
  const uint32_t old = m_position;
  if (m_position < m_range - m_page) ++m_position;
  PlaceThumb();
  return old;
}

uint32_t CQXF_CtrlScrollBar::PageUp() {
  const uint32_t old = m_position;
  // A page step keeps one line of the old page in view: with pages of 20, position 50 goes to 31.
  // Pages of 0 or 1 still move by one.
  const uint32_t step = m_page > 1 ? m_page - 1 : 1;
  m_position = m_position > step ? m_position - step : 0;
  PlaceThumb();
  return old;
}

uint32_t CQXF_CtrlScrollBar::PageDown() {
  const uint32_t old = m_position;
  const uint32_t step = m_page > 1 ? m_page - 1 : 1;
  const uint32_t last = m_range - m_page;
  // Compares the distance left instead of adding first, so the sum cannot overflow. With a last
  // position of 80 and a step of 19, position 70 goes to 80.
  m_position = m_position < last && last - m_position > step ? m_position + step : last;
  PlaceThumb();
  return old;
}

// The whole track counts as the bar, not just the painted pixels; the right and bottom edges lie
// outside.
bool CQXF_CtrlScrollBar::HitTestShape(int32_t x, int32_t y) {
  return x >= m_track.x0 && x < m_track.x1 && y >= m_track.y0 && y < m_track.y1;
}

// Reads m_thumbRect anew on each call, so a repeat is judged by where the previous page left the
// thumb.
void CQXF_CtrlScrollBar::PageToward(int32_t x, int32_t y) {
  const int32_t direction = m_vertical ? qxctl::PageDirection(y, m_thumbRect.y0, m_thumbRect.y1)
                                       : qxctl::PageDirection(x, m_thumbRect.x0, m_thumbRect.x1);
  if (direction < 0) PageUp();
  if (direction > 0) PageDown();
}

bool CQXF_CtrlScrollBar::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  if (x >= m_thumbRect.x0 && x < m_thumbRect.x1 && y >= m_thumbRect.y0 && y < m_thumbRect.y1) {
    // Remembers where inside the thumb it was gripped, so it does not jump to the cursor. A thumb
    // at 40 pressed at 47 stores 7, and moving the mouse to 60 puts it at 53.
    m_grabX = int16_t(x - m_thumbRect.x0);
    m_grabY = int16_t(y - m_thumbRect.y0);
    m_dragging = true;
    Draw(kLookPressed);
    StopHoverPolling();
    return true;
  }
  PageToward(x, y);
  // The first page step has been made already; holding the button down adds more through OnTimer.
  StartRepeat();
  return true;
}

bool CQXF_CtrlScrollBar::OnMouseMove(int32_t x, int32_t y, uint8_t keys) {
  if (m_dragging) {
    Draw(kLookPressed);
    // The thumb follows the mouse pixel by pixel. PlaceThumb is not used here, because it would
    // pull the thumb back to the spot computed from the position.
    const int32_t along = KeepInTrack(m_vertical ? y - m_grabY : x - m_grabX);
    MoveThumb(along);
    Refresh();
    const uint32_t old = m_position;
    m_position = qxctl::PositionFromOffset(along - TrackStart(), TrackLength(),
                                           m_thumbSize.length, m_range, m_page);
    // Several pixels can share one position, so a report is sent only when it changes.
    if (m_position != old) {
      int32_t position = int32_t(m_position);
      Notify(qxctl::kNotifyValueChanging, &position);
    }
  } else if (HitTest(x, y)) {
    Draw(kLookHighlighted);
    StartHoverPolling();
  } else {
    StopHoverPolling();
    Draw(kLookNormal);
  }
  return true;
}

bool CQXF_CtrlScrollBar::OnMouseUp(int32_t x, int32_t y, uint8_t keys) {
  if (m_dragging) {
    // The thumb stays where it was dropped.
    m_dragging = false;
    int32_t position = int32_t(m_position);
    // The final value is reported even if the drag ended where it began.
    Notify(qxctl::kNotifyValueSet, &position);
  }
  StopRepeat();
  // With m_dragging cleared, this call takes the hover branches and picks the look for where the
  // mouse now is.
  return OnMouseMove(x, y, keys);
}

bool CQXF_CtrlScrollBar::OnTimer(uint32_t timer) {
  if (timer == qxctl::kHoverTimer) {
    if (!PollHover()) Draw(kLookNormal);
  } else if (IsRepeatTick(timer)) {
    // The cursor is asked for on each tick, so paging follows a mouse that moved while the button
    // was held.
    qxp::Point cursor{};
    if (m_window) m_window->GetCursorPos(cursor);
    PageToward(cursor.x, cursor.y);
  }
  return true;
}

bool CQXF_CtrlScrollBar::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  // The sign chooses the direction. On a vertical bar with m_wheelStep 3 and a delta of 1, steps
  // becomes -3: three LineUp calls, each with its own report.
  int32_t steps = int32_t(m_wheelStep) * delta;
  if (m_reverseWheel) steps = -steps;
  for (int32_t i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    if (steps < 0)
      LineUp();
    else
      LineDown();
  }
  return true;
}

bool CQXF_CtrlScrollBar::SetEnabled(bool enabled) {
  CQXF_Control::SetEnabled(enabled);
  // The arrows are separate controls and have to be switched along with the bar.
  if (m_upArrow) m_upArrow->SetEnabled(enabled);
  if (m_downArrow) m_downArrow->SetEnabled(enabled);
  if (enabled)
    FollowCursor();
  else
    Draw(kLookDisabled);
  return true;
}

// The thumb stays where the drag left it, and no final position is reported.
void CQXF_CtrlScrollBar::ForgetPress() { m_dragging = false; }

// Either arrow may be null. Making the bar their parent is what brings their clicks to
// OnChildNotify.
void CQXF_CtrlScrollBar::AttachArrows(CQXF_Control* up, CQXF_Control* down) {
  m_upArrow = up;
  m_downArrow = down;
  if (up) up->SetParent(this, true);
  if (down) down->SetParent(this, true);
}

bool CQXF_CtrlScrollBar::OnChildNotify(uint32_t code, int32_t childId, const char* childName,
                                       uint8_t childKind, void* data) {
  // Returns true only for a click on an attached arrow; other notifications are left unhandled.
  if (code != qxctl::kNotifyClicked) return false;
  if (m_upArrow && childId == m_upArrow->GetId()) {
    LineUp();
    return true;
  }
  if (m_downArrow && childId == m_downArrow->GetId()) {
    LineDown();
    return true;
  }
  return false;
}
