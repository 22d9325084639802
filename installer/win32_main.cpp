// The stub's entry on Windows. The C runtime's start-up calls main for a
// GUI program too; the installer takes no command-line options, reads no
// environment and has no single-instance lock, so nothing of the start-up
// arguments is used.
#include "platform/platform.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_gui.h"
#include "platform/win32/win32_libraries.h"
#include "platform/win32/win32_system.h"

int QxMain();

int main() {
  qxwin32::RestrictLibrarySearch();
  // The manifest declares the awareness; Windows that cannot read it from
  // there gets it here, before the first window.
  qxwin32::DeclareDpiAwareness();
  qxwin32::Win32System system;
  qxwin32::Win32Gui gui;
  qxp::SetSystem(&system);
  qxp::SetGui(&gui);
  int result = QxMain();
  qxp::SetGui(nullptr);
  qxp::SetSystem(nullptr);
  return result;
}
