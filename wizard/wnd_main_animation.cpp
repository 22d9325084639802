// The opening and closing animations on the window timers, and the close
// request.
#include <initializer_list>

#include "controls/progress.h"
#include "controls/static_image.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "storage/storage.h"
#include "wizard/wnd_main.h"

namespace {

constexpr uint32_t kTestBlinks = 20;      // ticks of timer 7 until the start message
constexpr uint32_t kTestDarkTicks = 10;   // ticks before the test message first shows
constexpr uint8_t kLogoStep = 20;
constexpr uint8_t kCoolerBlinkTicks = 50; // timer-5 ticks between two cooler changes

}  // namespace

void CWndMain::ToggleCooler() {
  if (IsPartEnabled(kCooler))
    DisablePart(kCooler);
  else
    ShowPart(kCooler);
}

bool CWndMain::OnTimer(uint32_t id) {
  switch (id) {
    case kTimerLightUp:
      KillTimer(kTimerLightUp);
      ShowPart(kLcd);
      ShowPart(kLogo);
      m_lcdOn = true;
      SetTimer(kTimerTestMsg, 50);
      return true;
    case kTimerTestMsg:
      if (IsPartEnabled(kTestingMsg)) {
        DisablePart(kTestingMsg);
        if (++m_testCounter >= kTestBlinks) {
          KillTimer(kTimerTestMsg);
          ShowPart(kStartingMsg);
          SetTimer(kTimerStartingMsg, 1500);
        }
      } else if (m_testCounter > kTestDarkTicks) {
        ShowPart(kTestingMsg);
      } else {
        ++m_testCounter;
      }
      return true;
    case kTimerStartingMsg:
      KillTimer(kTimerStartingMsg);
      ShowPart(kCooler);
      DisablePart(kStartingMsg);
      m_coolerOn = true;
      SetTimer(kTimerLogoFade, 50);
      return true;
    case kTimerLogoFade:
      if (m_logoAlpha > kLogoStep) {
        m_logoAlpha = static_cast<uint8_t>(m_logoAlpha - kLogoStep);
        if (CQXF_Control* logo = GetPart(kLogo))
          static_cast<CQXF_CtrlStaticImage*>(logo)->SetOpacity(m_logoAlpha);
      } else {
        KillTimer(kTimerLogoFade);
        m_logoGone = true;
        DisablePart(kLogo);
      }
      return true;
    case kTimerTick:
      if (!m_running) {
        if (m_lcdOn && m_coolerOn && m_logoGone) {
          m_running = true;
          ShowAgreementPage();
        }
      } else if (m_coolerOn && ++m_blinkCounter > kCoolerBlinkTicks) {
        m_blinkCounter = 0;
        ToggleCooler();
      }
      if (m_lcdGone && m_coolerGone) {
        SetTimer(kTimerDestroy, 1000);
        m_running = false;
        KillTimer(kTimerTick);
      }
      UpdateSpaceText();
      return true;
    case kTimerLcdOff:
      KillTimer(kTimerLcdOff);
      DisablePart(kLcd);
      m_lcdGone = true;
      return true;
    case kTimerCoolerOff:
      KillTimer(kTimerCoolerOff);
      DisablePart(kCooler);
      m_coolerGone = true;
      return true;
    case kTimerDestroy:
      KillTimer(kTimerDestroy);
      CQXF_Window::Close();
      return true;
    default:
      return false;
  }
}

void CWndMain::Close() {
  if (!m_running || m_installing) {
    qxp::System().Beep(qxw::kBeepSimple);
    return;
  }
  CloseAnimation();
}

void CWndMain::CloseAnimation() {
  // Every page control vanishes, also those a run left dimmed ("Browse",
  // "Finish"): a plain disable would keep them showing at their dimmed
  // opacity on the darkening display.
  for (Part part : {kHeader, kCancel, kAgree, kLineTop, kLineBottom, kAgreementScroll, kBigText,
                    kInstall, kReadMe, kBack, kEditPlace, kLineMiddle, kSetupTxtDest,
                    kSetupTxtSpace, kSetupTxtAddIcons, kSetupTxtNotes, kAddIcons})
    HideControl(part, 0);
  ShowEdit(false);
  HideControl(kBrowse, 0);
  HideControl(kFinish, 0);
  if (CQXF_Control* progress = GetPart(kProgress))
    static_cast<CQXF_CtrlProgress*>(progress)->SetVisible(false);
  HideControl(kProgress, 0);
  HideControl(kProgCover, 0);
  HideControl(kInstStatus, 0);
  SetTimer(kTimerCoolerOff, 700);
  SetTimer(kTimerLcdOff, 300);
  m_coolerOn = false;
}
