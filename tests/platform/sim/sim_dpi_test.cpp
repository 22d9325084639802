// Display scale of the simulated Windows: the DPI of a window's monitor and
// WM_DPICHANGED when the monitor's scale changes or the window moves to a
// monitor of another scale.
#include <gtest/gtest.h>

#include "platform/sim/clock.h"
#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"
#include "recording_handler.h"

namespace {

using qxtest::MakePopup;
using qxtest::RecordingHandler;

class SimDpi : public ::testing::Test {
protected:
  // The left half of the screen at 100 %, the right half at 200 %.
  void TwoMonitors() {
    gui.SetMonitors({{{0, 0, 512, 768}, 96}, {{512, 0, 1024, 768}, 192}});
    handler.seen.clear();
  }

  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  RecordingHandler handler{gui};
  qxp::WindowHandle window = MakePopup(gui, &handler, 100, 100, 200, 100);
};

TEST_F(SimDpi, AWindowAndARectangleAnswerTheScaleOfTheirMonitor) {
  EXPECT_EQ(gui.GetWindowDpi(window), 96u);
  EXPECT_EQ(gui.GetWindowDpi(nullptr), 0u);
  TwoMonitors();
  struct Case {
    qxp::Rect probe;
    uint32_t dpi;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, 96},
      {{600, 0, 700, 10}, 192},
      {{400, 0, 700, 10}, 192},     // the larger part on the right
      {{400, 0, 600, 10}, 96},      // equal parts: the first monitor
      {{2000, 100, 2010, 110}, 192},  // off every monitor: the nearest
      {{-300, 100, -200, 110}, 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gui.GetNearestDpi(c.probe), c.dpi) << c.probe.left << "," << c.probe.right;
  }
  qxp::Rect work;
  ASSERT_TRUE(gui.GetNearestWorkArea({600, 0, 700, 10}, work));
  EXPECT_EQ(work.left, 512);
  EXPECT_EQ(work.bottom, 768);
}

TEST_F(SimDpi, ANewScaleOfTheMonitorSuggestsTheSameTopLeftAtTheNewSize) {
  qxp::Rect suggested{};
  handler.answer = [&](qxp::WindowHandle, uint32_t message, uintptr_t, intptr_t lParam)
      -> std::optional<intptr_t> {
    if (message == qxw::WM_DPICHANGED) suggested = *reinterpret_cast<qxp::Rect*>(lParam);
    return std::nullopt;
  };
  gui.SetDisplayDpi(144);
  const std::vector<qxp::Message> changes = handler.Only(qxw::WM_DPICHANGED);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].wParam, qxw::MakeLong(144, 144));
  EXPECT_EQ(suggested.left, 100);
  EXPECT_EQ(suggested.top, 100);
  EXPECT_EQ(suggested.right, 100 + 300);
  EXPECT_EQ(suggested.bottom, 100 + 150);
  EXPECT_EQ(gui.GetWindowDpi(window), 144u);
  handler.seen.clear();
  gui.SetDisplayDpi(144);
  EXPECT_TRUE(handler.Only(qxw::WM_DPICHANGED).empty()) << "the same scale again";
}

TEST_F(SimDpi, MovingToAnotherMonitorAnnouncesItsScaleOnce) {
  TwoMonitors();
  ASSERT_EQ(gui.GetWindowDpi(window), 96u);
  qxp::Rect seen{};
  handler.answer = [&](qxp::WindowHandle w, uint32_t message, uintptr_t, intptr_t lParam)
      -> std::optional<intptr_t> {
    if (message != qxw::WM_DPICHANGED) return std::nullopt;
    // As a window does: take the suggested rectangle.
    seen = *reinterpret_cast<qxp::Rect*>(lParam);
    gui.SetWindowPos(w, nullptr, seen.left, seen.top, seen.right - seen.left,
                     seen.bottom - seen.top, qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE);
    return 0;
  };
  ASSERT_TRUE(gui.MoveWindow(window, 700, 100, 200, 100, false));
  ASSERT_EQ(handler.Only(qxw::WM_DPICHANGED).size(), 1u);
  EXPECT_EQ(seen.left, 700);
  EXPECT_EQ(seen.right, 700 + 400);
  EXPECT_EQ(seen.bottom, 100 + 200);
  qxp::Rect now;
  ASSERT_TRUE(gui.GetWindowRect(window, now));
  EXPECT_EQ(now.right - now.left, 400);
  EXPECT_EQ(gui.GetWindowDpi(window), 192u);

  handler.seen.clear();
  ASSERT_TRUE(gui.MoveWindow(window, 0, 100, 400, 200, false));
  const std::vector<qxp::Message> back = handler.Only(qxw::WM_DPICHANGED);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].wParam, qxw::MakeLong(96, 96));
  EXPECT_EQ(seen.right - seen.left, 200);
}

TEST_F(SimDpi, AChildAnswersTheScaleOfItsTopLevelWindowAndGetsNoMessage) {
  RecordingHandler childHandler{gui};
  qxp::WindowParams desc;
  desc.className = "EDIT";
  desc.style = qxw::WS_CHILD | qxw::WS_VISIBLE;
  desc.x = 10;
  desc.y = 10;
  desc.width = 50;
  desc.height = 20;
  desc.parent = window;
  const qxp::WindowHandle edit = gui.CreateNativeWindow(desc);
  ASSERT_NE(edit, nullptr);
  gui.SetWindowHandler(edit, &childHandler);
  gui.SetDisplayDpi(192);
  EXPECT_EQ(gui.GetWindowDpi(edit), 192u);
  EXPECT_TRUE(childHandler.Only(qxw::WM_DPICHANGED).empty());
  EXPECT_EQ(handler.Only(qxw::WM_DPICHANGED).size(), 1u);
}

}  // namespace
