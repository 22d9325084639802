// setup.exe links only the control kinds of installer/setup_control_kinds.h:
// the wizard must make every part of its window from them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/control_factory.h"
#include "installer/setup_control_kinds.h"
#include "tests/wizard/wizard_fixture.h"

namespace qxtest {
namespace {

// The factory as setup.exe has it, for the lifetime of the guard.
class SetupKindsOnly {
public:
  SetupKindsOnly() {
    for (uint8_t kind = 0; kind < 32; ++kind) {
      qxctl::ControlMaker previous = nullptr;
      if ((qxsetup::kSetupControlKinds >> kind & 1u) == 0 && qxctl::SetKindMaker(kind, nullptr, &previous))
        m_removed.emplace_back(kind, previous);
    }
  }
  ~SetupKindsOnly() {
    for (const auto& [kind, maker] : m_removed) qxctl::SetKindMaker(kind, maker);
  }
  SetupKindsOnly(const SetupKindsOnly&) = delete;
  SetupKindsOnly& operator=(const SetupKindsOnly&) = delete;
  size_t Removed() const { return m_removed.size(); }

private:
  std::vector<std::pair<uint8_t, qxctl::ControlMaker>> m_removed;
};

TEST_F(WizardTest, EveryPartIsOfAKindThatSetupLinks) {
  SetupKindsOnly setup;
  ASSERT_GT(setup.Removed(), 0u);
  At(4410, [&] {
    for (int i = 0; i < CWndMain::kPartCount; ++i) {
      const auto part = static_cast<CWndMain::Part>(i);
      EXPECT_NE(Part(part), nullptr) << CWndMain::PartName(part);
    }
    gui.PostQuitMessage(0);
  });
  // Ended before anything was installed.
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

}  // namespace
}  // namespace qxtest
