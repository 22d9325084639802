#include "installer/app.h"

#include <string>

#include "installer/destination.h"
#include "installer/installation_run.h"
#include "installer/installed_copy.h"
#include "installer/product_defaults.h"
#include "installer/uninstall_record.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/win32_file_system.h"
#include "wizard/space_text.h"

namespace {

const char kCorruptText[] = "Corrupt Setup File!\n\nPlease, download file again.";
const char kCorruptCaption[] = "Corrupt Setup File!";
const char kOptionsCaption[] = "Setup";
// As a position: centre the window on the work area; as a rectangle: all of it.
constexpr int32_t kCentred = -32000;

// A silent run has nobody to show a progress bar to.
class CNoProgress : public IInstallProgress {
public:
  void SetProgress(double) override {}
};

const char* ExitMeaning(int code) {
  switch (code) {
    case CApp::kExitInstalled: return "installed";
    case CApp::kExitCancelled: return "cancelled by the user";
    case CApp::kExitDamaged: return "damaged setup file";
    default: return "failed";
  }
}

// The product name as a file name: characters Windows refuses in one become
// underscores.
CQXF_String FileNameOf(const CQXF_String& name) {
  CQXF_String result(name);
  char* p = result.GetBuffer();
  for (uint32_t i = 0; i < result.GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 32 || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos)
      p[i] = '_';
  }
  return result;
}

}  // namespace

bool CApp::ReadDeploymentPlan() {
  CQXF_Storage* storage = GetStorage();
  return storage && m_plan.ReadDeploymentPlan(*storage);
}

bool CApp::StartMainWindow() {
  SetMainWindow(&m_wndMain);
  // Every start has the shadow; nothing is consulted for it.
  SetShadowsEnabled(true);
  if (!m_wndMain.CreateFromResources(kCentred, kCentred, nullptr, CQXF_String("Main"))) {
    // The base close: the wizard's own refuses before its pages are active.
    m_wndMain.CQXF_Window::Close();
    SetMainWindow(nullptr);
    return false;
  }
  m_wndMain.Compose(kCentred, kCentred, kCentred, kCentred);
  m_wndMain.Show();
  return true;
}

int CApp::ExitCodeFor(uint8_t runResult, bool silent) {
  switch (runResult) {
    case CInstallationRun::kComplete: return kExitInstalled;
    case CInstallationRun::kAborted: return kExitFailed;
    default: return silent ? kExitFailed : kExitCancelled;
  }
}

void CApp::OpenLog() {
  if (!m_options.WantsLog()) return;
  qxp::ISystem& sys = qxp::System();
  CQXF_String path = m_options.GetLogFile();
  if (path.IsEmpty()) {
    std::string temp;
    if (!sys.GetTempFolder(&temp)) return;
    const qxp::LocalTime t = sys.CurrentLocalTime();
    const CQXF_String product =
        GetStorage() ? FileNameOf(CUninstallRecord::GetProductName(GetStorage())) : "Setup";
    path.Format("%s\\%s Setup %04u-%02u-%02u %02u-%02u-%02u.log", temp.c_str(),
                product.GetBuffer(), t.year, t.month, t.day, t.hour, t.minute, t.second);
  }
  // A log that cannot be written does not stop the installation: the exit
  // code still tells how it went.
  m_log.Open(path);
}

int CApp::Run() {
  qxp::ISystem& sys = qxp::System();
  const std::string commandLine = sys.RawCommandLine();
  m_options.Parse(commandLine.c_str());
  const bool packageOpen = LoadPackage() && ReadDeploymentPlan();
  OpenLog();
  const qxp::LocalTime t = sys.CurrentLocalTime();
  m_log.Line("Setup started %04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
             t.minute, t.second);
  m_log.Line("Command line: %s", commandLine.c_str());
  const int code = Start(packageOpen);
  m_log.Line("Exit code %d (%s)", code, ExitMeaning(code));
  m_log.Close();
  return code;
}

int CApp::Start(bool packageOpen) {
  qxp::ISystem& sys = qxp::System();
  const bool silent = m_options.IsSilent();
  m_log.Line("Mode: %s", silent ? "silent" : "wizard");
  if (!m_options.GetError().IsEmpty()) {
    CQXF_String text = m_options.GetError();
    text.Append("\n\n");
    text.Append(CSetupCommandLine::OptionsText());
    m_log.Line("Command line refused: %s", m_options.GetError().GetBuffer());
    if (!silent)
      sys.ShowMessageBox(nullptr, text.GetBuffer(), kOptionsCaption, qxw::kMbOk | qxw::kMbIconHand);
    return kExitFailed;
  }
  if (m_options.WantsHelp()) {
    m_log.Line("%s", CSetupCommandLine::OptionsText());
    if (!silent)
      sys.ShowMessageBox(nullptr, CSetupCommandLine::OptionsText(), kOptionsCaption,
                         qxw::kMbOk | qxw::kMbIconAsterisk);
    return kExitInstalled;
  }
  if (packageOpen) {
    m_log.Line("Package verified: %s, %u files, %llu bytes",
               CUninstallRecord::GetProductName(GetStorage()).GetBuffer(), m_plan.GetFileCount(),
               static_cast<unsigned long long>(m_plan.GetTotalBytes()));
    if (silent) return RunSilent();
    if (StartMainWindow()) {
      MessageLoop();
      return ExitCodeFor(m_wndMain.GetLastResult(), false);
    }
    m_log.Line("The package's skin cannot make the wizard's window");
  } else {
    m_log.Line("The package is damaged or incomplete (error %u)", GetError());
  }
  // No window exists any more, so the box has no owner.
  if (!silent)
    sys.ShowMessageBox(nullptr, kCorruptText, kCorruptCaption, qxw::kMbOk | qxw::kMbIconHand);
  return kExitDamaged;
}

int CApp::RunSilent() {
  CQXF_Storage* storage = GetStorage();
  CProductDefaults defaults;
  CDestination destination;
  ProposeLoggedDestination(storage, defaults, destination, &m_log);
  const CInstalledCopy& installed = destination.GetInstalledCopy();
  if (installed.IsFound()) {
    m_log.Line("Installed copy found in %s: %s", installed.GetFolder().GetBuffer(),
               installed.DescribeChange().GetBuffer());
    // The wizard asks first, "No" being its default; nobody answers here.
    if (installed.GetChange() == CInstalledCopy::Change::kDowngrade) {
      m_log.Line("Not replaced, as a silent setup answers No to: %s",
                 installed.DowngradeQuestion().GetBuffer());
      return kExitFailed;
    }
  }
  CQXF_String target = destination.GetDestinationPath();
  if (m_options.HasDestination()) {
    target = m_options.GetDestination();
    m_log.Line("Destination from /D=: %s", target.GetBuffer());
  }
  const bool addIcons = defaults.GetAddIcons() && !m_options.GetNoIcons();
  m_log.Line("Start-menu shortcuts: %s",
             addIcons ? "yes, as the package's defaults say"
                      : m_options.GetNoIcons() ? "no (/NOICONS)" : "no, as the package's defaults say");

  // The wizard offers "Install" only when the drive has room; a drive it
  // cannot measure is left to the folder creation to refuse.
  CQXWIN32FileSystem fileSystem;
  const int32_t freeMB = fileSystem.GetFreeSpaceMB(target.GetBuffer());
  const uint32_t requiredKB = RequiredKB(m_plan.GetTotalBytes());
  CQXF_String space = FormatSpaceText(requiredKB, freeMB);
  m_log.Line("%s", space.GetBuffer());
  if (freeMB >= 0 && !SpaceSuffices(requiredKB, freeMB)) {
    m_log.Line("Not enough free space on the destination's drive");
    return kExitFailed;
  }

  CNoProgress progress;
  CInstallationRun run(storage, m_plan, progress, nullptr);
  run.SetSilent(true);
  run.SetLog(&m_log);
  if (installed.IsFound()) run.SetEarlierInstallation(&installed);
  const uint8_t result =
      run.RunInstallation(target.GetBuffer(), addIcons, defaults.GetShortcutGroup());
  return ExitCodeFor(result, true);
}
