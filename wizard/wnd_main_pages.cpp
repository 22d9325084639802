// The wizard's pages, its text area, its buttons and keys.
#include <initializer_list>

#include "controls/control.h"
#include "controls/scroll_bar.h"
#include "controls/static_text.h"
#include "graphics/display_scale.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "window/window_app.h"
#include "wizard/page_texts.h"
#include "wizard/wnd_main.h"

void CWndMain::ReadText(const char* path) {
  m_textPath = path;
  CQXF_String& text = m_lines.GetText();
  text.Assign("");
  CQXF_Storage* storage = m_app.GetStorage();
  if (storage) storage->GetString(path, text);
}

void CWndMain::LoadText() {
  // The package wrapped the text to the place at 100 %; at another scale
  // its paragraphs are wrapped again for the font of that scale.
  auto* body = static_cast<CQXF_CtrlStaticText*>(GetPart(kBigText));
  if (GetDpi() != qxgfx::kBaseDpi && body && body->GetKind() == qxctl::kStaticText &&
      body->GetLayer().GetFont()) {
    m_lines.GetText() =
        body->FitToScale(m_lines.GetText(), *body->GetLayer().GetFont(), qxwiz::kBodyPlace.startX);
  }
  m_lines.LoadText();
}

void CWndMain::RefitText() {
  if (!m_textPath || !IsPartEnabled(kBigText)) return;
  auto* scroll = static_cast<CQXF_CtrlScrollBar*>(GetPart(kAgreementScroll));
  const uint32_t top = scroll ? scroll->GetPosition() : 0;
  ReadText(m_textPath);
  LoadText();
  if (!scroll) {
    ShowTextFrom(0);
    return;
  }
  // Placing the thumb shows the text from its line.
  scroll->SetRange(m_lines.GetLineCount(), kPageLines);
  scroll->SetPosition(top);
}

void CWndMain::ShowTextFrom(uint32_t line) {
  SetPartText(kBigText, m_lines.TextFrom(line), qxwiz::kBodyPlace.lineSpacing,
              qxwiz::kBodyPlace.startX, qxwiz::kBodyPlace.startY, true);
  RefreshPart(kBigText);
}

// The text from its first line, and the scroll bar over all of its lines.
static void ResetScroll(CWndMain& window) {
  auto* scroll = static_cast<CQXF_CtrlScrollBar*>(window.GetPart(CWndMain::kAgreementScroll));
  if (!scroll) return;
  scroll->SetRange(window.GetLines().GetLineCount(), CWndMain::kPageLines);
  scroll->SetPosition(0);
  scroll->Refresh();
}

void CWndMain::ShowAgreementPage() {
  for (Part part : {kHeader, kCancel, kAgree, kLineTop, kLineBottom, kAgreementScroll})
    ShowPart(part);
  ReadText(qxschema::kAgreementPath);
  ShowPart(kBigText);
  LoadText();
  ShowTextFrom(0);
  ResetScroll(*this);
}

void CWndMain::ShowReadMePage() {
  ReadText(qxschema::kReadMePath);
  LoadText();
  ShowTextFrom(0);
  ResetScroll(*this);
  m_installWasEnabled = IsPartEnabled(kInstall);
  for (Part part : {kInstall, kReadMe, kEditPlace, kLineMiddle, kSetupTxtDest, kSetupTxtSpace,
                    kSetupTxtAddIcons, kSetupTxtNotes, kAddIcons})
    HideControl(part, 0);
  ShowEdit(false);
  HideControl(kBrowse, 0);
  for (Part part : {kAgreementScroll, kBigText, kBack}) ShowPart(part);
}

void CWndMain::ShowDestinationPage() {
  for (Part part : {kAgreementScroll, kBigText, kBack}) HideControl(part, 0);
  if (m_installWasEnabled)
    ShowPart(kInstall);
  else
    HideControl(kInstall, 80);
  for (Part part : {kReadMe, kEditPlace, kLineMiddle, kSetupTxtDest, kSetupTxtSpace,
                    kSetupTxtAddIcons, kSetupTxtNotes, kAddIcons})
    ShowPart(part);
  ShowEdit(true);
  ShowPart(kBrowse);
}

void CWndMain::AgreeAction() {
  DisablePart(kAgree);
  ShowDestinationPage();
}

bool CWndMain::OnControlNotify(uint32_t code, int32_t index, const char* name, uint8_t kind,
                               void* data) {
  // The code is not examined: an accelerator arrives with its command in
  // place of the index and acts like the control with that id.
  if (index < 0) return true;
  if (index == m_ids[kCancel] || index == m_ids[kFinish]) {
    Close();
  } else if (index == m_ids[kAgree]) {
    AgreeAction();
  } else if (index == m_ids[kReadMe]) {
    ShowReadMePage();
  } else if (index == m_ids[kBack]) {
    ShowDestinationPage();
  } else if (index == m_ids[kInstall]) {
    StartInstall();
  } else if (index == m_ids[kBrowse]) {
    BrowseForDestination();
  } else if (index == m_ids[kAgreementScroll] && data) {
    ShowTextFrom(*static_cast<const uint32_t*>(data));
  }
  return true;
}

bool CWndMain::OnKeyDown(uint8_t key, uint8_t modifiers) {
  auto* scroll = static_cast<CQXF_CtrlScrollBar*>(GetPart(kAgreementScroll));
  const bool scrolling = scroll && scroll->IsEnabled();
  switch (key) {
    case qxctl::kKeyUp:
      if (!scrolling) return false;
      scroll->LineUp();
      return true;
    case qxctl::kKeyDown:
      if (!scrolling) return false;
      scroll->LineDown();
      return true;
    case qxctl::kKeyPageUp:
      if (!scrolling) return false;
      scroll->PageUp();
      return true;
    case qxctl::kKeyPageDown:
      if (!scrolling) return false;
      scroll->PageDown();
      return true;
    case qxctl::kKeyBackspace:
      if (!IsPartEnabled(kBack)) return false;
      ShowDestinationPage();
      return true;
    case qxctl::kKeyEnter:
      if (IsPartEnabled(kAgree)) {
        AgreeAction();
        return true;
      }
      if (!IsPartEnabled(kFinish)) return false;
      Close();
      return true;
    case qxctl::kKeyEscape:
      // Escape is the user's way out: while the window cannot close (the
      // opening, the run) the request is refused with its beep rather than
      // dropped without a sound.
      if (!IsPartEnabled(kCancel) && m_running && !m_installing) return false;
      Close();
      return true;
    default:
      return false;
  }
}

bool CWndMain::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  CQXF_Control* scroll = GetPart(kAgreementScroll);
  if (!scroll || !scroll->IsEnabled()) return false;
  return scroll->OnMouseWheel(x, y, keys, delta);
}
