#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace qxp {
namespace {
ISystem* g_system = nullptr;
IGui* g_gui = nullptr;

[[noreturn]] void Missing(const char* what) {
  std::fprintf(stderr, "platform: no %s installed\n", what);
  std::abort();
}
}  // namespace

ISystem& System() {
  if (!g_system) Missing("system services");
  return *g_system;
}

IGui& Gui() {
  if (!g_gui) Missing("window services");
  return *g_gui;
}

void SetSystem(ISystem* system) { g_system = system; }
void SetGui(IGui* gui) { g_gui = gui; }

}  // namespace qxp
