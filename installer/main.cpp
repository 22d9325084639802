#include "installer/app.h"

// The portable entry: the platform's entry point has installed the system
// services and calls this; its result is the process exit code.
int QxMain() {
  CApp* app = new CApp;
  int result = app->Run();
  delete app;
  return result;
}
