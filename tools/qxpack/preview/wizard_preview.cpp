#include "tools/qxpack/preview/wizard_preview.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "controls/control.h"
#include "controls/progress.h"
#include "graphics/display_scale.h"
#include "installer/app.h"
#include "platform/platform.h"
#include "platform/sim/sim_gui.h"
#include "platform/sim/sim_system.h"
#include "platform/win_messages.h"
#include "tools/qxpack/lib/package_source.h"
#include "wizard/wnd_main.h"

namespace qxpack {
namespace {

// The simulated machine the preview installs on: the installation run's
// pauses are where the picture of the running installation is taken.
class PreviewSystem : public qxsim::SimSystem {
public:
  explicit PreviewSystem(qxsim::VirtualClock& clock) : SimSystem(clock) {}
  void Sleep(uint32_t ms) override {
    SimSystem::Sleep(ms);
    if (onSleep) onSleep();
  }
  std::function<void()> onSleep;
};

// Installs the simulated services for the preview and puts back the ones
// qxpack runs on afterwards.
class ServicesScope {
public:
  ServicesScope(qxp::ISystem& system, qxp::IGui& gui) : m_system(&qxp::System()) {
    qxp::SetSystem(&system);
    qxp::SetGui(&gui);
  }
  ~ServicesScope() {
    qxp::SetGui(nullptr);
    qxp::SetSystem(m_system);
  }

private:
  qxp::ISystem* m_system;
};

// An image editor is installed, so that the destination page shows what
// most users see: its plug-in folder.
const char kHostRegistry[] = R"([HKEY_LOCAL_MACHINE\SOFTWARE\Adobe\Photoshop\8.0\PluginPath]
@="C:\Program Files\Adobe\Photoshop 8.0\Plug-Ins"
)";
// The desktop at 100 %; at another scale it keeps its size in inches.
constexpr int32_t kScreenWidth = 1024, kScreenHeight = 768, kWorkAreaHeight = 738;
const char* const kHostFolders[] = {"C:\\Program Files\\Adobe",
                                    "C:\\Program Files\\Adobe\\Photoshop 8.0",
                                    "C:\\Program Files\\Adobe\\Photoshop 8.0\\Plug-Ins"};
constexpr uint64_t kFreeBytes = uint64_t{20} << 30;

// The opening animation's steps, in milliseconds from the start.
struct Moment {
  uint32_t at;
  const char* name;
};
const Moment kOpening[] = {{750, "01-opening-display"},
                           {1310, "02-opening-test-message"},
                           {2200, "03-opening-start-message"},
                           {3700, "04-opening-cooler"},
                           {4000, "05-opening-logo-fading"}};
constexpr uint32_t kAgreementAt = 4600;
constexpr uint32_t kStep = 300;
// Checked every so often once "Install" was clicked: the run blocks the
// clock of the user while it writes, so its end is found by looking.
constexpr uint32_t kPollMs = 500;
constexpr uint32_t kGiveUpMs = 600000;
// Room around the window for its shadow.
constexpr int32_t kMargin = 28;

class Preview {
public:
  Preview(const std::filesystem::path& folder, std::ostream& out, std::ostream& err, uint32_t dpi)
      : m_gui(m_clock, qxgfx::ScaleCoord(kScreenWidth, dpi), qxgfx::ScaleCoord(kScreenHeight, dpi)),
        m_dpi(dpi),
        m_folder(folder),
        m_out(out),
        m_err(err) {}

  int Run(std::vector<uint8_t> package) {
    ServicesScope scope(m_system, m_gui);
    m_gui.SetWorkArea({0, 0, qxgfx::ScaleCoord(kScreenWidth, m_dpi),
                       qxgfx::ScaleCoord(kWorkAreaHeight, m_dpi)});
    if (m_dpi != qxgfx::kBaseDpi) m_gui.SetDisplayDpi(m_dpi);
    m_gui.SetDesktopColour(0xFFFFFF);
    m_system.SetUpTypicalWindows();
    m_system.Registry().Load(kHostRegistry);
    for (const char* folder : kHostFolders) m_system.Drives().MakeDirectory(folder);
    m_system.Drives().SetFreeBytes('C', kFreeBytes);
    m_system.SetResource("QXS4", "QXS4", std::move(package));
    m_start = m_clock.Now();
    Script();

    CApp app;
    m_app = &app;
    const int result = app.Run();
    m_app = nullptr;
    if (result != 0) {
      m_err << "qxpack preview: the package does not start the wizard";
      if (!m_system.MessageBoxes().empty()) m_err << " (\"" << m_system.MessageBoxes()[0].caption << "\")";
      m_err << "\n";
      return 1;
    }
    if (m_failed) return 1;
    if (m_written < kPhases) {
      m_err << "qxpack preview: the wizard ended before every phase was seen\n";
      return 1;
    }
    return 0;
  }

private:
  static constexpr int kPhases = 12;

  CWndMain& Wizard() { return m_app->GetWndMain(); }

  void At(uint32_t ms, std::function<void()> action) { m_gui.At(m_start + ms, std::move(action)); }

  void Shot(const char* name) {
    qxp::Rect frame;
    if (!m_gui.GetWindowRect(Wizard().GetHwnd(), frame)) return;
    const int32_t margin = qxgfx::ScaleCoord(kMargin, m_dpi);
    const qxp::Rect area{frame.left - margin, frame.top - margin, frame.right + margin,
                         frame.bottom + margin};
    const std::filesystem::path path = m_folder / (std::string(name) + ".png");
    if (!m_gui.SaveScreenPng(path.string().c_str(), &area)) {
      m_err << "qxpack preview: cannot write " << path.string() << "\n";
      m_failed = true;
      return;
    }
    ++m_written;
    m_out << path.string() << "\n";
  }

  // A press and release on the control's shape, as a user clicks it.
  void Click(CWndMain::Part part) {
    CQXF_Control* control = Wizard().GetPart(part);
    qxp::Rect frame;
    if (!control || !m_gui.GetWindowRect(Wizard().GetHwnd(), frame)) return;
    const QXRect r = control->GetRect();
    int32_t x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
    for (int32_t yy = r.y0; yy < r.y1 && !control->HitTestShape(x, y); ++yy)
      for (int32_t xx = r.x0; xx < r.x1; ++xx)
        if (control->HitTestShape(xx, yy)) {
          x = xx;
          y = yy;
          break;
        }
    m_gui.Click(frame.left + x, frame.top + y);
  }

  void Script() {
    for (const Moment& m : kOpening) At(m.at, [this, m] { Shot(m.name); });
    uint32_t t = kAgreementAt;
    At(t, [this] {
      Shot("06-agreement");
      m_gui.PressKey(qxw::VK_RETURN);
    });
    At(t += kStep, [this] {
      Shot("07-destination");
      Click(CWndMain::kReadMe);
    });
    At(t += kStep, [this] {
      Shot("08-readme");
      Click(CWndMain::kBack);
    });
    At(t += kStep, [this] {
      m_system.onSleep = [this] { WhileInstalling(); };
      Click(CWndMain::kInstall);
      m_gui.After(kPollMs, [this] { AwaitEnd(); });
    });
    At(kGiveUpMs, [this] {
      m_err << "qxpack preview: the wizard did not finish\n";
      m_failed = true;
      m_gui.PostQuitMessage(1);
    });
  }

  void WhileInstalling() {
    if (m_installingShot || !Wizard().IsInstalling()) return;
    auto* progress = static_cast<CQXF_CtrlProgress*>(Wizard().GetPart(CWndMain::kProgress));
    if (progress && progress->GetValue() < 50) return;
    m_installingShot = true;
    Shot("09-installing");
  }

  void AwaitEnd() {
    if (Wizard().IsInstalling() || !Wizard().IsPartEnabled(CWndMain::kFinish)) {
      m_gui.After(kPollMs, [this] { AwaitEnd(); });
      return;
    }
    m_system.onSleep = nullptr;
    Shot("10-finished");
    Click(CWndMain::kFinish);
    m_gui.After(150, [this] { Shot("11-closing"); });
    m_gui.After(500, [this] { Shot("12-closing-dark"); });
  }

  qxsim::VirtualClock m_clock;
  qxsim::SimGui m_gui;
  uint32_t m_dpi;
  PreviewSystem m_system{m_clock};
  CApp* m_app = nullptr;
  uint32_t m_start = 0;
  std::filesystem::path m_folder;
  std::ostream& m_out;
  std::ostream& m_err;
  int m_written = 0;
  bool m_failed = false;
  bool m_installingShot = false;
};

}  // namespace

std::optional<uint32_t> PreviewDpi(const std::string& factor) {
  char* end = nullptr;
  const double value = std::strtod(factor.c_str(), &end);
  if (factor.empty() || *end != '\0') return std::nullopt;
  for (const uint32_t dpi : qxgfx::kSupportedDpis) {
    if (std::fabs(value * qxgfx::kBaseDpi - dpi) < 1e-6) return dpi;
  }
  return std::nullopt;
}

int RunPreview(const std::filesystem::path& package, const std::filesystem::path& folder,
               std::ostream& out, std::ostream& err, uint32_t dpi) {
  std::vector<uint8_t> bytes;
  std::string error;
  bool inSetup = false;
  if (!ReadPackageBytes(package, bytes, inSetup, error) || bytes.empty()) {
    err << "qxpack preview: cannot read " << package.string() << (error.empty() ? "" : ": " + error) << "\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    err << "qxpack preview: cannot make " << folder.string() << ": " << ec.message() << "\n";
    return 1;
  }
  Preview preview(folder, out, err, dpi);
  return preview.Run(std::move(bytes));
}

}  // namespace qxpack
