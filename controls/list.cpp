/*
 * Keeps a list of text items with selection flags and paints it on two layers, one for the
 * background and the selection band, one for the letters. Clicks and keys are turned into item
 * indexes and go to SelectRange, which updates the flags, the current item and the first visible
 * row, repaints and notifies. Painting goes through Draw, which takes either a look to change to
 * or a code to repaint the look already shown. A linked scroll bar and the list share the first
 * visible row: Draw passes it to the bar, and the bar's moves come back through OnChildNotify.
 * Until Create has succeeded Draw does nothing, so earlier settings and items are only stored.
 */
#include "controls/list.h"

#include <cstring>

#include "controls/scroll_bar.h"
#include "foundation/error_manager.h"
#include "graphics/font.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "window/window.h"

namespace {

// Fill's plane mask for the alpha plane alone, and for all four.
constexpr uint8_t kAlphaPlane = 8;
constexpr uint8_t kAllPlanes = 0xF;
// The text's insets in the rectangle and the rows' height at 100 %.
constexpr int16_t kInset = 5;
constexpr uint16_t kItemHeight = 20;

}  // namespace

CQXF_CtrlList::CQXF_CtrlList() : CQXF_Control(qxctl::kList) {}

CQXF_CtrlList::~CQXF_CtrlList() {
  // The bar is not owned, but it has this list as its parent, so the link is undone before the
  // list goes away. The bar must still exist at this point.
  if (m_scrollBar) m_scrollBar->SetParent(nullptr, false);
}

bool CQXF_CtrlList::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                           CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage) || !ReadSkin()) return false;
  // Set before the first Draw, which returns at once without it. The shown look is still kNoLook
  // then, so asking for the normal look is not skipped as unchanged.
  m_created = true;
  Draw(kLookNormal);
  return true;
}

void CQXF_CtrlList::ShowAgain() { Draw(kRedrawOnly); }

bool CQXF_CtrlList::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kList);
  qxctl::SkinPicture* sets[] = {m_background, m_foreground};
  const char* const* looks[] = {qxschema::kListBackgroundLooks, qxschema::kListForegroundLooks};
  for (uint32_t s = 0; s < 2; ++s) {
    for (uint32_t k = 0; k < kCount; ++k) {
      qxctl::SkinPicture& picture = sets[s][k];
      picture.pixels =
          LoadSkinImage(qxctl::ValuePath(folder, looks[s][k]), picture.buffer, picture.rect);
    }
  }
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
  // Only the two pictures for selected items are required, because DrawSelection uses them without
  // a check; the other looks can fall back or stay empty. Rejecting an empty or reversed rectangle
  // keeps the unsigned layer sizes below from wrapping.
  if (!m_background[kSelected].pixels || !m_foreground[kSelected].pixels ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectLeft), left) ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectTop), top) ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectRight), right) ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectBottom), bottom) || right <= left ||
      bottom <= top) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  m_listRect = Scaled(QXRect{left, top, right, bottom});
  // The text's insets and rows scale with the font drawn for the scale.
  m_insetLeft = int16_t(Scaled(kInset));
  m_insetTop = int16_t(Scaled(kInset));
  m_itemHeight = uint16_t(Scaled(kItemHeight));
  m_backgroundBounds = qxctl::kNoRect;
  // Stops before kSelected: the band is painted inside the background layer and does not widen it.
  for (uint32_t k = 0; k < kSelected; ++k)
    if (m_background[k].pixels) qxctl::UniteRect(m_backgroundBounds, m_background[k].rect);
  qxctl::FinishUnion(m_backgroundBounds);
  // Without a background picture the selection band still needs a layer.
  if (qxctl::IsNoRect(m_backgroundBounds)) m_backgroundBounds = m_listRect;
  if (!m_textLayer.CreateFixed(int16_t(m_listRect.x0), int16_t(m_listRect.y0),
                               uint16_t(m_listRect.x1 - m_listRect.x0),
                               uint16_t(m_listRect.y1 - m_listRect.y0))) {
    CopyError(m_textLayer);
    return false;
  }
  return CreateLayerAt(m_backgroundLayer, m_backgroundBounds) && AddToWindow(m_textLayer);
}

// --- Drawing -----------------------------------------------------------------

const qxctl::SkinPicture* CQXF_CtrlList::LookPicture(const qxctl::SkinPicture* set, uint8_t look) {
  const qxctl::SkinPicture* picture = &set[kNormal];
  if (look == kLookHighlighted && set[kHighlighted].pixels) picture = &set[kHighlighted];
  if (look == kLookWorking && set[kWorking].pixels) picture = &set[kWorking];
  if (look == kLookDisabled && set[kDisabled].pixels) picture = &set[kDisabled];
  return picture->pixels ? picture : nullptr;
}

void CQXF_CtrlList::CopyPicture(CQXF_Layer& layer, const qxctl::SkinPicture* picture, int32_t dx,
                                int32_t dy) {
  if (!picture) {
    // Clears the layer, so that rows and bands from the previous drawing don't stay behind when
    // the look has no picture.
    layer.Fill(0, kAllPlanes, kNoCoord, kNoCoord, kNoCoord, kNoCoord);
    return;
  }
  CopyImageToLayer(layer, dx, dy, picture->pixels, picture->rect, 0, 0);
}

void CQXF_CtrlList::DrawSelection() {
  // Draw has already repainted both layers, so returning here leaves selected items looking like
  // the others.
  if (!m_focused && !m_showSelectionUnfocused) return;
  const qxctl::SkinPicture& foreground = m_foreground[kSelected];
  const qxctl::SkinPicture& band = m_background[kSelected];
  const int32_t count = int32_t(GetItemCount());
  for (int32_t i = m_top; i < count && i < m_top + m_visibleRows; ++i) {
    if (!IsSelected(uint32_t(i))) continue;
    const int32_t y = (i - m_top) * m_itemHeight + m_insetTop;
    // The same y is used as the place in the layer and as the start in the picture. The pictures
    // for selected items are therefore laid out like the whole list, and each row shows its own
    // strip of them.
    CopyImageToLayer(m_textLayer, 0, y, foreground.pixels, foreground.rect, y, m_itemHeight);
    int32_t rows = m_itemHeight;
    // Cuts the band at the bottom of the list. In a list 100 pixels high with an inset of 5 and
    // rows of 20, the row at y = 85 would end at 105, so 15 rows of pixels are copied.
    if (m_listRect.y0 + y + rows > m_listRect.y1) rows = m_listRect.y1 - m_listRect.y0 - y;
    // A count of 0 would mean the whole picture.
    if (rows > 0)
      CopyImageToLayer(m_backgroundLayer, band.rect.x0 - m_backgroundBounds.x0,
                       m_listRect.y0 - m_backgroundBounds.y0 + y, band.pixels, band.rect, y, rows);
    if (!m_multiSelect) break;
  }
}

void CQXF_CtrlList::Draw(uint8_t code) {
  if (!m_created) return;
  const bool redraw = code == kRedrawSync || code == kRedrawOnly;
  const uint8_t look = redraw ? m_shownState : code;
  const bool disabled = look == kLookDisabled;
  // A look without its own disabled picture is shown by dimming the normal one. The opacity is set
  // on each call, so leaving the disabled look brings it back to 255.
  m_backgroundLayer.SetOpacity(disabled && !m_background[kDisabled].pixels ? m_disabledAlpha : 255);
  m_textLayer.SetOpacity(disabled && !m_foreground[kDisabled].pixels ? m_disabledAlpha : 255);
  // Asking for the look already shown costs nothing, which matters for mouse moves. Changes to
  // items, selection or scrolling must therefore use a redraw code, or they would not appear.
  if (!redraw && look == m_shownState) return;
  const qxctl::SkinPicture* background = LookPicture(m_background, look);
  CopyPicture(m_backgroundLayer, background,
              background ? background->rect.x0 - m_backgroundBounds.x0 : 0,
              background ? background->rect.y0 - m_backgroundBounds.y0 : 0);
  if (!redraw) m_shownState = look;
  // The order matters: the plain foreground goes down first, DrawSelection replaces the strips of
  // selected rows, and only then does SetText apply the letters.
  CopyPicture(m_textLayer, LookPicture(m_foreground, look), 0, 0);
  DrawSelection();
  m_itemText.SetLength(0);
  const int32_t count = int32_t(GetItemCount());
  // Takes one item more than the visible rows, so that a row partly showing at the bottom has its
  // text too.
  for (int32_t i = m_top; i < count && i <= m_top + m_visibleRows; ++i) {
    m_itemText.Append(*m_items.GetAt(uint32_t(i)));
    m_itemText.Append("\n");
  }
  m_textLayer.SetText(m_itemText, 0, m_itemHeight, m_insetLeft, m_insetTop);
  // Without a font the layer would show the whole foreground as a block.
  if (!m_textLayer.GetFont())
    m_textLayer.Fill(0, kAlphaPlane, kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  Refresh();
  if (m_top != m_syncedTop) {
    // Stored before the bar is told, so a notification that returns from SetPosition with the same
    // position finds nothing left to pass on. It is also stored for kRedrawOnly, where the bar is
    // deliberately not told.
    m_syncedTop = m_top;
    if (code != kRedrawOnly && m_scrollBar) m_scrollBar->SetPosition(uint32_t(m_top));
  }
}

void CQXF_CtrlList::Refresh() {
  if (!m_created) return;
  // The background pictures can be larger or smaller than the text area, so the union of both
  // layers is composed and redrawn.
  QXRect area = m_backgroundLayer.GetBounds();
  qxctl::UniteRect(area, m_textLayer.GetBounds());
  m_window->Compose(area.x0, area.y0, area.x1, area.y1);
  m_window->Redraw(area.x0, area.y0, area.x1, area.y1);
}

// --- Items and selection -----------------------------------------------------

int32_t CQXF_CtrlList::AddItem(const char* text) {
  // The flag comes first because its index becomes the item's tag. If the item cannot be added,
  // the flag is taken out again and the two arrays stay in step.
  const int32_t flag = m_flags.Add(0);
  if (flag < 0) return -1;
  const int32_t index = m_items.Add(text ? text : "", uint32_t(flag));
  if (index < 0) {
    m_flags.RemoveAt(uint32_t(flag));
    return -1;
  }
  if (m_scrollBar) m_scrollBar->SetRange(GetItemCount(), uint32_t(m_visibleRows));
  Draw(kRedrawSync);
  return index;
}

void CQXF_CtrlList::RemoveAllItems() {
  m_items.Clear();
  m_flags.Clear();
  m_current = -1;
  m_top = 0;
  if (m_scrollBar) m_scrollBar->SetRange(0, uint32_t(m_visibleRows));
  Draw(kRedrawSync);
}

bool CQXF_CtrlList::IsSelected(uint32_t index) const {
  if (index >= GetItemCount()) return false;
  return m_flags.GetAt(m_items.GetAt(index)->GetTag()) == 1;
}

void CQXF_CtrlList::SelectRange(int32_t from, int32_t to, bool clear, bool toggle) {
  if (clear)
    for (uint32_t i = 0; i < m_flags.GetCount(); ++i) m_flags.SetAt(i, 0);
  const int32_t count = int32_t(GetItemCount());
  const int32_t direction = to < from ? -1 : 1;
  bool visited = false;
  // Runs in either direction and includes both ends, leaving after the pass for to. Indexes
  // outside the items are skipped: from -1 to 3 selects items 0 to 3, and m_current ends at 3. If
  // no item is met, m_current and the scroll position stay, but a requested clear has still
  // happened and is reported.
  for (int32_t i = from;; i += direction) {
    if (i >= 0 && i < count) {
      const uint32_t flag = m_items.GetAt(uint32_t(i))->GetTag();
      m_flags.SetAt(flag, toggle ? uint8_t(m_flags.GetAt(flag) ^ 1) : 1);
      m_current = i;
      visited = true;
    }
    if (i == to) break;
  }
  if (visited) {
    // Keeps the current item above the last visible row. With 5 rows and top 0, item 4 gives top 1
    // and so lands in the fourth row. With a single row this puts the top one past the item, which
    // the next test corrects, so the order of the two must stay.
    if (m_current >= m_top + m_visibleRows - 1) m_top = m_current - m_visibleRows + 2;
    if (m_current < m_top) m_top = m_current;
  }
  Draw(kRedrawSync);
  Notify(qxctl::kNotifySelectionChanged, nullptr);
}

void CQXF_CtrlList::SetVisibleRows(int32_t rows) {
  m_visibleRows = rows > 1 ? rows : 1;
  if (m_scrollBar) m_scrollBar->SetRange(GetItemCount(), uint32_t(m_visibleRows));
  Draw(kRedrawSync);
}

void CQXF_CtrlList::SetShowSelectionUnfocused(bool show) {
  m_showSelectionUnfocused = show;
  Draw(kRedrawSync);
}

void CQXF_CtrlList::SetFont(CQXF_Font* font) {
  m_textLayer.SetFont(font);
  Draw(kRedrawSync);
}

void CQXF_CtrlList::LinkScrollBar(CQXF_CtrlScrollBar* bar) {
  if (m_scrollBar) m_scrollBar->SetParent(nullptr, false);
  m_scrollBar = bar;
  m_scrollBarId = bar ? bar->GetId() : -1;
  if (!bar) return;
  bar->SetParent(this, true);
  bar->SetRange(GetItemCount(), uint32_t(m_visibleRows));
  // No valid top equals -1, so the Draw below passes the current top to the new bar even if the
  // previous bar already had it. The range is set before that position.
  m_syncedTop = -1;
  Draw(kRedrawSync);
}

// --- Events --------------------------------------------------------------------

bool CQXF_CtrlList::HitTestShape(int32_t x, int32_t y) {
  return m_created && x >= m_listRect.x0 && x < m_listRect.x1 && y >= m_listRect.y0 &&
         y < m_listRect.y1;
}

bool CQXF_CtrlList::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  const int32_t u = x - m_insetLeft - m_listRect.x0;
  const int32_t v = y - m_insetTop - m_listRect.y0;
  if (u <= 0 || u >= m_listRect.x1 - m_listRect.x0 - m_insetLeft || v <= 0 ||
      v >= m_listRect.y1 - m_listRect.y0 - m_insetTop)
    return true;
  // With rows of 20 and top 3, a click at v = 45 gives 45 / 20 + 3 = 5. The index can lie past the
  // last item; SelectRange then only clears, if asked to.
  const int32_t index = v / m_itemHeight + m_top;
  const bool shift = (keys & m_shiftMask) != 0;
  const bool ctrl = (keys & m_ctrlMask) != 0;
  // Both keys together must be tested first, since either of the later tests would match as well.
  // Shift extends from m_current, which then moves to the clicked item and becomes the start of
  // the next extension.
  if (m_multiSelect && ctrl && shift)
    SelectRange(m_current, index, false, false);
  else if (m_multiSelect && ctrl)
    SelectRange(index, index, false, true);
  else if (m_multiSelect && shift)
    SelectRange(m_current, index, true, false);
  else
    SelectRange(index, index, true, false);
  return true;
}

bool CQXF_CtrlList::OnKeyDown(uint8_t key, uint8_t modifiers) {
  const int32_t last = int32_t(GetItemCount()) - 1;
  const int32_t current = m_current < 0 ? 0 : m_current;
  int32_t target = 0;
  switch (key) {
    case qxctl::kKeyUp:
      target = current > 0 ? current - 1 : current;
      break;
    case qxctl::kKeyDown:
      // With nothing current yet, Down goes to the first item rather than stepping past it to the
      // second.
      target = m_current < 0 ? 0 : (current < last ? current + 1 : current);
      break;
    case qxctl::kKeyHome:
      target = 0;
      break;
    case qxctl::kKeyEnd:
      target = last;
      break;
    case qxctl::kKeyPageUp:
      // A page moves two items less than the visible rows, so some stay in view: with 5 rows, from
      // item 10 to item 7.
      target = current - m_visibleRows + 2;
      if (target < 0) target = 0;
      break;
    case qxctl::kKeyPageDown:
      target = current + m_visibleRows - 2;
      if (target > last) target = last;
      break;
    default:
      return false;
  }
  if (modifiers & m_shiftMask)
    SelectRange(current, target, false, false);
  else
    SelectRange(target, target, true, false);
  return true;
}

bool CQXF_CtrlList::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  // The list does not scroll itself here; the bar's new position reaches it through OnChildNotify.
  return m_scrollBar && m_scrollBar->OnMouseWheel(x, y, keys, delta);
}

bool CQXF_CtrlList::OnMouseMove(int32_t x, int32_t y, uint8_t keys) {
  // A focused list keeps its working look wherever the cursor is.
  if (m_focused) return true;
  if (HitTest(x, y)) {
    Draw(kLookHighlighted);
    StartHoverPolling();
  } else {
    StopHoverPolling();
    Draw(kLookNormal);
  }
  return true;
}

bool CQXF_CtrlList::OnTimer(uint32_t timer) {
  if (timer == qxctl::kHoverTimer && !PollHover()) Draw(kLookNormal);
  return true;
}

bool CQXF_CtrlList::SetFocused(bool focused) {
  if (focused == m_focused) return true;
  if (focused) {
    if (!CanTakeFocus()) return false;
    if (m_window) m_window->SetFocusControl(m_id);
    m_focused = true;
    // The hover timer must stop, because OnTimer would otherwise put the normal look over the
    // working one. m_focused is set before Draw since DrawSelection reads it.
    StopHoverPolling();
    Draw(kLookWorking);
  } else {
    if (m_window) m_window->ReleaseFocusControl(m_id);
    m_focused = false;
    FollowCursor();
  }
  return true;
}

bool CQXF_CtrlList::SetEnabled(bool enabled) {
  CQXF_Control::SetEnabled(enabled);
  Draw(enabled ? kLookNormal : kLookDisabled);
  return true;
}

bool CQXF_CtrlList::OnChildNotify(uint32_t code, int32_t childId, const char* childName,
                                  uint8_t childKind, void* data) {
  if (childId != m_scrollBarId || !data) return false;
  if (code != qxctl::kNotifyValueSet && code != qxctl::kNotifyValueChanging) return false;
  m_top = *static_cast<const int32_t*>(data);
  // While the bar is still moving the list only repaints and leaves the bar alone; a position
  // finally set repaints with syncing allowed.
  Draw(code == qxctl::kNotifyValueSet ? kRedrawSync : kRedrawOnly);
  return true;
}
