// The message queue of the simulated Windows: retrieval order, timers on the
// virtual clock, ranged peeking, quitting, painting and destruction.
#include <gtest/gtest.h>

#include "platform/sim/clock.h"
#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"
#include "recording_handler.h"

namespace {

using qxtest::MakePopup;
using qxtest::RecordingHandler;

class SimQueue : public ::testing::Test {
protected:
  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  RecordingHandler handler{gui};
  qxp::WindowHandle window = MakePopup(gui, &handler, 100, 100, 200, 150);
};

struct Tick {
  uint32_t time;
  uintptr_t id;
};

TEST_F(SimQueue, TimersFireOnTheVirtualClockInDueOrder) {
  // The wizard's opening timers: 700 ms and 100 ms, plus one set later that
  // falls due together with an older one.
  ASSERT_TRUE(gui.SetTimer(window, 2, 700));
  ASSERT_TRUE(gui.SetTimer(window, 5, 100));
  clock.Advance(50);
  ASSERT_TRUE(gui.SetTimer(window, 7, 250));  // due at 300, as timer 5 is
  const Tick expected[] = {{100, 5}, {200, 5}, {300, 5}, {300, 7}, {400, 5},
                           {500, 5}, {550, 7}, {600, 5}, {700, 2}, {700, 5}};
  for (const Tick& t : expected) {
    qxp::Message m;
    ASSERT_EQ(gui.GetNextMessage(m), 1);
    EXPECT_EQ(m.message, qxw::WM_TIMER);
    EXPECT_EQ(m.window, window);
    EXPECT_EQ(clock.Now(), t.time);
    EXPECT_EQ(m.wParam, t.id) << "at " << t.time;
  }
}

TEST_F(SimQueue, ALateLoopGetsOneTimerMessageAndKeepsThePeriod) {
  gui.SetTimer(window, 1, 100);
  clock.Advance(1000);
  qxp::Message m;
  ASSERT_EQ(gui.GetNextMessage(m), 1);
  EXPECT_EQ(clock.Now(), 1000u);
  EXPECT_FALSE(gui.PeekNextMessage(m, nullptr, 0, 0, true));
  ASSERT_EQ(gui.GetNextMessage(m), 1);
  EXPECT_EQ(clock.Now(), 1100u);
}

TEST_F(SimQueue, SetTimerAgainRestartsAndKillTimerStops) {
  gui.SetTimer(window, 1, 100);
  clock.Advance(60);
  gui.SetTimer(window, 1, 100);  // now due at 160
  gui.SetTimer(window, 2, 10);
  EXPECT_TRUE(gui.KillTimer(window, 2));
  EXPECT_FALSE(gui.KillTimer(window, 2));
  qxp::Message m;
  ASSERT_EQ(gui.GetNextMessage(m), 1);
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_EQ(clock.Now(), 160u);
  EXPECT_FALSE(gui.SetTimer(nullptr, 3, 100));
}

TEST_F(SimQueue, AWaitWithNothingToWaitForFails) {
  qxp::Message m;
  EXPECT_EQ(gui.GetNextMessage(m), -1);
  EXPECT_TRUE(gui.Starved());
}

TEST_F(SimQueue, ScheduledInputArrivesWhenTimeRunsToIt) {
  gui.ShowWindow(window, qxw::SW_SHOW);
  gui.RunPending();
  gui.At(5000, [&] { gui.Click(150, 120); });
  qxp::Message m;
  do {
    ASSERT_EQ(gui.GetNextMessage(m), 1);
    gui.DispatchToWindow(m);
  } while (m.message != qxw::WM_LBUTTONDOWN);
  EXPECT_EQ(clock.Now(), 5000u);
  EXPECT_EQ(qxw::XFromParam(m.lParam), 50);
  EXPECT_EQ(qxw::YFromParam(m.lParam), 20);
}

TEST_F(SimQueue, PostedMessagesComeBeforeInputQuitPaintAndTimers) {
  gui.ShowWindow(window, qxw::SW_SHOW);
  gui.RunPending();
  gui.SetTimer(window, 9, 10);
  clock.Advance(10);
  gui.MoveMouse(110, 110);
  gui.PostQuitMessage(3);
  gui.PostWindowMessage(window, qxw::WM_USER + 1, 0, 0);
  handler.seen.clear();
  // Invalidate: the window is painted again after a resize.
  gui.SetWindowPos(window, nullptr, 0, 0, 210, 150,
                   qxw::SWP_NOMOVE | qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE);
  const uint32_t expected[] = {qxw::WM_USER + 1, qxw::WM_MOUSEMOVE, qxw::WM_QUIT};
  for (uint32_t number : expected) {
    qxp::Message m;
    const int32_t r = gui.GetNextMessage(m);
    EXPECT_EQ(m.message, number);
    EXPECT_EQ(r, number == qxw::WM_QUIT ? 0 : 1);
  }
  EXPECT_EQ(gui.ExitCode(), 3);
  qxp::Message m;
  ASSERT_EQ(gui.GetNextMessage(m), 1);
  EXPECT_EQ(m.message, qxw::WM_PAINT);
  gui.ValidatePaint(window);
  ASSERT_EQ(gui.GetNextMessage(m), 1);
  EXPECT_EQ(m.message, qxw::WM_TIMER);
}

TEST_F(SimQueue, RangedPeekRemovesOnlyItsRange) {
  gui.ShowWindow(window, qxw::SW_SHOW);
  gui.RunPending();
  gui.PostWindowMessage(window, qxw::WM_USER, 0, 0);
  gui.MoveMouse(120, 120);
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.PressKey('A');
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.Wheel(120);  // 0x20A: outside the mouse range of the input flush
  gui.PostQuitMessage(0);

  // The input flush of a long run: mouse messages first, then keys.
  std::vector<uint32_t> removed;
  qxp::Message m;
  while (gui.PeekNextMessage(m, nullptr, qxw::WM_MOUSEMOVE, 0x209, true))
    removed.push_back(m.message);
  while (gui.PeekNextMessage(m, nullptr, qxw::WM_KEYDOWN, 0x108, true))
    removed.push_back(m.message);
  const std::vector<uint32_t> expectRemoved = {qxw::WM_MOUSEMOVE, qxw::WM_LBUTTONDOWN,
                                               qxw::WM_LBUTTONUP, qxw::WM_KEYDOWN, qxw::WM_KEYUP};
  EXPECT_EQ(removed, expectRemoved);

  std::vector<uint32_t> left;
  while (gui.PeekNextMessage(m, nullptr, 0, 0, true)) {
    left.push_back(m.message);
    if (m.message == qxw::WM_QUIT) break;
  }
  const std::vector<uint32_t> expectLeft = {qxw::WM_USER, qxw::WM_MOUSEWHEEL, qxw::WM_QUIT};
  EXPECT_EQ(left, expectLeft);
}

TEST_F(SimQueue, PeekWithoutRemoveLeavesTheMessage) {
  gui.PostWindowMessage(window, qxw::WM_USER, 7, 0);
  qxp::Message m;
  ASSERT_TRUE(gui.PeekNextMessage(m, window, qxw::WM_USER, qxw::WM_USER, false));
  ASSERT_TRUE(gui.PeekNextMessage(m, nullptr, 0, 0, true));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(gui.PeekNextMessage(m, nullptr, 0, 0, true));
}

TEST_F(SimQueue, ShowingEraseAtOnceAndPaintsFromTheQueue) {
  uint32_t changedFlags = 0;
  handler.answer = [&](qxp::WindowHandle, uint32_t message, uintptr_t,
                       intptr_t lParam) -> std::optional<intptr_t> {
    if (message == qxw::WM_WINDOWPOSCHANGED)
      changedFlags = reinterpret_cast<const qxp::WindowPos*>(lParam)->flags;
    return std::nullopt;
  };
  gui.ShowWindow(window, qxw::SW_SHOW);
  const std::vector<uint32_t> shown = handler.Numbers({qxw::WM_NCACTIVATE, qxw::WM_SETFOCUS});
  const std::vector<uint32_t> expected = {qxw::WM_SHOWWINDOW,  qxw::WM_WINDOWPOSCHANGING,
                                          qxw::WM_ACTIVATEAPP, qxw::WM_ACTIVATE,
                                          qxw::WM_ERASEBKGND,  qxw::WM_WINDOWPOSCHANGED};
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(changedFlags & qxw::SWP_SHOWWINDOW);
  EXPECT_EQ(gui.GetFocus(), window);

  handler.seen.clear();
  EXPECT_TRUE(gui.UpdateWindow(window));
  EXPECT_EQ(handler.Numbers(), (std::vector<uint32_t>{qxw::WM_PAINT}));  // the default validates
  qxp::Message m;
  EXPECT_FALSE(gui.PeekNextMessage(m, nullptr, 0, 0, true));
}

TEST_F(SimQueue, DestroyingTakesOwnedWindowsFirstAndClearsTheirTimers) {
  RecordingHandler ownedHandler{gui};
  const qxp::WindowHandle owned = MakePopup(gui, &ownedHandler, 0, 0, 10, 10, window);
  EXPECT_EQ(gui.GetParent(owned), window);
  std::vector<qxp::WindowHandle> order;
  auto note = [&](qxp::WindowHandle w, uint32_t message, uintptr_t,
                  intptr_t) -> std::optional<intptr_t> {
    if (message == qxw::WM_DESTROY) {
      order.push_back(w);
      if (w == window) gui.PostQuitMessage(0);
    }
    return std::nullopt;
  };
  handler.answer = note;
  ownedHandler.answer = note;
  gui.SetTimer(window, 1, 100);
  gui.PostWindowMessage(window, qxw::WM_USER, 0, 0);
  EXPECT_TRUE(gui.DestroyWindow(window));
  EXPECT_EQ(order, (std::vector<qxp::WindowHandle>{owned, window}));
  EXPECT_FALSE(gui.IsWindow(window));
  EXPECT_FALSE(gui.IsWindow(owned));
  EXPECT_FALSE(gui.DestroyWindow(window));
  qxp::Message m;
  EXPECT_EQ(gui.GetNextMessage(m), 0);  // neither the posted message nor the timer is left
  EXPECT_TRUE(gui.UnregisterWindowClass("Test Frame"));
}

TEST_F(SimQueue, ClassesAreCaseInsensitiveAndStayWhileWindowsUseThem) {
  EXPECT_FALSE(gui.RegisterWindowClass("TEST FRAME", 0, true));
  EXPECT_FALSE(gui.UnregisterWindowClass("test frame"));
  qxp::WindowParams desc;
  desc.className = "No Such Class";
  EXPECT_EQ(gui.CreateNativeWindow(desc), nullptr);
}

}  // namespace

namespace {

// A window with a drop shadow that follows it, as the skinned window keeps
// one: shown behind it when it shows, moved along on WM_MOVE, gone with it.
TEST(SimShadowedWindow, TheShadowFollowsAndTheLoopEndsWithTheWindow) {
  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  RecordingHandler handler{gui};
  RecordingHandler shadowHandler{gui};
  qxp::WindowHandle shadow = nullptr;
  const qxp::WindowHandle window = MakePopup(gui, &handler, 300, 200, 100, 80);
  shadow = MakePopup(gui, &shadowHandler, 292, 192, 122, 102, window,
                     qxw::WS_EX_NOACTIVATE | qxw::WS_EX_LAYERED | qxw::WS_EX_TRANSPARENT);
  auto showShadow = [&] {
    if (gui.IsWindowVisible(window)) {
      gui.SetWindowPos(shadow, window, 0, 0, 0, 0,
                       qxw::SWP_NOSIZE | qxw::SWP_NOMOVE | qxw::SWP_NOACTIVATE |
                           qxw::SWP_SHOWWINDOW);
    }
  };
  handler.answer = [&](qxp::WindowHandle w, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) -> std::optional<intptr_t> {
    switch (message) {
      case qxw::WM_WINDOWPOSCHANGED:
        if (reinterpret_cast<const qxp::WindowPos*>(lParam)->flags & qxw::SWP_SHOWWINDOW) {
          showShadow();
        }
        return std::nullopt;
      case qxw::WM_ACTIVATEAPP:
        if (wParam) showShadow();
        return std::nullopt;
      case qxw::WM_MOVE: {
        qxp::Rect r;
        gui.GetWindowRect(w, r);
        gui.MoveWindow(shadow, r.left - 8, r.top - 8, 122, 102, false);
        return 0;
      }
      case qxw::WM_NCHITTEST:
        return qxw::HTCAPTION;
      case qxw::WM_DESTROY:
        gui.PostQuitMessage(0);
        return 0;
      default:
        return std::nullopt;
    }
  };
  gui.ShowWindow(window, qxw::SW_SHOW);
  EXPECT_TRUE(gui.IsWindowVisible(shadow));
  EXPECT_EQ(gui.ZOrder(), (std::vector<qxp::WindowHandle>{window, shadow}));
  EXPECT_EQ(gui.ActiveWindow(), window);

  // Drag the window by 50, 30, then close it at 2 s.
  gui.MoveMouse(350, 210);
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.MoveMouse(400, 240);
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.At(2000, [&] { gui.PostWindowMessage(window, qxw::WM_CLOSE, 0, 0); });
  qxp::Message m;
  int32_t result;
  // WM_EXITSIZEMOVE is sent, not posted: it ends the drag inside a dispatch.
  while (handler.Only(qxw::WM_EXITSIZEMOVE).empty() && (result = gui.GetNextMessage(m)) == 1) {
    gui.TranslateMessage(m);
    gui.DispatchToWindow(m);
  }
  qxp::Rect r;
  ASSERT_TRUE(gui.GetWindowRect(shadow, r));
  EXPECT_EQ(r.left, 342);
  EXPECT_EQ(r.top, 222);
  while ((result = gui.GetNextMessage(m)) == 1) gui.DispatchToWindow(m);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(clock.Now(), 2000u);
  EXPECT_FALSE(gui.IsWindow(shadow));
  EXPECT_TRUE(gui.Misuses().empty());
}

}  // namespace
