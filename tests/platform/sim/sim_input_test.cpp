// Input of the simulated Windows: hit testing by region with WM_NCHITTEST,
// capture, the caption drag, disabled windows, keys, focus and the edit field.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sim/clock.h"
#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"
#include "recording_handler.h"

namespace {

using qxsim::MouseButton;
using qxtest::MakePopup;
using qxtest::RecordingHandler;

class SimInput : public ::testing::Test {
protected:
  void SetUp() override {
    gui.ShowWindow(below, qxw::SW_SHOW);
    gui.ShowWindow(window, qxw::SW_SHOW);
    gui.RunPending();
    handler.seen.clear();
    belowHandler.seen.clear();
  }

  // A region with a notch: the window without its top-left 20 × 20 corner.
  void Notch() {
    const qxp::RegionHandle whole = gui.CreateRectRegion(0, 0, 200, 100);
    const qxp::RegionHandle corner = gui.CreateRectRegion(0, 0, 20, 20);
    ASSERT_EQ(gui.CombineRegion(whole, whole, corner, qxw::RGN_DIFF), qxw::COMPLEXREGION);
    gui.FreeRegion(corner);
    ASSERT_TRUE(gui.SetWindowRegion(window, whole, false));
  }

  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  RecordingHandler belowHandler{gui};
  RecordingHandler handler{gui};
  qxp::WindowHandle below = MakePopup(gui, &belowHandler, 0, 0, 400, 300);
  qxp::WindowHandle window = MakePopup(gui, &handler, 100, 100, 200, 100);
};

struct HitCase {
  qxp::Point screen;
  bool toWindow;  // else to the window below
  int32_t x, y;   // client point of the WM_LBUTTONDOWN
};

TEST_F(SimInput, ClicksGoWhereTheRegionIs) {
  Notch();
  const HitCase cases[] = {
      {{150, 150}, true, 50, 50},
      {{105, 105}, false, 105, 105},  // in the notch: the window below
      {{120, 105}, true, 20, 5},
      {{299, 199}, true, 199, 99},
      {{300, 150}, false, 300, 150},  // right of the window
  };
  for (const HitCase& c : cases) {
    gui.SetForeground(window);  // a click below raised the window below
    handler.seen.clear();
    belowHandler.seen.clear();
    gui.Click(c.screen.x, c.screen.y);
    gui.RunPending();
    RecordingHandler& got = c.toWindow ? handler : belowHandler;
    RecordingHandler& other = c.toWindow ? belowHandler : handler;
    const auto downs = got.Only(qxw::WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u) << c.screen.x << "," << c.screen.y;
    EXPECT_EQ(qxw::XFromParam(downs[0].lParam), c.x);
    EXPECT_EQ(qxw::YFromParam(downs[0].lParam), c.y);
    EXPECT_TRUE(downs[0].wParam & qxw::MK_LBUTTON);
    EXPECT_TRUE(other.Only(qxw::WM_LBUTTONDOWN).empty());
    // Windows asks the window itself, in screen coordinates.
    const auto asked = got.Only(qxw::WM_NCHITTEST);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(qxw::XFromParam(asked[0].lParam), c.screen.x);
    EXPECT_EQ(qxw::YFromParam(asked[0].lParam), c.screen.y);
  }
}

TEST_F(SimInput, TransparentHitTestAndClickThroughLayeredWindowsPassBelow) {
  handler.answer = [](qxp::WindowHandle, uint32_t message, uintptr_t,
                      intptr_t) -> std::optional<intptr_t> {
    if (message == qxw::WM_NCHITTEST) return qxw::HTTRANSPARENT;
    return std::nullopt;
  };
  gui.Click(150, 150);
  gui.RunPending();
  EXPECT_EQ(belowHandler.Only(qxw::WM_LBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(handler.Only(qxw::WM_LBUTTONDOWN).empty());

  RecordingHandler shadowHandler{gui};
  const qxp::WindowHandle shadow =
      MakePopup(gui, &shadowHandler, 0, 0, 400, 300, below,
                qxw::WS_EX_LAYERED | qxw::WS_EX_TRANSPARENT | qxw::WS_EX_NOACTIVATE);
  gui.ShowWindow(shadow, qxw::SW_SHOWNA);
  EXPECT_EQ(gui.WindowFromPoint({50, 50}), below);
  gui.Click(50, 50);
  gui.RunPending();
  EXPECT_TRUE(shadowHandler.Only(qxw::WM_LBUTTONDOWN).empty());
  EXPECT_EQ(belowHandler.Only(qxw::WM_LBUTTONDOWN).size(), 2u);
}

TEST_F(SimInput, CaptureKeepsTheMouseUntilReleased) {
  handler.answer = [&](qxp::WindowHandle w, uint32_t message, uintptr_t,
                       intptr_t) -> std::optional<intptr_t> {
    if (message == qxw::WM_LBUTTONDOWN) gui.SetCapture(w);
    if (message == qxw::WM_LBUTTONUP) gui.ReleaseCapture();
    return std::nullopt;
  };
  gui.MoveMouse(150, 150);
  gui.PressButton(MouseButton::kLeft);
  gui.MoveMouse(20, 30);  // over the window below
  gui.ReleaseButton(MouseButton::kLeft);
  gui.MoveMouse(25, 30);
  gui.RunPending();
  const auto moves = handler.Only(qxw::WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(qxw::XFromParam(moves[1].lParam), -80);
  EXPECT_EQ(qxw::YFromParam(moves[1].lParam), -70);
  const auto ups = handler.Only(qxw::WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_FALSE(ups[0].wParam & qxw::MK_LBUTTON);
  // ReleaseCapture tells the holder too.
  const auto changed = handler.Only(qxw::WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].lParam, 0);
  EXPECT_EQ(belowHandler.Only(qxw::WM_MOUSEMOVE).size(), 1u);
  EXPECT_TRUE(belowHandler.Only(qxw::WM_LBUTTONUP).empty());
}

TEST_F(SimInput, AnotherWindowTakingTheCaptureTellsTheHolder) {
  gui.SetCapture(window);
  EXPECT_EQ(gui.SetCapture(below), window);
  const auto changed = handler.Only(qxw::WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].lParam, qxp::ValueOf(below));
  EXPECT_EQ(gui.GetCapture(), below);
}

TEST_F(SimInput, DraggingACaptionMovesTheWindow) {
  handler.answer = [](qxp::WindowHandle, uint32_t message, uintptr_t,
                      intptr_t lParam) -> std::optional<intptr_t> {
    if (message == qxw::WM_NCHITTEST && qxw::YFromParam(lParam) < 120) return qxw::HTCAPTION;
    return std::nullopt;
  };
  gui.MoveMouse(150, 110);
  gui.PressButton(MouseButton::kLeft);
  gui.MoveMouse(170, 140);
  gui.MoveMouse(180, 150);
  gui.ReleaseButton(MouseButton::kLeft);
  gui.RunPending();
  qxp::Rect r;
  ASSERT_TRUE(gui.GetWindowRect(window, r));
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 140);
  const auto numbers = handler.Numbers();
  auto count = [&](uint32_t n) { return std::count(numbers.begin(), numbers.end(), n); };
  EXPECT_EQ(count(qxw::WM_NCLBUTTONDOWN), 1);
  EXPECT_EQ(count(qxw::WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(count(qxw::WM_EXITSIZEMOVE), 1);
  EXPECT_EQ(count(qxw::WM_LBUTTONDOWN), 0);
  EXPECT_EQ(count(qxw::WM_LBUTTONUP), 0);
  const auto moved = handler.Only(qxw::WM_MOVE);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(qxw::XFromParam(moved.back().lParam), 130);
  EXPECT_EQ(gui.GetCapture(), nullptr);
}

TEST_F(SimInput, ADisabledWindowGetsOnlyTheCursorQuestion) {
  gui.EnableWindow(window, false);
  EXPECT_FALSE(gui.IsWindowEnabled(window));
  gui.Click(150, 150);
  gui.RunPending();
  EXPECT_TRUE(handler.Only(qxw::WM_LBUTTONDOWN).empty());
  EXPECT_TRUE(belowHandler.Only(qxw::WM_LBUTTONDOWN).empty());
  const auto cursor = handler.Only(qxw::WM_SETCURSOR);
  ASSERT_EQ(cursor.size(), 3u);  // for the move, the press and the release
  EXPECT_EQ(static_cast<int16_t>(qxw::LowWord(static_cast<uintptr_t>(cursor[1].lParam))),
            qxw::HTERROR);
  EXPECT_EQ(qxw::HighWord(static_cast<uintptr_t>(cursor[1].lParam)), qxw::WM_LBUTTONDOWN);
  EXPECT_EQ(gui.Beeps().size(), 1u);  // the default handling of the press
  EXPECT_TRUE(gui.EnableWindow(window, true));
}

TEST_F(SimInput, KeysGoToTheFocusWithTheirModifierState) {
  gui.SetFocus(window);
  gui.KeyDown(qxw::VK_SHIFT);
  gui.PressKey('Q');
  gui.KeyUp(qxw::VK_SHIFT);
  gui.KeyDown(qxw::VK_MENU);
  gui.PressKey('F');
  gui.KeyUp(qxw::VK_MENU);
  gui.PressKey(qxw::VK_F10);
  std::vector<int16_t> shiftAtQ;
  handler.answer = [&](qxp::WindowHandle, uint32_t message, uintptr_t wParam,
                       intptr_t) -> std::optional<intptr_t> {
    if (message == qxw::WM_KEYDOWN && wParam == 'Q')
      shiftAtQ.push_back(gui.GetKeyState(qxw::VK_SHIFT));
    return std::nullopt;
  };
  gui.RunPending();
  ASSERT_EQ(shiftAtQ.size(), 1u);
  EXPECT_LT(shiftAtQ[0], 0);  // high bit: down
  EXPECT_GE(gui.GetKeyState(qxw::VK_SHIFT), 0);
  const auto chars = handler.Only(qxw::WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, static_cast<uintptr_t>('Q'));
  const auto sys = handler.Only(qxw::WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 3u);  // Alt, F with Alt, F10
  EXPECT_EQ(sys[1].wParam, static_cast<uintptr_t>('F'));
  EXPECT_TRUE(static_cast<uint32_t>(sys[1].lParam) & (1u << 29));
  EXPECT_EQ(sys[2].wParam, static_cast<uintptr_t>(qxw::VK_F10));
  EXPECT_EQ(handler.Only(qxw::WM_SYSCHAR).size(), 1u);
}

TEST_F(SimInput, TheWheelGoesToTheFocusWithItsDelta) {
  gui.SetFocus(window);
  gui.MoveMouse(10, 10);  // over the window below
  gui.Wheel(-240);
  gui.RunPending();
  const auto wheel = handler.Only(qxw::WM_MOUSEWHEEL);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(static_cast<int16_t>(qxw::HighWord(wheel[0].wParam)), -240);
  EXPECT_EQ(qxw::XFromParam(wheel[0].lParam), 10);  // screen coordinates
}

TEST_F(SimInput, ActivationFollowsTheForeground) {
  EXPECT_EQ(gui.ActiveWindow(), window);
  gui.SetForeground(nullptr);
  const auto app = handler.Only(qxw::WM_ACTIVATEAPP);
  ASSERT_EQ(app.size(), 1u);
  EXPECT_EQ(app[0].wParam, 0u);
  EXPECT_EQ(qxw::LowWord(handler.Only(qxw::WM_ACTIVATE).back().wParam), qxw::WA_INACTIVE);
  EXPECT_EQ(gui.GetFocus(), nullptr);
  // A click brings the application back: WM_MOUSEACTIVATE, then activation.
  handler.seen.clear();
  gui.Click(150, 150);
  gui.RunPending();
  EXPECT_EQ(gui.ActiveWindow(), window);
  EXPECT_EQ(handler.Only(qxw::WM_MOUSEACTIVATE).size(), 1u);
  EXPECT_EQ(qxw::LowWord(handler.Only(qxw::WM_ACTIVATE).back().wParam), qxw::WA_CLICKACTIVE);
  EXPECT_EQ(handler.Only(qxw::WM_ACTIVATEAPP).back().wParam, 1u);
}

TEST_F(SimInput, InsertAfterPutsAWindowDirectlyBelow) {
  RecordingHandler shadowHandler{gui};
  const qxp::WindowHandle shadow = MakePopup(gui, &shadowHandler, 92, 92, 222, 122, window,
                                             qxw::WS_EX_LAYERED | qxw::WS_EX_NOACTIVATE);
  ASSERT_TRUE(gui.SetWindowPos(
      shadow, window, 0, 0, 0, 0,
      qxw::SWP_NOSIZE | qxw::SWP_NOMOVE | qxw::SWP_NOACTIVATE | qxw::SWP_SHOWWINDOW));
  EXPECT_EQ(gui.ZOrder(), (std::vector<qxp::WindowHandle>{window, shadow, below}));
  EXPECT_TRUE(gui.IsWindowVisible(shadow));
  EXPECT_EQ(gui.ActiveWindow(), window);
  EXPECT_FALSE(gui.SetWindowPos(shadow, qxp::HandleFrom<qxp::WindowHandle>(0x7777), 0, 0, 0, 0,
                                qxw::SWP_NOSIZE | qxw::SWP_NOMOVE));
}

class SimEdit : public SimInput {
protected:
  void SetUp() override {
    SimInput::SetUp();
    qxp::WindowParams desc;
    desc.className = "EDIT";
    desc.title = "EditCtrl";
    desc.style = 0x40001480;
    desc.x = 56;
    desc.y = 6;
    desc.width = 100;
    desc.height = 19;
    desc.parent = window;
    edit = gui.CreateNativeWindow(desc);
    ASSERT_NE(edit, nullptr);
    handler.answer = [this](qxp::WindowHandle, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) -> std::optional<intptr_t> {
      if (message == qxw::WM_COMMAND && qxw::HighWord(wParam) == qxw::EN_CHANGE &&
          lParam == qxp::ValueOf(edit)) {
        ++changes;
      }
      return std::nullopt;
    };
  }

  std::string Text() {
    char buffer[1000];
    gui.GetText(edit, buffer, sizeof buffer);
    return buffer;
  }

  qxp::WindowHandle edit = nullptr;
  int changes = 0;
};

TEST_F(SimEdit, TextSetOrTypedTellsTheParent) {
  EXPECT_EQ(Text(), "EditCtrl");
  EXPECT_FALSE(gui.IsWindowVisible(edit));
  ASSERT_TRUE(gui.SetText(edit, "C:\\Program Files\\"));
  EXPECT_EQ(changes, 1);
  gui.ShowWindow(edit, qxw::SW_SHOW);
  gui.Click(160, 110);  // into the field: it takes the focus
  gui.TypeText("Qx");
  gui.PressKey(qxw::VK_BACK);
  gui.RunPending();
  EXPECT_EQ(gui.GetFocus(), edit);
  EXPECT_EQ(Text(), "C:\\Program Files\\Q");
  EXPECT_EQ(changes, 4);
  // Typed keys reach the field, not its parent.
  EXPECT_TRUE(handler.Only(qxw::WM_CHAR).empty());
}

TEST_F(SimEdit, ADisabledFieldTakesNoTypingAndGetTextStaysInItsBuffer) {
  gui.SetText(edit, "abcdef");
  gui.SetFocus(edit);
  gui.EnableWindow(edit, false);
  EXPECT_EQ(gui.GetFocus(), nullptr);
  gui.SendWindowMessage(edit, qxw::WM_CHAR, 'z', 1);
  EXPECT_EQ(Text(), "abcdef");
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(gui.GetText(edit, small, 4), 3);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(gui.GetText(edit, small, 0), 0);
}

TEST_F(SimEdit, TheCursorOverTheFieldAsksTheParentFirst) {
  gui.ShowWindow(edit, qxw::SW_SHOW);
  gui.MoveMouse(160, 110);
  gui.RunPending();
  EXPECT_EQ(gui.Cursor(), qxp::CursorShape::kIBeam);
  EXPECT_FALSE(handler.Only(qxw::WM_SETCURSOR).empty());
  handler.answer = [&](qxp::WindowHandle, uint32_t message, uintptr_t,
                       intptr_t) -> std::optional<intptr_t> {
    if (message != qxw::WM_SETCURSOR) return std::nullopt;
    gui.SetCursorShape(qxp::CursorShape::kArrow);
    return 1;
  };
  gui.MoveMouse(161, 110);
  gui.RunPending();
  EXPECT_EQ(gui.Cursor(), qxp::CursorShape::kArrow);
}

TEST_F(SimEdit, SubclassingPutsAHandlerInFrontOfTheOldOne) {
  RecordingHandler hook{gui};
  qxp::IWindowHandler* previous = gui.SetWindowHandler(window, &hook);
  EXPECT_EQ(previous, &handler);
  hook.answer = [&](qxp::WindowHandle w, uint32_t message, uintptr_t wParam,
                    intptr_t lParam) -> std::optional<intptr_t> {
    if (message == qxw::WM_CTLCOLOREDIT) return 0;
    return previous->OnMessage(w, message, wParam, lParam);
  };
  gui.SetText(edit, "D:\\");
  EXPECT_EQ(changes, 1);  // forwarded to the old handler
  EXPECT_EQ(hook.Only(qxw::WM_COMMAND).size(), 1u);

  // The field's own procedure stays behind a handler put in front of it.
  RecordingHandler editHook{gui};
  qxp::IWindowHandler* editProcedure = gui.SetWindowHandler(edit, &editHook);
  ASSERT_NE(editProcedure, nullptr);
  editHook.answer = [&](qxp::WindowHandle w, uint32_t message, uintptr_t wParam,
                        intptr_t lParam) -> std::optional<intptr_t> {
    return editProcedure->OnMessage(w, message, wParam, lParam);
  };
  gui.SetText(edit, "E:\\");
  EXPECT_EQ(editHook.Only(qxw::WM_SETTEXT).size(), 1u);
  EXPECT_EQ(Text(), "E:\\");
  EXPECT_EQ(gui.SetWindowHandler(below, nullptr), &belowHandler);
  EXPECT_EQ(gui.SetWindowHandler(below, &belowHandler), nullptr);
}

TEST(SimMisuse, HandlesGivenAwayOrFreedAreRefusedAndRecorded) {
  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  RecordingHandler handler{gui};
  const qxp::WindowHandle window = MakePopup(gui, &handler, 0, 0, 50, 50);
  const qxp::RegionHandle region = gui.CreateRectRegion(0, 0, 49, 49);
  ASSERT_TRUE(gui.SetWindowRegion(window, region, false));
  EXPECT_EQ(gui.OffsetRegion(region, 1, 1), qxw::RGN_ERROR);
  gui.FreeRegion(region);
  const qxp::BrushHandle brush = gui.CreateSolidBrush(0x7DA4A0);
  gui.FreeBrush(brush);
  gui.FreeBrush(brush);
  ASSERT_EQ(gui.Misuses().size(), 3u);
  EXPECT_NE(gui.Misuses()[0].find("belongs to the system"), std::string::npos);
  EXPECT_NE(gui.Misuses()[2].find("freed"), std::string::npos);
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
  EXPECT_TRUE(gui.RegionContains(window, 48, 48));
  EXPECT_FALSE(gui.RegionContains(window, 49, 10));
}

}  // namespace
