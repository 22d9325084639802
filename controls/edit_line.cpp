#include "controls/edit_line.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/error_manager.h"
#include "graphics/font.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "window/window.h"
#include "window/window_app.h"

namespace {

constexpr uint32_t kCaretTimer = 2;
// The caret's width at 100 %.
constexpr uint8_t kCaretWidth = 1;

// Colours: byte 0 red .. byte 3 alpha.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | g << 8 | b << 16 | a << 24;
}
constexpr uint32_t kBackgroundNormal = Rgba(217, 217, 217, 128);
constexpr uint32_t kBackgroundHighlighted = Rgba(223, 200, 235, 255);
constexpr uint32_t kBackgroundFocused = Rgba(255, 255, 255, 255);
constexpr uint32_t kSelectionBand = Rgba(11, 32, 235, 130);
constexpr uint32_t kBackgroundDisabled = Rgba(175, 175, 175, 80);
constexpr uint32_t kTextNormal = Rgba(77, 77, 77, 255);
constexpr uint32_t kTextHighlighted = Rgba(30, 30, 30, 255);
constexpr uint32_t kTextFocused = Rgba(0, 0, 0, 255);
constexpr uint32_t kTextSelected = Rgba(255, 255, 255, 255);
constexpr uint32_t kTextDisabled = Rgba(0, 0, 0, 80);

constexpr uint8_t kAllPlanes = 0xF;

// Control characters that Ctrl with a letter types.
constexpr uint8_t kCtrlA = 1;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kCtrlV = 22;
constexpr uint8_t kCtrlX = 24;
constexpr uint8_t kCtrlZ = 26;

uint32_t BackgroundOf(uint8_t state) {
  switch (state) {
    case CQXF_CtrlEditLine::kLookHighlighted:
      return kBackgroundHighlighted;
    case CQXF_CtrlEditLine::kLookFocused:
      return kBackgroundFocused;
    case CQXF_CtrlEditLine::kLookDisabled:
      return kBackgroundDisabled;
    default:
      return kBackgroundNormal;
  }
}

uint32_t TextColourOf(uint8_t state) {
  switch (state) {
    case CQXF_CtrlEditLine::kLookHighlighted:
      return kTextHighlighted;
    case CQXF_CtrlEditLine::kLookFocused:
      return kTextFocused;
    case CQXF_CtrlEditLine::kLookDisabled:
      return kTextDisabled;
    default:
      return kTextNormal;
  }
}

bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

CQXF_CtrlEditLine::CQXF_CtrlEditLine() : CQXF_Control(qxctl::kEditLine) {}

CQXF_CtrlEditLine::~CQXF_CtrlEditLine() = default;

bool CQXF_CtrlEditLine::Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                               CQXF_Storage* storage) {
  if (!CQXF_Control::Create(window, id, name, storage)) return false;
  // Read here rather than at construction: the system services are certain
  // to be installed once the window creates its controls.
  m_caretPeriod = uint16_t(qxp::System().CaretBlinkTime());
  if (!ReadSkin()) return false;
  m_created = true;
  Draw(kLookNormal);
  return true;
}

void CQXF_CtrlEditLine::ShowAgain() { Update(); }

bool CQXF_CtrlEditLine::ReadSkin() {
  const CQXF_String folder = SkinFolder(qxschema::kEditLine);
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
  // A rectangle without area would give a layer without pixels.
  if (!m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectLeft), left) ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectTop), top) ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectRight), right) ||
      !m_storage->GetWord(qxctl::ValuePath(folder, qxschema::kRectBottom), bottom) || right <= left ||
      bottom <= top) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  m_rect = Scaled(QXRect{left, top, right, bottom});
  if (!CreateLayerAt(m_layer, m_rect)) return false;
  m_caretWidth = uint8_t(Scaled(kCaretWidth));
  SetMargins(m_marginLeft, m_marginTop, m_marginRight, m_marginBottom);
  return true;
}

QXRect CQXF_CtrlEditLine::GetRect() {
  return m_layer.GetPixels() ? m_layer.GetBounds() : qxctl::kNoRect;
}

bool CQXF_CtrlEditLine::HitTestShape(int32_t x, int32_t y) {
  return m_created && x >= m_rect.x0 && x < m_rect.x1 && y >= m_rect.y0 && y < m_rect.y1;
}

// --- Drawing -----------------------------------------------------------------

void CQXF_CtrlEditLine::Layout() {
  m_glyphStart.Clear();
  m_visibleCount = 0;
  int32_t x = m_textRect.x0;
  const int32_t length = int32_t(m_text.GetLength());
  for (int32_t i = m_scroll; m_font && x < m_textRect.x1 && i < length; ++i) {
    int16_t leftBearing = 0, rightBearing = 0, top = 0;
    uint32_t width = 0, height = 0;
    if (!m_font->GetGlyph(uint8_t(m_text.GetAt(uint32_t(i))), leftBearing, rightBearing, top, width,
                          height)) {
      leftBearing = rightBearing = 0;
      width = 0;
    }
    const int32_t start = x + leftBearing;
    const int32_t next = start + int32_t(width) + rightBearing;
    if (next > m_textRect.x1) break;
    m_glyphStart.Add(start);
    ++m_visibleCount;
    x = next;
  }
  m_glyphStart.Add(x);
}

void CQXF_CtrlEditLine::Blend(uint32_t colour, uint32_t x, uint32_t y, uint8_t coverage) {
  const uint32_t at = y * m_layer.GetWidth() + x;
  const uint32_t a = ((colour >> 24) * coverage) >> 8;
  for (uint32_t k = 0; k < 3; ++k) {
    uint8_t& v = m_layer.GetPlane(k)[at];
    v = uint8_t((v * (255 - a) + ((colour >> (8 * k)) & 0xFF) * a) >> 8);
  }
  uint8_t& alpha = m_layer.GetPlane(3)[at];
  alpha = uint8_t(255 - (((255 - alpha) * (255 - a)) >> 8));
}

void CQXF_CtrlEditLine::Render() {
  if (!m_created || !m_font || !m_layer.GetPixels()) return;
  const uint8_t state = m_shownState;
  if (state == kLookFocused) {
    if (m_caret < m_scroll) m_scroll = m_caret;
    Layout();
    while (m_caret > m_scroll + m_visibleCount) {
      ++m_scroll;
      Layout();
    }
  } else {
    m_scroll = 0;
    Layout();
  }
  const int32_t ox = m_rect.x0;
  const int32_t oy = m_rect.y0;
  m_layer.Fill(BackgroundOf(state), kAllPlanes, kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  const bool selection = state == kLookFocused && HasSelection();
  const auto visible = [this](int32_t index) {
    return index >= m_scroll && index <= m_scroll + m_visibleCount;
  };
  if (selection) {
    const int32_t x0 =
        visible(m_selStart) ? GetGlyphStart(uint32_t(m_selStart - m_scroll)) : m_textRect.x0;
    const int32_t x1 =
        visible(m_selEnd) ? GetGlyphStart(uint32_t(m_selEnd - m_scroll)) : m_textRect.x1;
    const int32_t left = x0 > m_textRect.x0 ? x0 : m_textRect.x0;
    const int32_t right = x1 < m_textRect.x1 ? x1 : m_textRect.x1;
    if (left < right)
      m_layer.Fill(kSelectionBand, kAllPlanes, left - ox, m_textRect.y0 - oy, right - ox,
                   m_textRect.y1 - oy);
  }
  int16_t ascent = 0, descent = 0;
  m_font->GetMetrics(ascent, descent);
  const int32_t baseline = m_textRect.y0 + ascent + m_baselineOffset;
  for (int32_t i = 0; i < m_visibleCount; ++i) {
    const int32_t index = m_scroll + i;
    int16_t leftBearing, rightBearing, top;
    uint32_t width, height;
    const uint8_t* coverage = m_font->GetGlyph(uint8_t(m_text.GetAt(uint32_t(index))), leftBearing,
                                               rightBearing, top, width, height);
    if (!coverage || width == 0 || height == 0) continue;
    const uint32_t colour =
        selection && index >= m_selStart && index < m_selEnd ? kTextSelected : TextColourOf(state);
    const int32_t gx = GetGlyphStart(uint32_t(i));
    const int32_t gy = baseline + top;
    for (uint32_t row = 0; row < height; ++row) {
      const int32_t y = gy + int32_t(row);
      if (y < m_textRect.y0 || y >= m_textRect.y1) continue;
      for (uint32_t column = 0; column < width; ++column) {
        const int32_t x = gx + int32_t(column);
        const uint8_t c = coverage[row * width + column];
        if (c == 0 || x < m_textRect.x0 || x >= m_textRect.x1) continue;
        Blend(colour, uint32_t(x - ox), uint32_t(y - oy), c);
      }
    }
  }
  m_caretVisible = false;
  ToggleCaret();
}

void CQXF_CtrlEditLine::ToggleCaret() {
  if (!m_focused || HasSelection() || !m_layer.GetPixels()) return;
  if (m_caret < m_scroll || m_caret > m_scroll + m_visibleCount) return;
  int32_t x0 = GetGlyphStart(uint32_t(m_caret - m_scroll)) - (m_caretWidth >> 1) - 1;
  if (x0 < m_textRect.x0) x0 = m_textRect.x0;
  const int32_t x1 = x0 + m_caretWidth;
  const int32_t width = m_layer.GetWidth();
  const int32_t height = m_layer.GetHeight();
  for (int32_t y = m_textRect.y0 - m_rect.y0; y < m_textRect.y1 - m_rect.y0; ++y) {
    if (y < 0 || y >= height) continue;
    for (int32_t x = x0 - m_rect.x0; x < x1 - m_rect.x0; ++x) {
      if (x < 0 || x >= width) continue;
      for (uint32_t k = 0; k < 3; ++k) {
        uint8_t& v = m_layer.GetPlane(k)[uint32_t(y) * uint32_t(width) + uint32_t(x)];
        v = uint8_t(255 - v);
      }
    }
  }
  m_caretVisible = !m_caretVisible;
}

void CQXF_CtrlEditLine::Refresh() {
  if (!m_created || !m_layer.GetPixels()) return;
  const QXRect b = m_layer.GetBounds();
  m_window->Compose(b.x0, b.y0, b.x1, b.y1);
  m_window->Redraw(b.x0, b.y0, b.x1, b.y1);
}

void CQXF_CtrlEditLine::Update() {
  Render();
  Refresh();
}

void CQXF_CtrlEditLine::Draw(uint8_t state) {
  if (!m_created || state == m_shownState) return;
  m_shownState = state;
  Update();
}

void CQXF_CtrlEditLine::SetFont(CQXF_Font* font) {
  m_font = font;
  Update();
}

void CQXF_CtrlEditLine::SetText(const char* text) {
  if (!text) return;
  m_text = text;
  ClearSelection();
  m_caret = 0;
  m_scroll = 0;
  Update();
}

void CQXF_CtrlEditLine::SetNumeric(bool numeric, double step) {
  m_numeric = numeric;
  m_step = step;
}

bool CQXF_CtrlEditLine::SetMargins(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (left < 0 || top < 0 || right < 0 || bottom < 0) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  m_marginLeft = left;
  m_marginTop = top;
  m_marginRight = right;
  m_marginBottom = bottom;
  m_textRect = QXRect{m_rect.x0 + Scaled(left), m_rect.y0 + Scaled(top), m_rect.x1 - Scaled(right),
                      m_rect.y1 - Scaled(bottom)};
  Update();
  return true;
}

// --- Editing -------------------------------------------------------------------

int32_t CQXF_CtrlEditLine::CharIndexAt(int32_t x) const {
  int32_t best = 0;
  int32_t bestDistance = 32000;
  for (int32_t p = 0; p <= m_visibleCount; ++p) {
    const int32_t d = std::abs(GetGlyphStart(uint32_t(p)) - x);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return m_scroll + best;
}

void CQXF_CtrlEditLine::AfterEdit() {
  const int32_t length = int32_t(m_text.GetLength());
  if (m_caret < 0) m_caret = 0;
  if (m_caret > length) m_caret = length;
  if (m_caret == m_scroll && m_scroll > 0) --m_scroll;
  if (m_scroll > length - 1) m_scroll = length > 0 ? length - 1 : 0;
  if (m_scroll < 0) m_scroll = 0;
  Update();
  Notify(qxctl::kNotifyTextChanged, &m_text);
}

void CQXF_CtrlEditLine::KeepUndo() {
  if (m_undoKept) return;
  m_undoText = m_text;
  m_undoKept = true;
}

void CQXF_CtrlEditLine::Select(int32_t start, int32_t end) {
  m_selStart = start < end ? start : end;
  m_selEnd = start < end ? end : start;
}

bool CQXF_CtrlEditLine::IsWordChar(int32_t index) const {
  return index >= 0 && index < int32_t(m_text.GetLength()) &&
         IsWordByte(char(m_text.GetAt(uint32_t(index))));
}

int32_t CQXF_CtrlEditLine::WordLeft(int32_t from) const {
  int32_t p = from - 1;
  while (p >= 0 && !IsWordChar(p)) --p;
  while (p >= 0 && IsWordChar(p)) --p;
  return p + 1;
}

int32_t CQXF_CtrlEditLine::WordRight(int32_t from) const {
  const int32_t length = int32_t(m_text.GetLength());
  int32_t p = from;
  while (p < length && !IsWordChar(p)) ++p;
  while (p < length && IsWordChar(p)) ++p;
  return p;
}

void CQXF_CtrlEditLine::ApplyShift(int32_t before, bool shift) {
  if (shift) {
    if (!HasSelection()) m_anchor = before;
    Select(m_anchor, m_caret);
  } else {
    ClearSelection();
  }
  Update();
}

void CQXF_CtrlEditLine::Step(int32_t notches) {
  if (!NumericActive()) return;
  CQXF_String formatted;
  if (m_allowDecimal) {
    double v = std::strtod(m_text.GetBuffer(), nullptr) + notches * m_step;
    if (!m_allowNegative && v < 0) v = 0;
    const double hundredths = std::trunc(std::fabs(m_step) * 100);
    formatted.Format(hundredths >= 100 ? "%.0f" : hundredths >= 10 ? "%.1f" : "%.2f", v);
  } else {
    // In 64 bits and kept to the 32-bit range, so no sum overflows.
    int64_t v = std::strtol(m_text.GetBuffer(), nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    const double step = std::trunc(m_step);
    const int64_t add = std::fabs(step) < 2147483648.0 ? int64_t(step) : 0;
    v += notches * add;
    if (!m_allowNegative && v < 0) v = 0;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    formatted.Format("%d", int32_t(v));
  }
  SetTextInternal(formatted);
}

void CQXF_CtrlEditLine::SetTextInternal(const CQXF_String& text) {
  KeepUndo();
  m_text = text;
  ClearSelection();
  m_caret = 0;
  AfterEdit();
}

bool CQXF_CtrlEditLine::Accepts(uint8_t character) const {
  if (!m_numeric) return true;
  return (character >= '0' && character <= '9') || (character == '.' && m_allowDecimal) ||
         (character == '-' && m_allowNegative);
}

void CQXF_CtrlEditLine::DeleteSelection() {
  if (!m_editable || !HasSelection()) return;
  KeepUndo();
  m_text.Delete(uint32_t(m_selStart), uint32_t(m_selEnd - m_selStart));
  m_caret = m_selStart;
  ClearSelection();
  AfterEdit();
}

void CQXF_CtrlEditLine::Copy() {
  if (!HasSelection()) return;
  if (qxwin::IWindowApp* app = qxwin::WindowApp())
    app->SetClipboardText(m_text.Mid(uint32_t(m_selStart), uint32_t(m_selEnd - m_selStart)));
}

void CQXF_CtrlEditLine::Cut() {
  if (!m_editable) {
    Copy();
    return;
  }
  if (!HasSelection()) return;
  Copy();
  DeleteSelection();
}

void CQXF_CtrlEditLine::Paste() {
  qxwin::IWindowApp* app = qxwin::WindowApp();
  if (!app || !app->IsClipboardTextAvailable()) return;
  if (!m_editable) {
    app->Beep();
    return;
  }
  CQXF_String pasted;
  if (!app->GetClipboardText(pasted)) return;
  if (m_numeric) {
    CQXF_String kept;
    for (uint32_t i = 0; i < pasted.GetLength(); ++i) {
      const char c = char(pasted.GetAt(i));
      if (Accepts(uint8_t(c))) kept.Insert(kept.GetLength(), c);
    }
    pasted = kept;
  }
  int32_t at = m_caret;
  if (HasSelection()) {
    KeepUndo();
    m_text.Delete(uint32_t(m_selStart), uint32_t(m_selEnd - m_selStart));
    at = m_selStart;
  }
  m_text.Insert(uint32_t(at), pasted);
  m_selStart = at;
  m_selEnd = at + int32_t(pasted.GetLength());
  m_caret = m_selEnd;
  AfterEdit();
}

void CQXF_CtrlEditLine::Undo() {
  if (!m_editable) return;
  CQXF_String before = m_text;
  m_text = m_undoText;
  m_undoText = before;
  ClearSelection();
  m_undoKept = false;
  m_caret = 0;
  AfterEdit();
}

void CQXF_CtrlEditLine::SelectAll() {
  m_selStart = 0;
  m_selEnd = int32_t(m_text.GetLength());
  Update();
}

void CQXF_CtrlEditLine::SelectWordAt(int32_t p) {
  int32_t start = p - 1;
  while (IsWordChar(start)) --start;
  int32_t end = p;
  while (IsWordChar(end)) ++end;
  m_selStart = start + 1 > 0 ? start + 1 : 0;
  m_selEnd = end;
  // Between words: back to the start of the previous word.
  if (m_selStart == m_selEnd && !IsWordChar(m_selStart)) m_selStart = WordLeft(m_selStart);
  if (m_selStart >= m_selEnd) ClearSelection();
  Update();
}

// --- Events --------------------------------------------------------------------

bool CQXF_CtrlEditLine::OnKeyDown(uint8_t key, uint8_t modifiers) {
  const bool shift = (modifiers & m_shiftMask) != 0;
  const bool ctrl = (modifiers & m_ctrlMask) != 0;
  if (!NumericActive()) {
    if (key == qxctl::kKeyUp) key = qxctl::kKeyLeft;
    if (key == qxctl::kKeyDown) key = qxctl::kKeyRight;
  }
  const int32_t before = m_caret;
  const int32_t length = int32_t(m_text.GetLength());
  switch (key) {
    case qxctl::kKeyUp:
      Step(shift ? 10 : 1);
      break;
    case qxctl::kKeyDown:
      Step(shift ? -10 : -1);
      break;
    case qxctl::kKeyPageUp:
      Step(10);
      break;
    case qxctl::kKeyPageDown:
      Step(-10);
      break;
    case qxctl::kKeyLeft:
      m_caret = ctrl ? WordLeft(m_caret) : (m_caret > 0 ? m_caret - 1 : 0);
      ApplyShift(before, shift);
      break;
    case qxctl::kKeyRight:
      m_caret = ctrl ? WordRight(m_caret) : (m_caret < length ? m_caret + 1 : length);
      ApplyShift(before, shift);
      break;
    case qxctl::kKeyHome:
      m_caret = 0;
      ApplyShift(before, shift);
      break;
    case qxctl::kKeyEnd:
      m_caret = length;
      ApplyShift(before, shift);
      break;
    case qxctl::kKeyBackspace:
      if (!m_editable) break;
      if (HasSelection()) {
        DeleteSelection();
        break;
      }
      m_caret = ctrl ? WordLeft(m_caret) : (m_caret > 0 ? m_caret - 1 : 0);
      KeepUndo();
      m_text.Delete(uint32_t(m_caret), uint32_t(before - m_caret));
      AfterEdit();
      break;
    case qxctl::kKeyDelete: {
      if (!m_editable) break;
      if (HasSelection()) {
        DeleteSelection();
        break;
      }
      const int32_t to = ctrl ? WordRight(m_caret) : (m_caret < length ? m_caret + 1 : length);
      KeepUndo();
      m_text.Delete(uint32_t(m_caret), uint32_t(to - m_caret));
      AfterEdit();
      break;
    }
    case qxctl::kKeyEnter:
      SetFocused(false);
      break;
    case qxctl::kKeyTab:
      if (m_tabEndsEdit) SetFocused(false);
      break;
    case qxctl::kKeyEscape:
      m_text = m_focusText;
      SetFocused(false);
      break;
    default:
      break;
  }
  return true;
}

bool CQXF_CtrlEditLine::OnChar(uint8_t character, uint8_t modifiers) {
  if (modifiers & m_ctrlCharMask) {
    switch (character) {
      case kCtrlA:
        SelectAll();
        break;
      case kCtrlC:
        Copy();
        break;
      case kCtrlV:
        Paste();
        break;
      case kCtrlX:
        Cut();
        break;
      case kCtrlZ:
        Undo();
        break;
      default:
        break;
    }
    return true;
  }
  if (!m_editable || !m_font || character < m_font->GetFirstChar() ||
      character > m_font->GetLastChar() || !Accepts(character))
    return true;
  if (HasSelection()) {
    KeepUndo();
    m_text.Delete(uint32_t(m_selStart), uint32_t(m_selEnd - m_selStart));
    m_caret = m_selStart;
    ClearSelection();
  }
  m_undoKept = false;
  m_text.Insert(uint32_t(m_caret), char(character));
  ++m_caret;
  AfterEdit();
  return true;
}

bool CQXF_CtrlEditLine::OnMouseMove(int32_t x, int32_t y, uint8_t keys) {
  if (!m_focused) {
    if (HitTest(x, y)) {
      Draw(kLookHighlighted);
      StartHoverPolling();
    } else {
      StopHoverPolling();
      Draw(kLookNormal);
    }
    return true;
  }
  if (!m_selecting) return true;
  if (x < m_rect.x0) {
    if (m_scroll > 0) --m_scroll;
    Render();
  } else if (x >= m_rect.x1) {
    if (m_scroll + m_visibleCount < int32_t(m_text.GetLength())) ++m_scroll;
    Render();
  }
  m_caret = CharIndexAt(x);
  Select(m_anchor, m_caret);
  Update();
  return true;
}

bool CQXF_CtrlEditLine::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  if (!m_clickReady) {
    // The first press since the focus came keeps the whole text selected.
    m_caret = CharIndexAt(x);
    Update();
    m_anchor = m_caret;
  } else if (keys & m_shiftMask) {
    m_caret = CharIndexAt(x);
    Select(m_anchor, m_caret);
    Update();
  } else {
    ClearSelection();
    m_caret = CharIndexAt(x);
    Update();
    m_anchor = m_caret;
  }
  m_selecting = true;
  return true;
}

bool CQXF_CtrlEditLine::OnMouseUp(int32_t x, int32_t y, uint8_t keys) {
  m_clickReady = true;
  m_selecting = false;
  return true;
}

bool CQXF_CtrlEditLine::OnDoubleClick(int32_t x, int32_t y, uint8_t keys) {
  SelectWordAt(m_caret);
  return false;
}

bool CQXF_CtrlEditLine::OnTripleClick(int32_t x, int32_t y, uint8_t keys) {
  SelectAll();
  return true;
}

bool CQXF_CtrlEditLine::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  if (!m_focused || !NumericActive()) return false;
  Step(keys & qxctl::kMouseShift ? delta * 10 : delta);
  return true;
}

bool CQXF_CtrlEditLine::OnTimer(uint32_t timer) {
  if (timer == qxctl::kHoverTimer) {
    if (!PollHover()) Draw(kLookNormal);
  } else if (timer == kCaretTimer) {
    ToggleCaret();
    Refresh();
  }
  return true;
}

bool CQXF_CtrlEditLine::SetFocused(bool focused) {
  if (focused == m_focused) return true;
  if (focused) {
    if (!CanTakeFocus()) return false;
    if (m_window) m_window->SetFocusControl(m_id);
    StopHoverPolling();
    m_focused = true;
    m_selStart = 0;
    m_selEnd = int32_t(m_text.GetLength());
    m_caret = 0;
    m_scroll = 0;
    m_clickReady = false;
    Draw(kLookFocused);
    StartTimer(kCaretTimer, m_caretPeriod);
    m_focusText = m_text;
    m_undoText = m_text;
    m_undoKept = false;
    return true;
  }
  if (m_window) m_window->ReleaseFocusControl(m_id);
  m_focused = false;
  StopTimer(kCaretTimer);
  m_scroll = 0;
  qxp::Point cursor{};
  if (m_window) m_window->GetCursorPos(cursor);
  if (HitTest(cursor.x, cursor.y)) {
    Draw(kLookHighlighted);
    StartHoverPolling();
  } else {
    Draw(kLookNormal);
  }
  return true;
}

bool CQXF_CtrlEditLine::SetEnabled(bool enabled) {
  // Disabled, the field has given up the focus and its caret in the base.
  CQXF_Control::SetEnabled(enabled);
  if (enabled) {
    FollowCursor();
  } else {
    Draw(kLookDisabled);
  }
  return true;
}

void CQXF_CtrlEditLine::ForgetPress() { m_selecting = false; }
