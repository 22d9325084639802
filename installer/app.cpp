#include "installer/app.h"

#include "platform/platform.h"
#include "platform/system.h"

namespace {

const char kCorruptText[] = "Corrupt Setup File!\n\nPlease, download file again.";
const char kCorruptCaption[] = "Corrupt Setup File!";
// As a position: centre the window on the work area; as a rectangle: all of it.
constexpr int32_t kCentred = -32000;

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

int CApp::Run() {
  if (LoadPackage() && ReadDeploymentPlan() && StartMainWindow()) return MessageLoop();
  // No window exists any more, so the box has no owner.
  qxp::System().ShowMessageBox(nullptr, kCorruptText, kCorruptCaption,
                               qxw::kMbOk | qxw::kMbIconHand);
  return -1;
}
