// The system class "EDIT" of the simulated Windows: a single-line field that
// types at the end of its text. It keeps its text, font, enabled state and
// caret, scrolls its text sideways to show the caret (EM_SCROLLCARET, typing)
// as a field with ES_AUTOHSCROLL does, tells its parent of every change with EN_CHANGE, asks the parent for
// its colours with WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC while disabled or
// read-only) and draws itself at once whenever it changes while shown.
#include <algorithm>
#include <string>

#include "platform/sim/sim_font.h"
#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"

namespace qxsim {
namespace {

// An edit field's text limit before EM_LIMITTEXT.
constexpr size_t kEditLimit = 32767;
// The default colours, COLORREFs: window and text, button face and grey
// text for a disabled field.
constexpr uint32_t kWindowColour = 0xFFFFFF;
constexpr uint32_t kTextColour = 0x000000;
constexpr uint32_t kDisabledColour = 0xF0F0F0;
constexpr uint32_t kGrayTextColour = 0x6D6D6D;
// The gap between the field's left edge and its text.
constexpr int32_t kLeftMargin = 1;

uint32_t RgbOf(uint32_t colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void FillRect(std::vector<uint8_t>& rgb, int32_t width, int32_t height, int32_t x0, int32_t y0,
              int32_t x1, int32_t y1, uint32_t colour) {
  const uint32_t c = RgbOf(colour);
  for (int32_t y = std::max(y0, 0); y < std::min(y1, height); ++y) {
    for (int32_t x = std::max(x0, 0); x < std::min(x1, width); ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  }
}

}  // namespace

void SimGui::SetEditFontFile(const std::string& path) {
  m_editFontFile = path;
  m_editFontTried = false;
}

intptr_t SimGui::EditMessage(Window& edit, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const qxp::WindowHandle handle = HandleOf(edit);
  switch (message) {
    case qxw::WM_SETTEXT: {
      const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      edit.text.assign(text, std::min(std::char_traits<char>::length(text), kEditLimit));
      // As on Windows: a new text shows from its start, the caret before it.
      edit.caret = 0;
      edit.editScroll = 0;
      PaintEdit(edit);
      if (Window* e = Find(handle)) EditChanged(*e);
      return 1;
    }
    case qxw::WM_SETFONT:
      edit.editFont = wParam;
      if (qxw::LowWord(static_cast<uintptr_t>(lParam))) PaintEdit(edit);
      return 0;
    case qxw::WM_GETFONT: return static_cast<intptr_t>(edit.editFont);
    case qxw::EM_SETSEL: {
      // The selection ends at the caret; -1 stands for the end of the text.
      const intptr_t end = lParam;
      edit.caret = end < 0 ? edit.text.size() : std::min(static_cast<size_t>(end), edit.text.size());
      return 0;
    }
    case qxw::EM_SCROLLCARET:
      ScrollToCaret(edit);
      PaintEdit(edit);
      return 1;
    case qxw::WM_CHAR: {
      if (!edit.enabled || (edit.style & qxw::ES_READONLY)) return 0;
      const unsigned char c = static_cast<unsigned char>(wParam);
      bool changed = false;
      if (c == '\b') {
        if (!edit.text.empty()) {
          edit.text.pop_back();
          changed = true;
        }
      } else if (c >= 0x20 && c != 0x7F && edit.text.size() < kEditLimit) {
        edit.text.push_back(static_cast<char>(c));
        changed = true;
      }
      if (changed) {
        edit.caret = edit.text.size();
        ScrollToCaret(edit);
        PaintEdit(edit);
        if (Window* e = Find(handle)) EditChanged(*e);
      }
      return 0;
    }
    case qxw::WM_LBUTTONDOWN: SetFocus(handle); return 0;
    case qxw::WM_ENABLE: PaintEdit(edit); return 0;
    case qxw::WM_ERASEBKGND: return 1;
    default: return DefaultHandling(handle, message, wParam, lParam);
  }
}

void SimGui::EditChanged(Window& edit) {
  if (Window* parent = FindById(edit.parent)) {
    Call(*parent, qxw::WM_COMMAND,
         qxw::MakeLong(static_cast<int32_t>(edit.childId), qxw::EN_CHANGE),
         qxp::ValueOf(HandleOf(edit)));
  }
}

SimFont* SimGui::LoadedEditFont() {
  if (!m_editFontTried) {
    m_editFontTried = true;
    if (!m_editFont->Load(m_editFontFile)) Record("edit field: no font file " + m_editFontFile);
  }
  return m_editFont->IsLoaded() ? m_editFont.get() : nullptr;
}

void SimGui::ScrollToCaret(Window& edit) {
  SimFont* font = LoadedEditFont();
  if (!font) return;
  int32_t fontHeight = 0;
  if (auto f = m_fonts.find(static_cast<uint32_t>(edit.editFont)); f != m_fonts.end()) {
    fontHeight = f->second->desc.height;
  }
  const int32_t caretX = font->TextWidth(edit.text.substr(0, edit.caret).c_str(), fontHeight);
  const int32_t room = std::max(0, edit.rect.right - edit.rect.left - 2 * kLeftMargin);
  if (caretX - edit.editScroll > room) edit.editScroll = caretX - room;
  if (caretX < edit.editScroll) edit.editScroll = caretX;
}

int32_t SimGui::EditScroll(qxp::WindowHandle handle) const {
  const Window* edit = Find(handle);
  return edit ? edit->editScroll : 0;
}

void SimGui::PaintEdit(Window& edit) {
  if (!edit.visible) return;
  const uint32_t id = edit.id;
  const qxp::WindowHandle handle = HandleOf(edit);
  const bool editable = edit.enabled && !(edit.style & qxw::ES_READONLY);
  const qxp::DcHandle dc = GetDC(handle);
  SetDcColours(dc, editable ? kWindowColour : kDisabledColour,
               editable ? kTextColour : kGrayTextColour);
  intptr_t brush = 0;
  if (Window* parent = FindById(edit.parent)) {
    brush = Call(*parent, editable ? qxw::WM_CTLCOLOREDIT : qxw::WM_CTLCOLORSTATIC,
                 static_cast<uintptr_t>(qxp::ValueOf(dc)), qxp::ValueOf(handle));
  }
  Window* e = FindById(id);
  const auto dcAt = m_dcs.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dc)));
  if (!e || dcAt == m_dcs.end()) {
    ReleaseDC(handle, dc);
    return;
  }
  const Dc colours = *dcAt->second;
  uint32_t fill = editable ? kWindowColour : kDisabledColour;
  if (brush) {
    auto b = m_brushes.find(static_cast<uint32_t>(brush));
    if (b != m_brushes.end()) {
      fill = *b->second;
    } else {
      Record("WM_CTLCOLOREDIT: the answer " + std::to_string(brush) + " is not a brush");
    }
  }
  ReleaseDC(handle, dc);

  const int32_t width = e->rect.right - e->rect.left, height = e->rect.bottom - e->rect.top;
  FillRect(e->surface, width, height, 0, 0, width, height, fill);
  if (LoadedEditFont() && !e->text.empty()) {
    int32_t fontHeight = 0;
    if (auto f = m_fonts.find(static_cast<uint32_t>(e->editFont)); f != m_fonts.end()) {
      fontHeight = f->second->desc.height;
    }
    const int32_t lineHeight = m_editFont->LineHeight(fontHeight);
    const int32_t top = std::max(0, (height - lineHeight) / 2);
    const int32_t textWidth = m_editFont->TextWidth(e->text.c_str(), fontHeight);
    const int32_t x = kLeftMargin - e->editScroll;
    // Text is drawn opaque: its cell takes the DC's background colour.
    FillRect(e->surface, width, height, x, top, x + textWidth, top + lineHeight, colours.background);
    m_editFont->Draw(e->surface.data(), width, height, x, top, e->text.c_str(), fontHeight,
                     RgbOf(colours.text), 0, 0, width, height);
  }
  m_screenDirty = true;
}

}  // namespace qxsim
