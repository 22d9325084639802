#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/control.h"
#include "installer/app.h"
#include "platform/platform.h"
#include "platform/sim/sim_gui.h"
#include "platform/sim/sim_system.h"
#include "platform/win_messages.h"
#include "wizard/wnd_main.h"

namespace qxtest {

// The simulated system, with a hook into the installation run's pacing: the
// run sleeps between its chunks and processes no messages meanwhile.
class PacedSystem : public qxsim::SimSystem {
public:
  explicit PacedSystem(qxsim::VirtualClock& clock) : SimSystem(clock) {}
  void Sleep(uint32_t ms) override {
    SimSystem::Sleep(ms);
    if (onSleep) onSleep();
  }
  std::function<void()> onSleep;
};

inline std::vector<uint8_t> ReadHostFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>());
}

// The whole installer, package and all, on the simulated Windows in virtual
// time: Run() returns when the wizard's window is gone. What the user does
// and what the test checks is scheduled before, at times counted from the
// start.
class WizardTest : public ::testing::Test {
protected:
  void SetUp() override {
    qxp::SetGui(&gui);
    qxp::SetSystem(&sim);
    gui.SetWorkArea({0, 0, 1024, 738});
    gui.SetDesktopColour(0xFFFFFF);
    clock.AdvanceTo(100000);
    sim.SetUpTypicalWindows();
    std::vector<uint8_t> package = ReadHostFile(PackageFile());
    ASSERT_FALSE(package.empty()) << PackageFile();
    sim.SetResource("QXS4", "QXS4", std::move(package));
    app = std::make_unique<CApp>();
    m_start = clock.Now();
  }
  // The package the installer carries.
  virtual const char* PackageFile() const { return QX_WIZARD_PACKAGE; }
  void TearDown() override {
    app.reset();
    qxp::SetGui(nullptr);
    qxp::SetSystem(nullptr);
  }

  // Runs the installer; a run still going after ten virtual minutes is
  // stopped and fails the test.
  int Run() {
    gui.At(m_start + 600000, [this] {
      ADD_FAILURE() << "the wizard was still open after ten minutes";
      gui.PostQuitMessage(0);
    });
    return app->Run();
  }
  void At(uint32_t ms, std::function<void()> action) { gui.At(m_start + ms, std::move(action)); }
  uint32_t Elapsed() const { return clock.Now() - m_start; }

  CWndMain& Wizard() { return app->GetWndMain(); }
  CQXF_Control* Part(CWndMain::Part part) { return Wizard().GetPart(part); }
  bool Enabled(CWndMain::Part part) { return Wizard().IsPartEnabled(part); }

  // The names of the enabled controls: what the user sees (a disabled one
  // is invisible or dimmed).
  std::set<std::string> Shown() {
    std::set<std::string> names;
    for (int i = 0; i < CWndMain::kPartCount; ++i) {
      auto part = static_cast<CWndMain::Part>(i);
      if (Enabled(part)) names.insert(CWndMain::PartName(part));
    }
    return names;
  }
  // As Shown, without the cooler, which blinks as long as the pages are up.
  std::set<std::string> Page() {
    std::set<std::string> names = Shown();
    names.erase("Cooler");
    return names;
  }
  std::set<std::string> Dimmed() {
    std::set<std::string> names;
    for (int i = 0; i < CWndMain::kPartCount; ++i) {
      CQXF_Control* control = Part(static_cast<CWndMain::Part>(i));
      if (control && !control->IsEnabled() && control->GetDisabledAlpha() > 0)
        names.insert(CWndMain::PartName(static_cast<CWndMain::Part>(i)));
    }
    return names;
  }

  // A screen point on the control's shape.
  qxp::Point PointOn(CWndMain::Part part) {
    CQXF_Control* control = Part(part);
    EXPECT_NE(control, nullptr);
    qxp::Rect frame;
    gui.GetWindowRect(Wizard().GetHwnd(), frame);
    if (!control) return {};
    const QXRect r = control->GetRect();
    const int32_t cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    // A text has no shape of its own: its middle is where it is.
    if (control->GetKind() == qxctl::kStaticText) return {frame.left + cx, frame.top + cy};
    for (int32_t d = 0; d < 40; ++d)
      for (int32_t y = cy - d; y <= cy + d; ++y)
        for (int32_t x = cx - d; x <= cx + d; ++x)
          if (control->HitTestShape(x, y)) return {frame.left + x, frame.top + y};
    ADD_FAILURE() << "no point on " << control->GetName().GetBuffer();
    return {frame.left + cx, frame.top + cy};
  }
  void Click(CWndMain::Part part) {
    const qxp::Point p = PointOn(part);
    gui.Click(p.x, p.y);
  }
  std::string Text(CWndMain::Part part);
  // An image editor whose plug-in folder the wizard proposes: Photoshop of
  // that version, registered with its folder below "C:\Program Files\Adobe".
  void RegisterPhotoshop(const std::string& version) {
    const std::string folder = "C:\\Program Files\\Adobe\\Photoshop " + version;
    std::string error;
    ASSERT_TRUE(sim.Registry().Load("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Adobe\\Photoshop\\" + version +
                                        "\\PluginPath]\n@=\"" + folder + "\\Plug-Ins\"\n",
                                    &error))
        << error;
    sim.Drives().MakeDirectory("C:\\Program Files\\Adobe");
    sim.Drives().MakeDirectory(folder.c_str());
    sim.Drives().MakeDirectory((folder + "\\Plug-Ins").c_str());
  }
  // The native window's text: the title of a top-level window.
  std::string WindowText(qxp::WindowHandle window) {
    char text[1000];
    gui.GetText(window, text, sizeof text);
    return text;
  }

  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  PacedSystem sim{clock};
  std::unique_ptr<CApp> app;

private:
  uint32_t m_start = 0;
};

}  // namespace qxtest
