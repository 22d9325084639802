// The destination page's space line, the installation run behind "Install"
// and the folder browser behind "Browse".
#include <initializer_list>

#include "controls/control.h"
#include "controls/progress.h"
#include "foundation/text_log.h"
#include "installer/deployment_plan.h"
#include "installer/installed_copy.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/bff.h"
#include "shell/win32_file_system.h"
#include "window/window_app.h"
#include "storage/storage.h"
#include "wizard/space_text.h"
#include "wizard/wnd_main.h"

namespace {

// Disabled controls at this opacity show dimmed.
constexpr uint8_t kDimmed = 80;

const char kDowngradeCaption[] = "Setup";

}  // namespace

void CWndMain::UpdateSpaceText() {
  if (!m_pathChanged || !IsPartEnabled(kSetupTxtSpace)) return;
  CQXWIN32FileSystem fileSystem;
  const int32_t freeMB = fileSystem.GetFreeSpaceMB(GetEditText().GetBuffer());
  SetPartText(kSetupTxtSpace, FormatSpaceText(m_requiredKB, freeMB).GetBuffer(), 15, 5, 3);
  RefreshPart(kSetupTxtSpace);
  m_pathChanged = false;
  if (SpaceSuffices(m_requiredKB, freeMB)) {
    ShowPart(kInstall);
  } else {
    HideControl(kInstall, kDimmed);
  }
}

void CWndMain::SetProgress(double percent) {
  if (CQXF_Control* progress = GetPart(kProgress))
    static_cast<CQXF_CtrlProgress*>(progress)->SetValue(percent);
}

static void SetProgressShown(CWndMain& window, bool shown) {
  CQXF_Control* control = window.GetPart(CWndMain::kProgress);
  if (!control) return;
  auto* progress = static_cast<CQXF_CtrlProgress*>(control);
  progress->SetVisible(shown);
  progress->SetEnabled(shown);
  progress->SetValue(0);
}

void CWndMain::StartInstall() {
  static const Part kPageParts[] = {kEditPlace,        kSetupTxtDest,  kSetupTxtSpace,
                                    kSetupTxtAddIcons, kSetupTxtNotes, kAddIcons};
  // A newer installed version is replaced only when the user says so; "No"
  // leaves everything as it was, the page included.
  const CInstalledCopy& installed = m_destination.GetInstalledCopy();
  if (installed.IsFound() && installed.GetChange() == CInstalledCopy::Change::kDowngrade) {
    const int answer = qxp::System().ShowMessageBox(
        GetHwnd(), installed.DowngradeQuestion().GetBuffer(), kDowngradeCaption,
        qxw::kMbYesNo | qxw::kMbIconQuestion | qxw::kMbDefButton2);
    m_log.Line("Message \"%s\": %s\nAnswer: %s", kDowngradeCaption,
               installed.DowngradeQuestion().GetBuffer(), answer == qxw::kIdYes ? "Yes" : "No");
    if (answer != qxw::kIdYes) return;
  }
  m_installing = true;
  HideControl(kInstall, 0);
  DisablePart(kReadMe);
  DisablePart(kCancel);
  for (Part part : kPageParts) HideControl(part, kDimmed);
  EnableEdit(false);
  HideControl(kBrowse, kDimmed);
  HideControl(kFinish, kDimmed);
  RefreshPart(kFinish);
  ShowPart(kProgCover);
  SetProgressShown(*this, true);
  ShowPart(kInstStatus);
  SetPartText(kInstStatus, "Setup is in progress...", 15, 7, 1);
  RefreshPart(kInstStatus);

  m_lastResult = RunInstallation();
  switch (m_lastResult) {
    case CInstallationRun::kAborted:
    case CInstallationRun::kComplete:
      SetPartText(kInstStatus,
                  m_lastResult == CInstallationRun::kComplete ? "Setup complete"
                                                              : "Setup has been aborted",
                  15, 7, 1);
      RefreshPart(kInstStatus);
      ShowPart(kFinish);
      break;
    default:
      HideControl(kFinish, 0);
      HideControl(kProgCover, 0);
      SetProgressShown(*this, false);
      HideControl(kInstStatus, 0);
      for (Part part : {kInstall, kReadMe, kCancel}) ShowPart(part);
      for (Part part : kPageParts) ShowPart(part);
      EnableEdit(true);
      ShowPart(kBrowse);
      // The space may have changed meanwhile (the run wrote some files).
      m_pathChanged = true;
      break;
  }
  FlushInput();
  m_installing = false;
}

uint8_t CWndMain::RunInstallation() {
  CQXF_Storage* storage = m_app.GetStorage();
  CDeploymentPlan* plan = GetPlan();
  if (!plan) return CInstallationRun::kAborted;
  CInstallationRun run(storage, *plan, *this, GetHwnd());
  run.SetLog(&m_log);
  if (m_destination.GetInstalledCopy().IsFound()) run.SetEarlierInstallation(&m_destination.GetInstalledCopy());
  const CQXF_Control* addIcons = GetPart(kAddIcons);
  return run.RunInstallation(GetEditText().GetBuffer(), addIcons && addIcons->IsChecked(),
                             m_defaults.GetShortcutGroup());
}

void CWndMain::BrowseForDestination() {
  CQXBFF browser(GetHwnd());
  browser.SetInitialFolder(GetEditText().GetBuffer());
  browser.SetFlags(qxw::kBifReturnOnlyFsDirs | qxw::kBifDontGoBelowDomain | qxw::kBifStatusText);
  if (!browser.Browse()) return;
  CQXF_String chosen =
      CDestination::JoinFolder(browser.GetSelectedPath(), m_destination.GetAdditionalFolder());
  SetEditText(chosen.GetBuffer());
}
