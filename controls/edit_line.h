#pragma once
#include <cstdint>

#include "controls/control.h"
#include "foundation/sdword_array.h"
#include "foundation/string.h"
#include "graphics/layer.h"

class CQXF_Font;

// A single-line text field drawn without skin pictures: the skin gives its
// rectangle, and it paints a flat background, the text in a bitmap font and
// an inverting caret, in fixed colours per look. Caret moves by character
// and word, selection by mouse and Shift, a word on double click, all on
// triple click, the clipboard through the application, a one-level undo,
// and a numeric mode in which the arrows, the page keys and the wheel step
// a number. Every change of the text by the user reports kNotifyTextChanged
// with a pointer to the text (CQXF_String).
class CQXF_CtrlEditLine : public CQXF_Control {
public:
  static constexpr uint8_t kLookNormal = 1;
  static constexpr uint8_t kLookHighlighted = 2;
  static constexpr uint8_t kLookFocused = 4;
  static constexpr uint8_t kLookDisabled = 8;
  static constexpr uint8_t kNoLook = 255;

  CQXF_CtrlEditLine();
  ~CQXF_CtrlEditLine() override;

  bool SetEnabled(bool enabled) override;
  // Taking the focus selects the whole text and keeps it for Escape.
  bool SetFocused(bool focused) override;
  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override;
  QXRect GetRect() override;
  void Refresh() override;
  bool OnTimer(uint32_t timer) override;
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override;
  bool OnKeyDown(uint8_t key, uint8_t modifiers) override;
  bool OnKeyUp(uint8_t key, uint8_t modifiers) override { return true; }
  bool OnChar(uint8_t character, uint8_t modifiers) override;
  bool OnDoubleClick(int32_t x, int32_t y, uint8_t keys) override;
  bool OnTripleClick(int32_t x, int32_t y, uint8_t keys) override;
  // The field's rectangle.
  bool HitTestShape(int32_t x, int32_t y) override;

  // --- The application's settings; each draws the field again -------------
  // Not owned. Without a font nothing is drawn and no character accepted.
  void SetFont(CQXF_Font* font);
  // Replaces the text without a notification; no selection, the caret at 0.
  void SetText(const char* text);
  // Numeric mode: only digits (and '.' and '-' as allowed) are typed or
  // pasted, and Up, Down, the page keys and the wheel add step per notch
  // (ten with Shift). A step of 0 leaves the arrows moving the caret.
  void SetNumeric(bool numeric, double step);
  void SetAllowDecimal(bool allow) { m_allowDecimal = allow; }
  void SetAllowNegative(bool allow) { m_allowNegative = allow; }
  void SetEditable(bool editable) { m_editable = editable; }
  void SetTabEndsEdit(bool ends) { m_tabEndsEdit = ends; }
  // The text area inside the rectangle, in pixels at 100 % display scale.
  // A negative margin would reach out of the field's layer: false with
  // code 1, and the margins stay as they were. Margins wider than the field
  // leave a text area without room.
  bool SetMargins(int16_t left, int16_t top, int16_t right, int16_t bottom);

  const CQXF_String& GetText() const { return m_text; }
  // [start, end); start -1 when nothing is selected.
  int32_t GetSelStart() const { return m_selStart; }
  int32_t GetSelEnd() const { return m_selEnd; }
  bool HasSelection() const { return m_selStart != -1 && m_selStart != m_selEnd; }
  int32_t GetCaret() const { return m_caret; }
  // The first visible character and how many are laid out.
  int32_t GetScroll() const { return m_scroll; }
  int32_t GetVisibleCount() const { return m_visibleCount; }
  // Where visible character i (0 .. visible count) starts, in window x.
  int32_t GetGlyphStart(uint32_t i) const { return m_glyphStart.GetAt(i); }
  bool IsCaretVisible() const { return m_caretVisible; }
  uint8_t GetShownLook() const { return m_shownState; }
  const CQXF_Layer& GetLayer() const { return m_layer; }

private:
  bool ReadSkin() override;
  void ShowAgain() override;
  void Layout();
  void Render();
  void Blend(uint32_t colour, uint32_t x, uint32_t y, uint8_t coverage);
  void ToggleCaret();
  void Draw(uint8_t state);
  void ForgetPress() override;
  // Shows the text drawn anew.
  void Update();
  int32_t CharIndexAt(int32_t x) const;
  void AfterEdit();
  void KeepUndo();
  void ClearSelection() { m_selStart = m_selEnd = -1; }
  void Select(int32_t start, int32_t end);
  bool IsWordChar(int32_t index) const;
  int32_t WordLeft(int32_t from) const;
  int32_t WordRight(int32_t from) const;
  void ApplyShift(int32_t before, bool shift);
  void Step(int32_t notches);
  void SetTextInternal(const CQXF_String& text);
  bool Accepts(uint8_t character) const;
  void DeleteSelection();
  void Copy();
  void Cut();
  void Paste();
  void Undo();
  void SelectAll();
  void SelectWordAt(int32_t p);
  bool NumericActive() const { return m_numeric && m_step != 0; }

  QXRect m_rect{};
  CQXF_Layer m_layer;
  uint8_t m_shownState = kNoLook;
  CQXF_String m_text;
  bool m_editable = true;
  bool m_numeric = false;
  bool m_allowNegative = true;
  bool m_allowDecimal = false;
  double m_step = 0;
  bool m_tabEndsEdit = false;
  int32_t m_selStart = -1;
  int32_t m_selEnd = -1;
  int32_t m_anchor = 0;
  bool m_clickReady = true;
  bool m_selecting = false;
  int32_t m_caret = 0;
  uint16_t m_caretPeriod = 0;
  bool m_caretVisible = false;
  uint8_t m_caretWidth = 1;
  int32_t m_scroll = 0;
  int32_t m_visibleCount = 0;
  int16_t m_marginLeft = 1;
  int16_t m_marginTop = 1;
  int16_t m_marginRight = 1;
  int16_t m_marginBottom = 1;
  int16_t m_baselineOffset = 0;
  QXRect m_textRect{};
  CQXF_Font* m_font = nullptr;
  CQXF_SDWordArray m_glyphStart;
  CQXF_String m_undoText;
  bool m_undoKept = false;
  CQXF_String m_focusText;
  uint8_t m_shiftMask = 2;
  uint8_t m_ctrlMask = 4;
  uint8_t m_ctrlCharMask = 4;
};
