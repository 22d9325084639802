#pragma once

#include "installer/deployment_plan.h"
#include "installer/framework_app.h"
#include "wizard/wnd_main.h"

// The installer's application: the package, the deployment plan and (with the
// wizard) the main window.
class CApp : public CQXF_App {
public:
  CApp() : m_wndMain(*this, m_plan) {}

  // Loads and verifies the package and reads the deployment plan, then shows
  // the wizard and runs the message loop until it is closed (0). A damaged
  // or incomplete package, a skin without the wizard's window or one of its
  // controls included, shows "Corrupt Setup File!" and gives -1.
  int Run() override;

  bool ReadDeploymentPlan();
  // Creates the wizard's window from the package, composes and shows it;
  // false (and no window) when the package cannot make it.
  bool StartMainWindow();
  CDeploymentPlan& GetPlan() { return m_plan; }
  CWndMain& GetWndMain() { return m_wndMain; }

private:
  CDeploymentPlan m_plan;
  CWndMain m_wndMain;
};
