#pragma once

#include "installer/deployment_plan.h"
#include "installer/framework_app.h"

// The installer's application: the package, the deployment plan and (with the
// wizard) the main window.
class CApp : public CQXF_App {
public:
  // Loads and verifies the package and reads the deployment plan; a damaged
  // or incomplete package shows "Corrupt Setup File!" and gives -1.
  int Run() override;

  bool ReadDeploymentPlan();
  CDeploymentPlan& GetPlan() { return m_plan; }

private:
  CDeploymentPlan m_plan;
};
