#include "window/window_app.h"

#include <string>

#include "foundation/string.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/win_system_constants.h"

namespace qxwin {

namespace {
IWindowApp* g_windowApp = nullptr;
}  // namespace

IWindowApp::IWindowApp() { g_windowApp = this; }

IWindowApp::~IWindowApp() {
  if (g_windowApp == this) g_windowApp = nullptr;
}

IWindowApp* WindowApp() { return g_windowApp; }

bool IWindowApp::FollowsDisplayScale() const { return false; }

bool IWindowApp::IsClipboardTextAvailable() const {
  return qxp::System().IsClipboardTextAvailable();
}

bool IWindowApp::GetClipboardText(CQXF_String& out) const {
  std::string text;
  if (!qxp::System().GetClipboardText(&text)) return false;
  // A failed assignment (out of memory) keeps the old text.
  return out.Assign(text.c_str()).GetLength() == text.size();
}

bool IWindowApp::SetClipboardText(const CQXF_String& text) const {
  return qxp::System().SetClipboardText(text.GetBuffer());
}

void IWindowApp::Beep() const { qxp::System().Beep(qxw::kBeepSimple); }

}  // namespace qxwin
