#include "tests/wizard/wizard_fixture.h"

#include "controls/static_text.h"

namespace qxtest {

std::string WizardTest::Text(CWndMain::Part part) {
  CQXF_Control* control = Part(part);
  if (!control || control->GetKind() != qxctl::kStaticText) return "<no text>";
  return static_cast<CQXF_CtrlStaticText*>(control)->GetText().GetBuffer();
}

}  // namespace qxtest
