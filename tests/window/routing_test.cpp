// The routing of mouse, wheel, key, character and timer events between the
// window and its controls, driven through the simulated Windows' input.
#include <gtest/gtest.h>

#include "tests/window/window_fixture.h"

namespace qxtest {
namespace {

using Lines = std::vector<std::string>;

// Fixture for the event tests. Each test starts with a fresh window, A as control 0, B as control
// 1 and an empty log. The helpers take window coordinates and add 100, because the simulated mouse
// works in screen coordinates. Tests then compare log lines, and the numbers in a mouse line are
// again window coordinates.
class Routing : public WindowTest {
protected:
  // Window at (100, 100), 300 x 200; controls "A" (button) at window
  // (10, 10)-(60, 40) and "B" (button) at (40, 20)-(100, 60) overlapping it.
  void SetUp() override {
    WindowTest::SetUp();
    // Controls are created by the name of their skin folder. C and E get folders here too, so that
    // single tests can add them later.
    PlainWindow(SkinPackage()
                    .AddFolder("UIResources>Buttons>A")
                    .AddFolder("UIResources>Buttons>B")
                    .AddFolder("UIResources>Buttons>C")
                    .AddFolder("UIResources>Edits>E")
                    .Build());
    a = &AddControl(qxctl::kButton, "A", {10, 10, 60, 40});
    b = &AddControl(qxctl::kButton, "B", {40, 20, 100, 60});
    // Drops what was logged during creation, so that tests can compare the log with exact lists.
    log.Clear();
  }
  // A click at window coordinates, after ms of quiet.
  void ClickAt(int32_t x, int32_t y, uint32_t ms = 1000) {
    // The default second of quiet keeps a click from joining the one before it. A test that wants
    // a double click passes a shorter time.
    clock.Advance(ms);
    gui.Click(100 + x, 100 + y);
    // The click only takes effect in the log once the pending messages have run.
    gui.RunPending();
  }
  void MoveTo(int32_t x, int32_t y) {
    gui.MoveMouse(100 + x, 100 + y);
    gui.RunPending();
  }

  TestControl* a = nullptr;
  TestControl* b = nullptr;
};

// The first press follows 1000 ms of quiet, the others come 300 ms apart, under the limit of 500.
// Press two is the double and press three the triple. The fourth is a plain press again, hence
// four downs but one double and one triple.
TEST_F(Routing, DoubleTripleAndFourthPress) {
  system.SetDoubleClickTime(500);
  ClickAt(20, 20);
  ClickAt(21, 22, 300);
  ClickAt(20, 20, 300);
  ClickAt(20, 20, 300);
  EXPECT_EQ(log.Only("A down").size(), 4u);
  EXPECT_EQ(log.Only("A double"), Lines{"A double 21,22"});
  EXPECT_EQ(log.Only("A triple"), Lines{"A triple 20,20"});
  EXPECT_EQ(log.Only("window double"), Lines{"window double 21,22"});
  EXPECT_EQ(log.Only("window triple"), Lines{"window triple 20,20"});
  // The window's press comes after the control's, the double click after both.
  const Lines& lines = log.Lines();
  // Gives the position of a line in the log, or the log's size when the line is absent. An absent
  // left-hand line therefore fails the comparisons below.
  const auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_LT(at("A double 21,22"), at("window double 21,22"));
  EXPECT_LT(at("window down 21,22,0"), at("A double 21,22"));
}

// The gaps of 100 ms would allow a double click, so distance alone decides. The second press is 5
// pixels to the right of the first and the third 5 pixels below the second, while the 1 and 2
// pixels of the test above still counted.
TEST_F(Routing, APressFivePixelsAwayIsPlain) {
  ClickAt(20, 20);
  ClickAt(25, 20, 100);
  ClickAt(25, 25, 100);
  EXPECT_TRUE(log.Only("A double").empty());
  EXPECT_TRUE(log.Only("window double").empty());
}

TEST_F(Routing, OverlappingControlsAreAskedFromTheTop) {
  // The point (50, 30) lies in both rectangles. B was added last and is on top, so it is asked
  // first and must decline before A gets the press.
  b->handleDown = false;
  ClickAt(50, 30);
  EXPECT_EQ(log.Only("B down"), Lines{"B down 50,30,0"});
  EXPECT_EQ(log.Only("A down"), Lines{"A down 50,30,0"});
  const Lines& lines = log.Lines();
  EXPECT_LT(std::find(lines.begin(), lines.end(), "B down 50,30,0"),
            std::find(lines.begin(), lines.end(), "A down 50,30,0"));
  // A handled the press: it has the focus; the release went to it only.
  EXPECT_EQ(window->GetFocusControl(), 0);
  EXPECT_EQ(log.Only("A up"), Lines{"A up 50,30,0"});
  EXPECT_TRUE(log.Only("B up").empty());

  // Neither handles it: the last hit stays the pressed control, the focus
  // goes, and the window's own press still runs.
  a->handleDown = false;
  log.Clear();
  clock.Advance(1000);
  gui.MoveMouse(150, 130);
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  // With both declining, B is asked first and A last, so the pressed control is A, number 0.
  EXPECT_EQ(window->GetPressedControl(), 0);
  EXPECT_EQ(window->GetFocusControl(), -1);
  EXPECT_EQ(log.Only("window down"), Lines{"window down 50,30,0"});
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
}

TEST_F(Routing, APressOnEmptyAreaClearsTheFocus) {
  // Gives A the focus first, so that the -1 after the second click shows a real change.
  ClickAt(20, 20);
  ASSERT_EQ(window->GetFocusControl(), 0);
  ClickAt(200, 150);
  EXPECT_EQ(window->GetFocusControl(), -1);
  EXPECT_EQ(log.Only("window down").back(), "window down 200,150,0");
  EXPECT_EQ(log.Only("window up").back(), "window up 200,150,0");
}

TEST_F(Routing, ThePressedControlGetsTheReleaseWhereverThePointerIs) {
  MoveTo(20, 20);
  log.Clear();
  gui.PressButton(qxsim::MouseButton::kLeft);
  // (250, 180) is inside the window but outside A. The move still goes to A because the button
  // went down on it.
  MoveTo(250, 180);
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  EXPECT_EQ(log.Only("A move"), Lines{"A move 250,180,0"});
  EXPECT_EQ(log.Only("A up"), Lines{"A up 250,180,0"});
  EXPECT_EQ(window->GetPressedControl(), -1);
}

TEST_F(Routing, LosingTheCaptureReleasesThePressedControl) {
  MoveTo(20, 20);
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  // The press itself must have taken the capture, or there would be nothing to lose below.
  ASSERT_EQ(gui.GetCapture(), window->GetHwnd());
  qxp::WindowParams desc;
  desc.className = CQXF_Window::kWindowClass;
  desc.style = qxw::WS_POPUP;
  desc.width = 10;
  desc.height = 10;
  const qxp::WindowHandle other = gui.CreateNativeWindow(desc);
  // Taking the capture for another window stands in for the release that the first window will no
  // longer see. A gets a release at -1,-1, which is no point in the window.
  gui.SetCapture(other);
  gui.RunPending();
  EXPECT_EQ(log.Only("A up"), Lines{"A up -1,-1,0"});
  EXPECT_EQ(window->GetPressedControl(), -1);
  // The other window keeps the capture it took.
  EXPECT_EQ(gui.GetCapture(), other);
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
  gui.DestroyWindow(other);
}

TEST_F(Routing, HoverChangesAreReportedOnce) {
  // The first move over empty area is reported although no control is under the pointer. The
  // second changes nothing and adds no line.
  MoveTo(200, 150);
  MoveTo(210, 150);
  EXPECT_EQ(log.Only("window hover"), Lines{"window hover -1"});
  log.Clear();
  MoveTo(20, 20);
  MoveTo(22, 21);
  EXPECT_EQ(log.Only("window hover"), Lines{"window hover 0"});
  EXPECT_EQ(window->GetHoverControl(), 0);
  log.Clear();
  MoveTo(200, 150);
  EXPECT_EQ(log.Only("window hover"), Lines{"window hover -1"});
  // A refused hover: the control under the mouse does not become the hover
  // control, and the change to "none" is reported (and answered) each time.
  window->hoverAnswer = false;
  log.Clear();
  MoveTo(20, 20);
  EXPECT_EQ(log.Only("window hover"), Lines{"window hover 0"});
  EXPECT_EQ(window->GetHoverControl(), -1);
}

TEST_F(Routing, MovesGoToControlsUnderThePointerUntilOneHandlesThem) {
  MoveTo(50, 30);
  EXPECT_EQ(log.Only("B move"), Lines{"B move 50,30,0"});
  EXPECT_EQ(log.Only("A move"), Lines{"A move 50,30,0"});
  // A control that handles the move stops the controls below it, but the window still gets its own
  // move.
  b->handleMove = true;
  log.Clear();
  MoveTo(51, 30);
  EXPECT_EQ(log.Only("B move"), Lines{"B move 51,30,0"});
  EXPECT_TRUE(log.Only("A move").empty());
  EXPECT_EQ(log.Only("window move"), Lines{"window move 51,30,0"});
}

// Both controls cover (50, 30), yet the press passes through them as if the area were empty.
TEST_F(Routing, HiddenAndDisabledControlsAreNotHit) {
  b->SetHidden(true);
  a->SetEnabled(false);
  ClickAt(50, 30);
  EXPECT_TRUE(log.Only("A down").empty());
  EXPECT_TRUE(log.Only("B down").empty());
  EXPECT_EQ(log.Only("window down"), Lines{"window down 50,30,0"});
}

TEST_F(Routing, TheFocusedEditLineTakesTheWheelFirst) {
  TestControl& edit = AddControl(qxctl::kEditLine, "E", {150, 100, 250, 120});
  ClickAt(160, 110);
  // E follows A and B, so its number is 2.
  ASSERT_EQ(window->GetFocusControl(), 2);
  log.Clear();
  // Puts the pointer over A while E keeps the focus, so that focus and position name different
  // controls.
  MoveTo(20, 20);
  gui.Wheel(240);
  gui.RunPending();
  // The last field counts wheel steps of 120: 240 gives 2, and -120 below gives -1.
  EXPECT_EQ(log.Only("E wheel"), Lines{"E wheel 20,20,0,2"});
  EXPECT_TRUE(log.Only("A wheel").empty());
  EXPECT_TRUE(log.Only("window wheel").empty());
  // Not handled by it: the control under the pointer, then the window.
  edit.handleWheel = false;
  a->handleWheel = false;
  log.Clear();
  gui.Wheel(-120);
  gui.RunPending();
  // Comparing the whole log also fixes the order. Unlike a move, a handled wheel does not go on to
  // the window.
  EXPECT_EQ(log.Lines(), (Lines{"E wheel 20,20,0,-1", "A wheel 20,20,0,-1",
                                "window wheel 20,20,0,-1"}));
}

TEST_F(Routing, TheRightButtonIsTheWindowsAlone) {
  MoveTo(20, 20);
  log.Clear();
  gui.PressButton(qxsim::MouseButton::kRight);
  gui.ReleaseButton(qxsim::MouseButton::kRight);
  gui.RunPending();
  EXPECT_EQ(log.Only("A"), Lines{});
  EXPECT_EQ(log.Only("window r"),
            (Lines{"window rdown 20,20,0", "window rup 20,20,0", "window rclick 20,20,0"}));
  // The window's answer to the release decides whether a click follows. With true, the rclick line
  // is missing.
  window->rightUpAnswer = true;
  log.Clear();
  gui.PressButton(qxsim::MouseButton::kRight);
  gui.ReleaseButton(qxsim::MouseButton::kRight);
  gui.RunPending();
  EXPECT_TRUE(log.Only("window rclick").empty());
}

TEST_F(Routing, MouseKeysAreShiftTwoAndCtrlFour) {
  gui.KeyDown(qxw::VK_SHIFT);
  gui.KeyDown(qxw::VK_CONTROL);
  ClickAt(20, 20);
  gui.KeyUp(qxw::VK_SHIFT);
  gui.KeyUp(qxw::VK_CONTROL);
  gui.RunPending();
  // Both keys are held through the click: 2 + 4 = 6.
  EXPECT_EQ(log.Only("A down"), Lines{"A down 20,20,6"});
}

TEST_F(Routing, KeysGoToTheFocusControlThenToTheWindow) {
  ClickAt(20, 20);
  // Cleared before Shift and Ctrl go down, so the exact lists below also show that these two keys
  // bring no key lines of their own.
  log.Clear();
  gui.KeyDown(qxw::VK_SHIFT);
  gui.KeyDown(qxw::VK_CONTROL);
  gui.PressKey(qxw::VK_F1 + 4);
  gui.KeyUp(qxw::VK_SHIFT);
  gui.KeyUp(qxw::VK_CONTROL);
  gui.RunPending();
  // F5 is 224, Shift+Ctrl 6; A handles the key down, not the window.
  EXPECT_EQ(log.Only("A key"), (Lines{"A keydown 224,6", "A keyup 224,6"}));
  // Handling the key down does not hold back the key up, which reaches A and then the window.
  EXPECT_EQ(log.Only("window key"), Lines{"window keyup 224,6"});

  a->handleKey = false;
  log.Clear();
  gui.PressKey(qxw::VK_ESCAPE);
  gui.RunPending();
  EXPECT_EQ(log.Only("A key"), (Lines{"A keydown 7,0", "A keyup 7,0"}));
  EXPECT_EQ(log.Only("window key"), (Lines{"window keydown 7,0", "window keyup 7,0"}));
}

TEST_F(Routing, ALetterReachesNoKeyHandlerButTheAcceleratorDispatch) {
  // Each entry pairs a key with the command number that the notification carries: 'Q' gives 40, F5
  // (224) gives 41 and F10 (229) gives 42.
  app.accelerators = {{'Q', 40}, {224, 41}, {229, 42}};
  ClickAt(20, 20);
  log.Clear();
  gui.PressKey('Q');
  gui.RunPending();
  EXPECT_TRUE(log.Only("A key").empty());
  EXPECT_TRUE(log.Only("window key").empty());
  EXPECT_EQ(log.Only("window notify"), Lines{"window notify 0x150,40,,0"});
  // F5 is dispatched once, as its key code; F10 arrives as a system key.
  log.Clear();
  app.lookups.clear();
  gui.PressKey(qxw::VK_F1 + 4);
  gui.PressKey(qxw::VK_F10);
  gui.RunPending();
  // Exactly one lookup for each key press. F5 is dispatched even though A has the focus and
  // handles key downs.
  EXPECT_EQ(app.lookups, (std::vector<uint8_t>{224, 229}));
  EXPECT_EQ(log.Only("window notify"),
            (Lines{"window notify 0x150,41,,0", "window notify 0x150,42,,0"}));
  // Without a table nothing is even looked up.
  app.accelerators.clear();
  app.lookups.clear();
  gui.PressKey('Q');
  gui.RunPending();
  EXPECT_TRUE(app.lookups.empty());
}

TEST_F(Routing, CharactersReachTheFocusControlAndTheWindow) {
  ClickAt(20, 20);
  log.Clear();
  gui.TypeChar('x');
  gui.RunPending();
  // 120 is the character code of 'x'. The control comes first, and the window gets the character
  // as well.
  EXPECT_EQ(log.Lines(), (Lines{"A char 120,0", "window char 120,0"}));
}

TEST_F(Routing, ControlTimersReachTheirControlByTheirId) {
  // Fills the numbers 2 to 6 with controls of empty size, so that the next one is number 7.
  for (const char* name : {"C", "C", "C", "C", "C"})
    AddControl(qxctl::kButton, name, {0, 0, 0, 0});
  TestControl& seventh = AddControl(qxctl::kButton, "C", {0, 0, 0, 0});
  ASSERT_EQ(seventh.GetId(), 7);
  ASSERT_TRUE(seventh.StartTimer(3, 100));
  ASSERT_TRUE(window->SetTimer(5, 100));
  log.Clear();
  clock.Advance(100);
  gui.RunPending();
  EXPECT_EQ(log.Only("C timer"), Lines{"C timer 3"});
  EXPECT_EQ(log.Only("window timer"), Lines{"window timer 5"});
  // The same id sent by hand names the same control.
  log.Clear();
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_TIMER, 62007, 0);
  EXPECT_EQ(log.Lines(), Lines{"C timer 3"});
  EXPECT_TRUE(seventh.StopTimer(3));
  // Timer number 10 is refused, where 3 was accepted above.
  EXPECT_FALSE(seventh.StartTimer(10, 100));
  // An id for a control that does not exist is dropped.
  log.Clear();
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_TIMER, 62099, 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Routing, TheCursorIsTheIBeamOverAnEditLine) {
  AddControl(qxctl::kEditLine, "E", {150, 100, 250, 120});
  MoveTo(160, 110);
  EXPECT_EQ(gui.Cursor(), qxp::CursorShape::kIBeam);
  MoveTo(20, 20);
  EXPECT_EQ(gui.Cursor(), qxp::CursorShape::kArrow);
  // A press on a disabled window beeps; a move does not.
  gui.EnableWindow(window->GetHwnd(), false);
  // The low word of the parameter is the hit-test result and the high word the mouse message that
  // caused the cursor request.
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_SETCURSOR, 0,
                        qxw::MakeLParam(qxw::HTCLIENT, qxw::WM_MOUSEMOVE));
  EXPECT_TRUE(system.Beeps().empty());
  gui.SendWindowMessage(window->GetHwnd(), qxw::WM_SETCURSOR, 0,
                        qxw::MakeLParam(qxw::HTCLIENT, qxw::WM_LBUTTONDOWN));
  EXPECT_EQ(system.Beeps(), std::vector<uint32_t>{0xFFFFFFFFu});
}

TEST_F(Routing, FocusAndRadioGroups) {
  TestControl& c = AddControl(qxctl::kButton, "C", {0, 0, 0, 0});
  a->SetGroup(3);
  b->SetGroup(3);
  c.SetGroup(4);
  // Control 0 is the one to keep. B shares group 3 and is unchecked, while C in group 4 is left
  // alone.
  window->ClearRadioGroup(0, 3);
  EXPECT_EQ(log.Lines(), Lines{"B unchecked"});

  a->SetFocused(true);
  EXPECT_TRUE(a->IsFocused());
  EXPECT_EQ(window->GetFocusControl(), 0);
  b->SetFocused(true);
  EXPECT_FALSE(a->IsFocused());
  EXPECT_TRUE(b->IsFocused());
  // The call returns the control that had the focus when it was made. Releasing 0 while 1 has the
  // focus changes nothing; releasing 1 returns 1 and leaves no focus control.
  EXPECT_EQ(window->ReleaseFocusControl(0), 1);
  EXPECT_EQ(window->GetFocusControl(), 1);
  EXPECT_EQ(window->ReleaseFocusControl(1), 1);
  EXPECT_EQ(window->GetFocusControl(), -1);
  // Deactivation clears the focus control.
  b->SetFocused(true);
  gui.SetForeground(nullptr);
  gui.RunPending();
  EXPECT_EQ(window->GetFocusControl(), -1);
  EXPECT_FALSE(b->IsFocused());
}

TEST_F(Routing, FlushInputDropsQueuedMouseAndKeyMessages) {
  gui.PostWindowMessage(window->GetHwnd(), qxw::WM_LBUTTONDOWN, 0, qxw::MakeLParam(20, 20));
  gui.PostWindowMessage(window->GetHwnd(), qxw::WM_KEYDOWN, qxw::VK_ESCAPE, 0);
  // A message that is neither mouse nor key input, queued last to show that the flush leaves
  // others in place.
  gui.PostWindowMessage(window->GetHwnd(), qxw::WM_USER, 0, 0);
  window->FlushInput();
  qxp::Message message;
  ASSERT_TRUE(gui.PeekNextMessage(message, nullptr, 0, 0, true));
  // WM_USER was posted last, so finding it first shows that the two input messages before it are
  // gone.
  EXPECT_EQ(message.message, qxw::WM_USER);
  EXPECT_FALSE(gui.PeekNextMessage(message, nullptr, qxw::WM_KEYDOWN, qxw::WM_MOUSEWHEEL, false));
}

}  // namespace
}  // namespace qxtest
