#include "wizard/wnd_main.h"

#include <cstring>

#include "controls/check_box.h"
#include "controls/control.h"
#include "controls/progress.h"
#include "controls/static_text.h"
#include "foundation/text_log.h"
#include "graphics/display_scale.h"
#include "graphics/font.h"
#include "installer/deployment_plan.h"
#include "installer/setup_command_line.h"
#include "platform/platform.h"
#include "platform/win_messages.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "window/window_app.h"
#include "wizard/page_texts.h"
#include "wizard/space_text.h"

namespace {

// The native edit field's place in the window, and the window area the
// skinned drawing may cover while it is shown, at 100 % display scale; at
// another scale each edge lies at its scaled place, and the field's font
// height scales as they do.
constexpr int32_t kEditX = 56;
constexpr int32_t kEditY = 106;
constexpr int32_t kEditWidth = 363;
constexpr int32_t kEditHeight = 19;
constexpr int32_t kClipWidth = 700;
constexpr int32_t kClipHeight = 600;
constexpr int32_t kClipEditRight = 418;
constexpr int32_t kClipEditBottom = 124;
constexpr int32_t kEditFontHeight = 13;
constexpr uint32_t kEditTextBuffer = 1000;

// COLORREFs (0x00BBGGRR) of the edit field: enabled, then disabled.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr uint32_t kEditBackground = Rgb(160, 164, 125);
constexpr uint32_t kEditText = Rgb(16, 16, 12);
constexpr uint32_t kDisabledBackground = Rgb(136, 140, 106);
constexpr uint32_t kDisabledText = Rgb(123, 126, 96);

// The three fonts of the static texts, loaded after "Logo".
enum FontSlot : int8_t { kNoFont = -1, kFontHeader = 0, kFontRegular = 1, kFontBold = 2 };
const char* const kFontNames[] = {qxwiz::kFontHeader, qxwiz::kFontRegular, qxwiz::kFontBold};

struct PartLayout {
  const char* name;
  uint8_t kind;
  FontSlot font;
  // A fixed text, or a package value when it starts with "Product>".
  const char* text;
  uint16_t spacing;
  int16_t x;
  int16_t y;
};

const PartLayout kParts[CWndMain::kPartCount] = {
    {"Cooler", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"LCD", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"TestingMsg", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"StartingMsg", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"Logo", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {qxwiz::kHeaderPlace.part, qxctl::kStaticText, kFontHeader, qxschema::kFullSetupNamePath,
     qxwiz::kHeaderPlace.lineSpacing, qxwiz::kHeaderPlace.startX, qxwiz::kHeaderPlace.startY},
    {qxwiz::kBodyPlace.part, qxctl::kStaticText, kFontRegular, nullptr, qxwiz::kBodyPlace.lineSpacing,
     qxwiz::kBodyPlace.startX, qxwiz::kBodyPlace.startY},
    {"Cancel", qxctl::kButton, kNoFont, nullptr, 0, 0, 0},
    {"Agree", qxctl::kButton, kNoFont, nullptr, 0, 0, 0},
    {"Install", qxctl::kButton, kNoFont, nullptr, 0, 0, 0},
    {"ReadMe", qxctl::kButton, kNoFont, nullptr, 0, 0, 0},
    {"Back", qxctl::kButton, kNoFont, nullptr, 0, 0, 0},
    {"LineTop", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"LineBottom", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"AgreementScroll", qxctl::kScrollBar, kNoFont, nullptr, 0, 0, 0},
    {"EditPlace", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"LineMiddle", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"SetupTxtDest", qxctl::kStaticText, kFontBold, "Destination Folder:", 20, 5, 15},
    {"SetupTxtSpace", qxctl::kStaticText, kFontBold, nullptr, 0, 0, 0},
    {"SetupTxtAddIcons", qxctl::kStaticText, kFontBold, "Add Start Menu Icons", 20, 4, 6},
    {qxwiz::kNotesPlace.part, qxctl::kStaticText, kFontRegular, qxschema::kNotesPath,
     qxwiz::kNotesPlace.lineSpacing, qxwiz::kNotesPlace.startX, qxwiz::kNotesPlace.startY},
    {"AddIcons", qxctl::kCheckBox, kNoFont, nullptr, 0, 0, 0},
    {"Browse", qxctl::kButton, kNoFont, nullptr, 0, 0, 0},
    {"Finish", qxctl::kButton, kNoFont, nullptr, 0, 0, 0},
    {"Progress", qxctl::kProgress, kNoFont, nullptr, 0, 0, 0},
    {"ProgCover", qxctl::kStaticImage, kNoFont, nullptr, 0, 0, 0},
    {"InstStatus", qxctl::kStaticText, kFontBold, nullptr, 0, 0, 0},
};

}  // namespace

CWndMain::CWndMain(qxwin::IWindowApp& app, CDeploymentPlan& plan,
                   const CSetupCommandLine& options, CQXF_TextLog& log)
    : m_app(app), m_plan(plan), m_options(options), m_log(log) {
  for (int32_t& id : m_ids) id = -1;
}

CWndMain::~CWndMain() {
  // A window that never got created holds nothing (and may outlive the
  // platform's services).
  if (!GetHwnd() && !m_clipRegion && !m_editFont && !m_editBrush && !m_disabledBrush) return;
  qxp::IGui& gui = qxp::Gui();
  // Destroyed here, not by the base: its messages pass through the hook,
  // which is part of this object.
  if (GetHwnd()) CQXF_Window::Close();
  if (m_clipRegion) gui.FreeRegion(m_clipRegion);
  if (m_editFont) gui.FreeFont(m_editFont);
  if (m_editBrush) gui.FreeBrush(m_editBrush);
  if (m_disabledBrush) gui.FreeBrush(m_disabledBrush);
}

const char* CWndMain::PartName(Part part) { return kParts[part].name; }

CQXF_Control* CWndMain::GetPart(Part part) const {
  return m_ids[part] < 0 ? nullptr : GetControl(m_ids[part]);
}

bool CWndMain::IsPartEnabled(Part part) const {
  CQXF_Control* control = GetPart(part);
  return control && control->IsEnabled();
}

void CWndMain::ShowPart(Part part) {
  if (CQXF_Control* control = GetPart(part)) control->SetEnabled(true);
}

void CWndMain::DisablePart(Part part) {
  if (CQXF_Control* control = GetPart(part)) control->SetEnabled(false);
}

void CWndMain::RefreshPart(Part part) {
  if (CQXF_Control* control = GetPart(part)) control->Refresh();
}

void CWndMain::HideControl(Part part, uint8_t opacity) {
  CQXF_Control* control = GetPart(part);
  if (!control) return;
  control->SetDisabledAlpha(opacity);
  control->SetEnabled(false);
  control->Refresh();
}

void CWndMain::SetPartText(Part part, const char* text, uint16_t spacing, int16_t x, int16_t y,
                           bool laidOut) {
  CQXF_Control* control = GetPart(part);
  if (control && control->GetKind() == qxctl::kStaticText)
    static_cast<CQXF_CtrlStaticText*>(control)->SetText(text, spacing, x, y, laidOut);
}

namespace {

// Whether every line of the text, drawn from startX, ends inside the static
// text; a place without a font shows nothing to cut.
bool FitsWidth(CQXF_Control* control, const CQXF_String& text, int16_t startX) {
  if (!control || control->GetKind() != qxctl::kStaticText) return true;
  const CQXF_TextLayer& layer = static_cast<CQXF_CtrlStaticText*>(control)->GetLayer();
  CQXF_Font* font = layer.GetFont();
  int32_t width = 0, height = 0;
  if (!font || !font->Measure(text, 0, width, height)) return true;
  return control->Scaled(startX) + width <= layer.GetWidth();
}

}  // namespace

// --- Creation -----------------------------------------------------------------

int32_t CWndMain::Scaled(int32_t value) const { return qxgfx::ScaleCoord(value, GetDpi()); }

QXRect CWndMain::GetEditRect() const {
  return QXRect{Scaled(kEditX), Scaled(kEditY), Scaled(kEditX + kEditWidth),
                Scaled(kEditY + kEditHeight)};
}

bool CWndMain::CreateEditField() {
  qxp::IGui& gui = qxp::Gui();
  const QXRect place = GetEditRect();
  qxp::WindowParams desc;
  desc.className = "EDIT";
  desc.title = "EditCtrl";
  desc.style = qxw::WS_CHILD | qxw::ES_WANTRETURN | qxw::ES_OEMCONVERT | qxw::ES_AUTOHSCROLL;
  desc.x = place.x0;
  desc.y = place.y0;
  desc.width = place.x1 - place.x0;
  desc.height = place.y1 - place.y0;
  desc.parent = GetHwnd();
  m_editWindow = gui.CreateNativeWindow(desc);
  if (!m_editWindow) return false;

  MakeClipRegion();
  m_hook.previous = gui.SetWindowHandler(GetHwnd(), &m_hook);
  m_editBrush = gui.CreateSolidBrush(kEditBackground);
  m_disabledBrush = gui.CreateSolidBrush(kDisabledBackground);
  MakeEditFont();
  return true;
}

void CWndMain::MakeClipRegion() {
  qxp::IGui& gui = qxp::Gui();
  if (m_clipRegion) gui.FreeRegion(m_clipRegion);
  const QXRect place = GetEditRect();
  m_clipRegion = gui.CreateRectRegion(0, 0, Scaled(kClipWidth), Scaled(kClipHeight));
  qxp::RegionHandle edit = gui.CreateRectRegion(place.x0, place.y0, Scaled(kClipEditRight),
                                                Scaled(kClipEditBottom));
  if (m_clipRegion && edit) gui.CombineRegion(m_clipRegion, m_clipRegion, edit, qxw::RGN_XOR);
  if (edit) gui.FreeRegion(edit);
}

void CWndMain::MakeEditFont() {
  qxp::IGui& gui = qxp::Gui();
  qxp::FontParams font;
  // A negative height asks for the letters' own height, without the
  // leading, as the skin's fonts are measured.
  font.height = -Scaled(kEditFontHeight);
  font.weight = qxw::FW_BOLD;
  font.charSet = qxw::DEFAULT_CHARSET;
  font.outPrecision = qxw::OUT_DEFAULT_PRECIS;
  font.clipPrecision = qxw::CLIP_DEFAULT_PRECIS;
  font.quality = qxw::ANTIALIASED_QUALITY;
  font.pitchAndFamily = qxw::VARIABLE_PITCH | qxw::FF_SWISS;
  const qxp::FontHandle previous = m_editFont;
  m_editFont = gui.MakeFont(font);
  // The field lets go of the old font before it is freed.
  if (m_editFont)
    gui.SendWindowMessage(m_editWindow, qxw::WM_SETFONT,
                          static_cast<uintptr_t>(qxp::ValueOf(m_editFont)), previous ? 1 : 0);
  if (previous) {
    if (m_editFont)
      gui.FreeFont(previous);
    else
      m_editFont = previous;
  }
}

bool CWndMain::OnDpiChanged(uint32_t previousDpi) {
  // The skinned controls and their texts came along with the window; the
  // native edit field takes its scaled place and a font of the scaled
  // height, and the area the skinned drawing spares follows it; the text
  // area's text is fitted to the new scale.
  RefitText();
  if (!m_editWindow) return true;
  const QXRect place = GetEditRect();
  qxp::Gui().MoveWindow(m_editWindow, place.x0, place.y0, place.x1 - place.x0,
                        place.y1 - place.y0, m_editShown);
  MakeClipRegion();
  MakeEditFont();
  return true;
}

bool CWndMain::CreateParts() {
  CQXF_Storage* storage = m_app.GetStorage();
  bool complete = true;
  for (uint32_t i = 0; i < kPartCount; ++i) {
    const PartLayout& desc = kParts[i];
    if (i == kHeader) {
      for (uint32_t f = 0; f < 3; ++f) m_fontIds[f] = LoadFont(kFontNames[f]);
    }
    m_ids[i] = CreateControl(desc.kind, desc.name);
    if (m_ids[i] < 0) {
      complete = false;
      continue;
    }
    if (desc.kind != qxctl::kStaticText) continue;
    auto* text = static_cast<CQXF_CtrlStaticText*>(GetControl(m_ids[i]));
    if (desc.font != kNoFont) text->SetFont(GetFont(m_fontIds[desc.font]));
    if (!desc.text) continue;
    if (std::strncmp(desc.text, qxschema::kProductPrefix, sizeof qxschema::kProductPrefix - 1) !=
        0) {
      text->SetText(desc.text, desc.spacing, desc.x, desc.y);
      continue;
    }
    // A missing value leaves the text empty.
    CQXF_String value;
    if (storage) storage->GetString(desc.text, value);
    text->SetText(value.GetBuffer(), desc.spacing, desc.x, desc.y);
  }
  return complete;
}

bool CWndMain::OnCreated(CQXF_LayerSet* layers, uint16_t width, uint16_t height) {
  if (!CreateEditField()) return false;
  CQXF_Storage* storage = m_app.GetStorage();
  ProposeLoggedDestination(storage, m_defaults, m_destination, &m_log);
  CDeploymentPlan* plan = GetPlan();
  m_requiredKB = plan ? RequiredKB(plan->GetTotalBytes()) : 0;

  // The taskbar and Alt+Tab show what is being installed; without a setup
  // name the window keeps its resource name.
  CQXF_String setupName;
  if (storage && storage->GetString(CQXF_String(qxschema::kFullSetupNamePath), setupName) &&
      setupName.GetLength() > 0)
    SetTitle(setupName);

  // Every control takes part in some page; a package whose skin lacks one
  // cannot show the wizard, and the start-up is refused.
  bool complete = CreateParts();

  // The page says what happens to an installed copy of the product, above
  // the product's own notes.
  const CInstalledCopy& installed = m_destination.GetInstalledCopy();
  if (installed.IsFound()) {
    // A version number is whatever the entry holds; one too long for the
    // place leaves the notice without numbers rather than cut at the edge.
    CQXF_String notes = installed.DescribeChange();
    if (!FitsWidth(GetPart(kSetupTxtNotes), notes, kParts[kSetupTxtNotes].x))
      notes = installed.DescribeChange(false);
    CQXF_String productNotes;
    if (storage && storage->GetString(kParts[kSetupTxtNotes].text, productNotes) && !productNotes.IsEmpty()) {
      notes.Append("\r\n\r\n");
      notes.Append(productNotes);
    }
    const PartLayout& desc = kParts[kSetupTxtNotes];
    SetPartText(kSetupTxtNotes, notes.GetBuffer(), desc.spacing, desc.x, desc.y);
  }

  // The command line's choices replace the proposal; the user can still
  // change both.
  const bool noIcons = m_options.GetNoIcons();
  if (CQXF_Control* addIcons = GetPart(kAddIcons))
    addIcons->SetChecked(m_defaults.GetAddIcons() && !noIcons, false);
  if (m_options.HasDestination()) {
    SetEditText(m_options.GetDestination().GetBuffer());
    m_log.Line("Destination from /D=: %s", m_options.GetDestination().GetBuffer());
  } else {
    SetEditText(m_destination.GetDestinationPath().GetBuffer());
  }
  auto* progress = static_cast<CQXF_CtrlProgress*>(GetPart(kProgress));
  if (progress) {
    progress->SetLimits(0, 100);
    progress->SetValue(0);
  }

  for (uint32_t i = 0; i < kPartCount; ++i) HideControl(static_cast<Part>(i), 0);
  ShowEdit(false);
  if (progress) progress->SetVisible(false);

  SetTimer(kTimerLightUp, 700);
  SetTimer(kTimerTick, 100);
  return complete;
}

// --- The edit field -----------------------------------------------------------

void CWndMain::ShowEdit(bool show) {
  if (!m_editWindow || show == m_editShown) return;
  // The state changes first, so that a repaint Windows sends while the field
  // comes or goes already paints (or spares) its rectangle accordingly.
  m_editShown = show;
  qxp::Gui().ShowWindow(m_editWindow, show ? qxw::SW_SHOW : qxw::SW_HIDE);
  if (show) return;
  // The skinned drawing left the field's rectangle alone while it was shown;
  // the page's own refreshes only reach their controls, and the repaint that
  // hiding asks for does not come in time everywhere (Wine), so the window
  // covers the rectangle itself.
  const QXRect place = GetEditRect();
  Compose(place.x0, place.y0, place.x1, place.y1);
  Redraw(place.x0, place.y0, place.x1, place.y1);
}

void CWndMain::EnableEdit(bool enable) {
  if (!m_editWindow) return;
  qxp::IGui& gui = qxp::Gui();
  gui.EnableWindow(m_editWindow, enable);
  // Repainted at once: the run that follows blocks the message loop.
  gui.UpdateWindow(m_editWindow);
}

CQXF_String CWndMain::GetEditText() const {
  char text[kEditTextBuffer] = {};
  if (m_editWindow) qxp::Gui().GetText(m_editWindow, text, sizeof text);
  return CQXF_String(text);
}

void CWndMain::SetEditText(const char* text) {
  if (!m_editWindow) return;
  qxp::IGui& gui = qxp::Gui();
  gui.SetText(m_editWindow, text);
  // A folder the installer proposes or the user chose ends in the product's
  // own folder: the caret goes to the end and the field scrolls to show it.
  const uintptr_t end = text ? std::strlen(text) : 0;
  gui.SendWindowMessage(m_editWindow, qxw::EM_SETSEL, end, static_cast<intptr_t>(end));
  gui.SendWindowMessage(m_editWindow, qxw::EM_SCROLLCARET, 0, 0);
}

intptr_t CWndMain::Hook::OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
  qxp::IGui& gui = qxp::Gui();
  switch (message) {
    case qxw::WM_COMMAND:
      if (qxw::HighWord(wParam) == qxw::EN_CHANGE) m_window.m_pathChanged = true;
      break;
    case qxw::WM_CTLCOLOREDIT:
      gui.SetDcColours(qxp::HandleFrom<qxp::DcHandle>(static_cast<intptr_t>(wParam)),
                       kEditBackground, kEditText);
      return qxp::ValueOf(m_window.m_editBrush);
    case qxw::WM_CTLCOLORSTATIC:
      gui.SetDcColours(qxp::HandleFrom<qxp::DcHandle>(static_cast<intptr_t>(wParam)),
                       kDisabledBackground, kDisabledText);
      return qxp::ValueOf(m_window.m_disabledBrush);
    default:
      break;
  }
  if (previous) return previous->OnMessage(window, message, wParam, lParam);
  return gui.DefaultHandling(window, message, wParam, lParam);
}

// --- Window behaviour ---------------------------------------------------------

bool CWndMain::Paint(qxp::DcHandle dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (m_editShown && m_editWindow && m_clipRegion) qxp::Gui().SelectClipRegion(dc, m_clipRegion);
  return CQXF_Window::Paint(dc, x0, y0, x1, y1);
}

bool CWndMain::IsDragPoint(int32_t x, int32_t y) {
  CQXF_Control* lcd = GetPart(kLcd);
  if (!lcd) return true;
  const QXRect r = lcd->GetRect();
  return !(x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
}

bool CWndMain::OnMouseDown(int32_t x, int32_t y, uint8_t keys) {
  qxp::IGui& gui = qxp::Gui();
  if (m_editWindow && gui.GetFocus() == m_editWindow) gui.SetFocus(GetHwnd());
  return true;
}
