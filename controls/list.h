#pragma once
#include <cstdint>

#include "controls/control.h"
#include "controls/skin_picture.h"
#include "foundation/byte_array.h"
#include "foundation/string.h"
#include "foundation/string_array.h"
#include "graphics/layer.h"
#include "graphics/text_layer.h"

class CQXF_CtrlScrollBar;
class CQXF_Font;

// A vertical list of text items in a fixed rectangle. Like a static text it
// draws its letters through skin pictures: a foreground picture gives the
// colours of the letters, another those of selected items, and background
// pictures the look of the list and of the selection band. The mouse and
// the keys select items; every change of the selection reports
// kNotifySelectionChanged with no data. A linked scroll bar follows the
// first visible item, and moving it scrolls the list.
class CQXF_CtrlList : public CQXF_Control {
public:
  static constexpr uint8_t kLookNormal = 1;
  static constexpr uint8_t kLookHighlighted = 2;
  static constexpr uint8_t kLookWorking = 4;  // focused
  static constexpr uint8_t kLookDisabled = 8;
  static constexpr uint8_t kNoLook = 255;

  CQXF_CtrlList();
  ~CQXF_CtrlList() override;

  bool SetEnabled(bool enabled) override;
  bool SetFocused(bool focused) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  // The background pictures' bounds.
  QXRect GetRect() override { return m_backgroundBounds; }
  void Refresh() override;
  bool OnTimer(uint32_t timer) override;
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override { return true; }
  // Scrolls through the linked scroll bar; not handled without one.
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override;
  bool OnKeyDown(uint8_t key, uint8_t modifiers) override;
  // Inside the list's rectangle.
  bool HitTestShape(int32_t x, int32_t y) override;
  // The linked scroll bar's position becomes the first visible item.
  bool OnChildNotify(uint32_t code, int32_t childId, const char* childName, uint8_t childKind,
                     void* data) override;

  // --- The application's operations; each draws the list again -----------
  // Appends an item, not selected; its index, or -1 when memory runs out.
  int32_t AddItem(const char* text);
  void RemoveAllItems();
  // How many items fit in the rectangle (at least 1).
  void SetVisibleRows(int32_t rows);
  // Shift and Ctrl with the mouse extend the selection; Shift with the keys
  // extends it in any case.
  void SetMultiSelect(bool multiSelect) { m_multiSelect = multiSelect; }
  void SetShowSelectionUnfocused(bool show);
  // Not owned. Without a font no letters are drawn.
  void SetFont(CQXF_Font* font);
  // Links a scroll bar of the same window (or none): its range becomes the
  // items and a page the visible rows, and its moves reach OnChildNotify.
  void LinkScrollBar(CQXF_CtrlScrollBar* bar);
  // Selects from .. to (either way round, indexes outside the items passed
  // over), after clearing the others when clear is set; toggle inverts each
  // instead. Scrolls the last one visited into view and reports the change.
  void SelectRange(int32_t from, int32_t to, bool clear, bool toggle);

  uint32_t GetItemCount() const { return m_items.GetCount(); }
  bool IsSelected(uint32_t index) const;
  CQXF_String GetItem(uint32_t index) const { return m_items.GetString(index); }
  // The item last selected or toggled, -1 for none.
  int32_t GetCurrent() const { return m_current; }
  int32_t GetTop() const { return m_top; }
  int32_t GetVisibleRows() const { return m_visibleRows; }
  const QXRect& GetListRect() const { return m_listRect; }
  uint8_t GetShownLook() const { return m_shownState; }
  const CQXF_Layer& GetBackgroundLayer() const { return m_backgroundLayer; }
  const CQXF_TextLayer& GetTextLayer() const { return m_textLayer; }

private:
  enum Picture : uint8_t { kNormal = 0, kHighlighted, kWorking, kDisabled, kSelected, kCount };
  // Draw codes that repaint in the look now shown: with and without
  // updating the linked scroll bar.
  static constexpr uint8_t kRedrawSync = 254;
  static constexpr uint8_t kRedrawOnly = 253;

  bool ReadSkin() override;
  void ShowAgain() override;
  void Draw(uint8_t code);
  // The look's picture of a set, falling back to the normal one; null for none.
  static const qxctl::SkinPicture* LookPicture(const qxctl::SkinPicture* set, uint8_t look);
  void CopyPicture(CQXF_Layer& layer, const qxctl::SkinPicture* picture, int32_t dx, int32_t dy);
  void DrawSelection();
  void SyncScrollBar();

  qxctl::SkinPicture m_background[kCount];
  qxctl::SkinPicture m_foreground[kCount];
  QXRect m_listRect{};
  CQXF_TextLayer m_textLayer;
  CQXF_Layer m_backgroundLayer;
  QXRect m_backgroundBounds = qxctl::kNoRect;
  uint8_t m_shownState = kNoLook;
  CQXF_String m_itemText;
  int16_t m_insetLeft = 0;
  int16_t m_insetTop = 0;
  uint16_t m_itemHeight = 1;
  int32_t m_current = -1;
  // Each item's tag is the index of its flag: 1 selected.
  CQXF_StringArray m_items;
  CQXF_ByteArray m_flags;
  int32_t m_top = 0;
  bool m_multiSelect = false;
  bool m_showSelectionUnfocused = true;
  int32_t m_visibleRows = 1;
  uint8_t m_shiftMask = 2;
  uint8_t m_ctrlMask = 4;
  int32_t m_scrollBarId = -1;
  CQXF_CtrlScrollBar* m_scrollBar = nullptr;
  int32_t m_syncedTop = -1;
};
