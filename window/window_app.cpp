#include "window/window_app.h"

namespace qxwin {

namespace {
IWindowApp* g_windowApp = nullptr;
}  // namespace

IWindowApp::IWindowApp() { g_windowApp = this; }

IWindowApp::~IWindowApp() {
  if (g_windowApp == this) g_windowApp = nullptr;
}

IWindowApp* WindowApp() { return g_windowApp; }

}  // namespace qxwin
