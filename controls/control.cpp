/*
 * Holds what the control kinds share: identity, enabled and focus state, timers, notification
 * routing and the way from skin images to window layers. Create stores the window, name, storage
 * and DPI that later calls read; a kind's ReadSkin then loads images through LoadSkinImage and
 * makes its layer with CreateLayerAt, and drawing goes through CopyImageToLayer. The event
 * handlers are defaults for a kind to override. The bit word m_runningTimers lets disabling,
 * hiding and destruction stop whatever is running. ChangeDpi repeats the reading step at a new
 * scale.
 */
#include "controls/control.h"

#include <cstring>

#include "foundation/mem.h"
#include "graphics/display_scale.h"
#include "graphics/layer.h"
#include "graphics/scaled_look.h"
#include "platform/gui.h"
#include "platform/platform.h"
#include "storage/package_schema.h"
#include "storage/skin_format.h"
#include "storage/unpacked_block.h"
#include "window/timer_ids.h"
#include "window/window.h"

namespace qxctl {

void UniteRect(QXRect& bounds, const QXRect& image) {
  // kNoRect marks a union with nothing in it yet, so the first image replaces it. After that the
  // union only grows: (10, 10, 30, 20) with (5, 12, 25, 40) gives (5, 10, 30, 40).
  if (IsNoRect(bounds)) {
    bounds = image;
    return;
  }
  if (image.x0 < bounds.x0) bounds.x0 = image.x0;
  if (image.y0 < bounds.y0) bounds.y0 = image.y0;
  if (image.x1 > bounds.x1) bounds.x1 = image.x1;
  if (image.y1 > bounds.y1) bounds.y1 = image.y1;
}

void FinishUnion(QXRect& bounds) {
  if (bounds.IsEmpty()) bounds = kNoRect;
}

CQXF_String ValuePath(const CQXF_String& folder, const char* value) {
  CQXF_String path = folder + qxf::kSeparator;
  path.Append(value);
  return path;
}

}  // namespace qxctl

CQXF_Control::CQXF_Control(uint8_t kind) : m_kind(kind) {}

// The window was given this pointer with each timer, so none may outlive the control. The window
// must still exist here if a timer is running.
CQXF_Control::~CQXF_Control() { StopEveryTimer(); }

bool CQXF_Control::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (!enabled) {
    // Input ends before the focus moves on, so timers and a held press are gone when another
    // control takes over.
    EndInput();
    LeaveFocus();
  }
  return true;
}

void CQXF_Control::SetHidden(bool hidden) {
  m_hidden = hidden;
  if (hidden) {
    EndInput();
    LeaveFocus();
  }
}

void CQXF_Control::ForgetPress() {}

void CQXF_Control::LeaveFocus() {
  // Acts only when this control has the focus, so disabling or hiding another one leaves it where
  // it is.
  if (m_window && m_window->GetFocusControl() == m_id) m_window->PassFocusOn(m_id);
}

void CQXF_Control::EndInput() {
  StopEveryTimer();
  ForgetPress();
  if (m_window) m_window->ReleasePressedControl(m_id);
}

bool CQXF_Control::SetFocused(bool focused) {
  if (m_parent) {
    // A child's focus is its top-most ancestor's.
    if (!focused) return true;
    // Climbs to the control without a parent, which alone records the focus; if it already has it,
    // nothing is set again.
    CQXF_Control* top = m_parent;
    while (top->m_parent) top = top->m_parent;
    return top->m_focused || top->SetFocused(true);
  }
  if (focused) {
    if (!CanTakeFocus()) return false;
    if (m_window) m_window->SetFocusControl(m_id);
    m_focused = true;
  } else {
    m_focused = false;
  }
  return true;
}

bool CQXF_Control::SetChecked(bool checked, bool notify) { return true; }

bool CQXF_Control::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                          CQXF_Storage* storage) {
  m_window = window;
  m_id = id;
  m_name = name;
  m_storage = storage;
  // Without a window the base DPI applies, which leaves the control usable for reading its skin.
  m_dpi = window ? window->GetDpi() : qxgfx::kBaseDpi;
  if (m_name.HasError()) {
    CopyError(m_name);
    return false;
  }
  return true;
}

CQXF_String CQXF_Control::SkinFolder(const qxschema::Kind& kind) const {
  CQXF_String folder;
  folder.Format(kind.folderFormat, m_name.GetBuffer());
  return folder;
}

void CQXF_Control::FollowCursor() {
  // Stays at (0, 0) when there is no window. The virtual OnMouseMove then lets the kind choose its
  // look as if the mouse had just moved there.
  qxp::Point cursor{};
  if (m_window) m_window->GetCursorPos(cursor);
  OnMouseMove(cursor.x, cursor.y, 0);
}

QXRect CQXF_Control::GetRect() { return qxctl::kNoRect; }

void CQXF_Control::Refresh() {}

bool CQXF_Control::OnTimer(uint32_t timer) { return true; }

bool CQXF_Control::OnMouseMove(int32_t x, int32_t y, uint8_t keys) { return false; }

bool CQXF_Control::OnMouseDown(int32_t x, int32_t y, uint8_t keys) { return false; }

bool CQXF_Control::OnMouseUp(int32_t x, int32_t y, uint8_t keys) { return false; }

bool CQXF_Control::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  return false;
}

bool CQXF_Control::OnKeyDown(uint8_t key, uint8_t modifiers) { return false; }

bool CQXF_Control::OnKeyUp(uint8_t key, uint8_t modifiers) { return false; }

bool CQXF_Control::OnChar(uint8_t character, uint8_t modifiers) { return false; }

bool CQXF_Control::OnDoubleClick(int32_t x, int32_t y, uint8_t keys) { return false; }

bool CQXF_Control::OnTripleClick(int32_t x, int32_t y, uint8_t keys) { return false; }

// Kinds override only the shape test, so a disabled control is never hit whatever its shape says.
bool CQXF_Control::HitTest(int32_t x, int32_t y) { return m_enabled && HitTestShape(x, y); }

bool CQXF_Control::HitTestShape(int32_t x, int32_t y) { return false; }

bool CQXF_Control::OnChildNotify(uint32_t code, int32_t childId, const char* childName,
                                 uint8_t childKind, void* data) {
  return false;
}

bool CQXF_Control::Notify(uint32_t code, void* data) {
  // With m_notifyParent set, a missing parent means false; the window is not tried instead.
  if (m_notifyParent) {
    if (!m_parent) return false;
    return m_parent->OnChildNotify(code, m_id, m_name.GetBuffer(), m_kind, data);
  }
  if (!m_window) return false;
  return m_window->OnControlNotify(code, m_id, m_name.GetBuffer(), m_kind, data);
}

bool CQXF_Control::StartTimer(uint32_t timer, uint32_t periodMs) {
  if (!m_window || !m_window->SetControlTimer(this, timer, periodMs)) return false;
  static_assert(qxwin::kControlTimerCount <= 32, "a control's timers are bits of one word");
  // Recorded only once the window has accepted the timer, so a set bit stands for a timer to stop.
  m_runningTimers |= 1u << timer;
  return true;
}

bool CQXF_Control::StopTimer(uint32_t timer) {
  // The range check avoids an undefined shift. The bit is cleared even without a window, which
  // StopEveryTimer relies on to finish.
  if (timer < 32) m_runningTimers &= ~(1u << timer);
  return m_window && m_window->KillControlTimer(this, timer);
}

void CQXF_Control::StopEveryTimer() {
  // Each StopTimer clears its bit, and the loop ends when the word is zero: with timers 0 and 2 it
  // goes from 5 to 4 to 0.
  for (uint32_t timer = 0; m_runningTimers != 0; ++timer)
    if (m_runningTimers & (1u << timer)) StopTimer(timer);
  m_hoverPolling = false;
  m_repeatDelayOn = false;
  m_repeatOn = false;
}

void CQXF_Control::SetDisabledAlpha(uint8_t alpha) {
  m_disabledAlpha = alpha;
  Refresh();
}

void CQXF_Control::StartHoverPolling() {
  // Mouse moves call this repeatedly; a running timer is left alone rather than restarted. If the
  // window refuses the timer, the flag stays false and the next call tries again.
  if (m_hoverPolling) return;
  m_hoverPolling = StartTimer(qxctl::kHoverTimer, qxctl::kHoverPeriodMs);
}

void CQXF_Control::StopHoverPolling() {
  if (!m_hoverPolling) return;
  StopTimer(qxctl::kHoverTimer);
  m_hoverPolling = false;
}

bool CQXF_Control::PollHover() {
  if (m_window) {
    qxp::Point cursor;
    m_window->GetCursorPos(cursor);
    qxp::Rect frame;
    m_window->GetWindowRect(frame);
    // The cursor is relative to the window, so the frame's corner is added: (20, 30) in a window
    // at (100, 200) is (120, 230) on screen.
    const qxp::Point screen{cursor.x + frame.left, cursor.y + frame.top};
    // Comparing the window under that point also ends the hover when another window covers the
    // control, even though the cursor is still within its shape.
    if (m_window->GetHwnd() && qxp::Gui().WindowFromPoint(screen) == m_window->GetHwnd() &&
        HitTest(cursor.x, cursor.y)) {
      return true;
    }
  }
  StopHoverPolling();
  return false;
}

void CQXF_Control::StartRepeat() {
  if (IsRepeating()) return;
  m_repeatDelayOn = StartTimer(qxctl::kRepeatDelayTimer, qxctl::kRepeatDelayMs);
}

void CQXF_Control::StopRepeat() {
  // Each flag is checked because the press may end during the delay or once repeating has begun.
  if (m_repeatDelayOn) StopTimer(qxctl::kRepeatDelayTimer);
  if (m_repeatOn) StopTimer(qxctl::kRepeatTimer);
  m_repeatDelayOn = false;
  m_repeatOn = false;
}

bool CQXF_Control::IsRepeatTick(uint32_t timer) {
  // The delay tick ends its own timer and starts the repeat timer, but returns false; only ticks
  // of the repeat timer count as clicks.
  if (timer == qxctl::kRepeatDelayTimer) {
    StopTimer(qxctl::kRepeatDelayTimer);
    m_repeatDelayOn = false;
    if (!m_repeatOn) m_repeatOn = StartTimer(qxctl::kRepeatTimer, qxctl::kRepeatPeriodMs);
    return false;
  }
  return timer == qxctl::kRepeatTimer;
}

bool CQXF_Control::ReadSkin() { return true; }

void CQXF_Control::ShowAgain() {}

bool CQXF_Control::ChangeDpi(uint32_t dpi) {
  if (dpi == m_dpi) return true;
  m_dpi = dpi;
  // Before creation there is no skin to reread, so storing the number is enough.
  if (!m_created) return true;
  // ReadSkin creates the layer again, and this flag keeps AddToWindow from registering the same
  // layer twice.
  m_rereading = true;
  const bool read = ReadSkin();
  m_rereading = false;
  // After a failed reread nothing is drawn, and the caller gets false.
  if (read) ShowAgain();
  return read;
}

bool CQXF_Control::AddToWindow(CQXF_Layer& layer) {
  if (m_rereading) return true;
  if (m_window->AddLayer(&layer) >= 0) return true;
  CopyError(*m_window);
  return false;
}

bool CQXF_Control::CreateLayerAt(CQXF_Layer& layer, const QXRect& r) {
  // The casts narrow to 16 bits, so the rectangle must fit and have x1 and y1 no smaller than x0
  // and y0.
  if (!layer.Create(int16_t(r.x0), int16_t(r.y0), uint16_t(r.x1 - r.x0), uint16_t(r.y1 - r.y0))) {
    CopyError(layer);
    return false;
  }
  // Transparent until the kind draws: a kind that has nothing to draw yet
  // (a field without a font) shows nothing, not what the memory held.
  std::memset(layer.GetPlane(0), 0, size_t{4} * layer.GetPlaneSize());
  // Comes after the clearing, so the window receives a layer with defined pixels.
  return AddToWindow(layer);
}

int32_t CQXF_Control::Scaled(int32_t value) const { return qxgfx::ScaleCoord(value, m_dpi); }

QXRect CQXF_Control::Scaled(const QXRect& r) const {
  // Scales edges rather than sizes, so rectangles that share an edge still share it afterwards.
  return QXRect{Scaled(r.x0), Scaled(r.y0), Scaled(r.x1), Scaled(r.y1)};
}

const uint8_t* CQXF_Control::LoadSkinImage(const CQXF_String& path, CQXF_Mem& buffer,
                                           QXRect& rect, uint32_t planes) {
  return LoadSkinImageAt(path, buffer, rect, planes, m_dpi);
}

const uint8_t* CQXF_Control::LoadSkinImageAt(const CQXF_String& path, CQXF_Mem& buffer,
                                             QXRect& rect, uint32_t planes, uint32_t dpi) {
  // Failure is reported only as null: the details stay in the local error object, and the caller
  // sets its own error where the image is required.
  if (!m_storage) return nullptr;
  CQXF_ErrorManager failure;
  // A one-plane value is a mask or a map: both keep their meaning by taking
  // the pixel under each centre, which the loader does for either form.
  const qxschema::LookForm form =
      planes == qxskin::kImagePlanes ? qxschema::LookForm::kImage : qxschema::LookForm::kMask;
  if (!qxgfx::UnpackLookAt(*m_storage, path, form, dpi, buffer, failure)) return nullptr;
  qxskin::ImageRect found;
  if (!qxskin::ReadImageRect(buffer.GetData(), buffer.GetSize(), planes, found)) return nullptr;
  // Reached only after the header was accepted, so a failed load leaves the caller's rectangle as
  // it was.
  rect = QXRect{found.left, found.top, found.right, found.bottom};
  // Points into buffer behind the header, so the pixels last only as long as the buffer keeps its
  // contents.
  return buffer.GetData() + qxskin::kImageHeaderSize;
}

void CQXF_Control::CopyImageToLayer(CQXF_Layer& layer, int32_t dx, int32_t dy,
                                    const uint8_t* pixels, const QXRect& rect, int32_t firstRow,
                                    int32_t rowCount) {
  if (!pixels || layer.GetFormat() != CQXF_Image::kRGBA) return;
  const int32_t w = rect.x1 - rect.x0;
  const int32_t h = rect.y1 - rect.y0;
  const int32_t lw = layer.GetWidth();
  const int32_t lh = layer.GetHeight();
  if (w < 0 || h < 0) return;
  // Images and layers store four whole planes one after another, so plane p of the image starts at
  // p times this size.
  const uint32_t imagePlane = uint32_t(w) * uint32_t(h);
  const uint32_t layerPlane = layer.GetPlaneSize();
  const bool whole = firstRow == 0 && rowCount == 0;
  // A whole copy first clears the layer, and this happens before the offset check, so a negative
  // offset leaves it transparent. A partial copy keeps the rest of the layer.
  if (whole) {
    std::memset(layer.GetPlane(0), 0, 4 * layerPlane);
    rowCount = h;
    // With equal size and no offset the planes line up exactly, and one block copy does the work.
    if (w == lw && h == lh && dx == 0 && dy == 0) {
      std::memcpy(layer.GetPlane(0), pixels, 4 * imagePlane);
      return;
    }
  }
  // Placing the image left of or above the layer would write outside it.
  if (dx < 0 || dy < 0 || firstRow < 0) return;
  int32_t rows = rowCount;
  // Clips to the layer and then to the image: 10 rows placed at dy 15 in a layer 20 high become 5.
  if (lh - dy < rows) rows = lh - dy;
  if (h - firstRow < rows) rows = h - firstRow;
  int32_t columns = w;
  if (lw - dx < columns) columns = lw - dx;
  if (rows <= 0 || columns <= 0) return;
  for (uint32_t p = 0; p < 4; ++p) {
    const uint8_t* source = pixels + p * imagePlane;
    uint8_t* target = layer.GetPlane(p);
    for (int32_t r = 0; r < rows; ++r) {
      // Source and target have different row widths, so each row gets its own offset in both.
      std::memcpy(target + uint32_t(dy + r) * lw + dx, source + uint32_t(firstRow + r) * w,
                  columns);
    }
  }
}

void CQXF_Control::SetParent(CQXF_Control* parent, bool notifyParent) {
  // Only the pointer is kept. With notifyParent false, focus requests still go to the top ancestor
  // while notifications go to the window.
  m_parent = parent;
  m_notifyParent = notifyParent;
}
