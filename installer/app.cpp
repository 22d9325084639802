#include "installer/app.h"

#include "platform/platform.h"
#include "platform/system.h"

namespace {

const char kCorruptText[] = "Corrupt Setup File!\n\nPlease, download file again.";
const char kCorruptCaption[] = "Corrupt Setup File!";

}  // namespace

bool CApp::ReadDeploymentPlan() {
  CQXF_Storage* storage = GetStorage();
  return storage && m_plan.ReadDeploymentPlan(*storage);
}

int CApp::Run() {
  if (LoadPackage() && ReadDeploymentPlan()) return 0;
  // No window exists yet, so the box has no owner.
  qxp::System().ShowMessageBox(nullptr, kCorruptText, kCorruptCaption,
                               qxw::kMbOk | qxw::kMbIconHand);
  return -1;
}
