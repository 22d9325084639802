// The uninstaller's entry on Windows. The C runtime's start-up calls main for
// a GUI program too and splits the command line into arguments, the way the
// first process wrote it for its copy.
#include "platform/platform.h"
#include "platform/win32/win32_libraries.h"
#include "platform/win32/win32_system.h"

int QxUninstallMain(int argc, char** argv);

int main(int argc, char** argv) {
  qxwin32::RestrictLibrarySearch();
  qxwin32::Win32System system;
  qxp::SetSystem(&system);
  int result = QxUninstallMain(argc, argv);
  qxp::SetSystem(nullptr);
  return result;
}
