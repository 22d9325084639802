#pragma once
#include <cstdint>

#include "foundation/text_log.h"
#include "installer/deployment_plan.h"
#include "installer/framework_app.h"
#include "installer/setup_command_line.h"
#include "wizard/wnd_main.h"

class CDestination;
class CProductDefaults;

// The installer's application: the package, the deployment plan, the
// command line and its log, and (with the wizard) the main window.
class CApp : public CQXF_App {
public:
  CApp() : m_wndMain(*this, m_plan, m_options, m_log) {}

  // Exit codes, the same with and without the wizard.
  static constexpr int kExitInstalled = 0;
  static constexpr int kExitCancelled = 1;
  static constexpr int kExitFailed = 2;
  static constexpr int kExitDamaged = -1;

  // Reads the command line, loads and verifies the package and reads the
  // deployment plan, then installs: silently (/S) or through the wizard
  // until it is closed. A damaged or incomplete package, a skin without the
  // wizard's window or one of its controls included, shows "Corrupt Setup
  // File!" (not in a silent run) and gives -1.
  int Run() override;

  // The wizard's pictures, texts, fixed places and edit field all follow
  // the display scale of the monitor its window is on.
  bool FollowsDisplayScale() const override { return true; }

  bool ReadDeploymentPlan();
  // Creates the wizard's window from the package, composes and shows it;
  // false (and no window) when the package cannot make it.
  bool StartMainWindow();
  CDeploymentPlan& GetPlan() { return m_plan; }
  CWndMain& GetWndMain() { return m_wndMain; }
  const CSetupCommandLine& GetOptions() const { return m_options; }
  CQXF_TextLog& GetLog() { return m_log; }

  // How a run that ended with this result (CInstallationRun) ends the
  // program. In the wizard a run that could not start is followed by the
  // user's next choice, so only a silent one fails with it.
  static int ExitCodeFor(uint8_t runResult, bool silent);

private:
  int Start(bool packageOpen);
  int RunSilent();
  void OpenLog();

  CDeploymentPlan m_plan;
  CWndMain m_wndMain;
  CSetupCommandLine m_options;
  CQXF_TextLog m_log;
};
