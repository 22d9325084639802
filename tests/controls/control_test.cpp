// The control base: its default answers, notifications, focus rules, timers,
// hover polling, and the two drawing helpers every image-based kind uses.
#include "controls/control.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/layer.h"
#include "tests/window/window_fixture.h"

namespace qxtest {
namespace {

using Lines = std::vector<std::string>;

// A kind that keeps every base operation.
class PlainControl : public CQXF_Control {
public:
  PlainControl() : CQXF_Control(qxctl::kStaticImage) {}
  void Refresh() override { ++refreshes; }
  // Notify hands back what this returns, so the true here is the result the parent case checks.
  // The line it writes reads name, code in hex, child id, child name, kind, as in "Parent child
  // 0x100,0,A,5".
  bool OnChildNotify(uint32_t code, int32_t childId, const char* childName, uint8_t childKind,
                     void* data) override {
    if (g_log) g_log->Addf("%s child %#x,%d,%s,%u", GetName().GetBuffer(), code, childId, childName, childKind);
    return true;
  }
  int refreshes = 0;
};

// The skin built here holds one sound image and one sound mask beside several broken entries.
// Control tests that need a window share it.
class Control : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    PlainWindow(SkinPackage()
                    .AddFolder("UIResources>Buttons>A")
                    .Block("UIResources>Static Images>Logo>Normal",
                           ImageBlock(10, 20, 3, 2, [](int x, int y) {
                             // Red carries the column and green the row, so a byte read back tells
                             // which pixel and plane it came from.
                             return Rgba{uint8_t(x), uint8_t(y), 7, 255};
                           }))
                    .Block("UIResources>Static Images>Logo>Mask", MaskBlock(1, 2, 2, 2, [](int, int) { return 200; }))
                    .Raw("UIResources>Static Images>Logo>Damaged", Bytes{1, 2, 3})
                    .Block("UIResources>Static Images>Logo>Short", Bytes{0, 0, 0, 0, 0, 4, 0, 4, 9})
                    .Block("UIResources>Static Images>Logo>Tiny", Bytes{0, 1})
                    .Block("UIResources>Static Images>Logo>Inverted", Bytes{0, 5, 0, 5, 0, 1, 0, 1})
                    .Build());
  }
};

TEST_F(Control, BaseAnswers) {
  PlainControl c;
  EXPECT_FALSE(c.OnMouseMove(1, 1, 0));
  EXPECT_FALSE(c.OnMouseDown(1, 1, 0));
  EXPECT_FALSE(c.OnMouseUp(1, 1, 0));
  EXPECT_FALSE(c.OnMouseWheel(1, 1, 0, 1));
  EXPECT_FALSE(c.OnKeyDown(qxctl::kKeyEnter, 0));
  EXPECT_FALSE(c.OnKeyUp(qxctl::kKeyEnter, 0));
  EXPECT_FALSE(c.OnChar('a', 0));
  EXPECT_FALSE(c.OnDoubleClick(1, 1, 0));
  EXPECT_FALSE(c.OnTripleClick(1, 1, 0));
  EXPECT_FALSE(c.HitTest(1, 1));
  EXPECT_TRUE(c.OnTimer(1));
  EXPECT_TRUE(qxctl::IsNoRect(c.GetRect()));
  // Pins the value behind IsNoRect: all four edges are -32000, not zero.
  EXPECT_EQ(c.GetRect(), (QXRect{-32000, -32000, -32000, -32000}));
  // The initial state.
  EXPECT_TRUE(c.IsEnabled());
  EXPECT_FALSE(c.IsFocused());
  EXPECT_FALSE(c.IsChecked());
  EXPECT_FALSE(c.IsHidden());
  EXPECT_FALSE(c.IsCreated());
  EXPECT_EQ(c.GetGroup(), 255);
  EXPECT_EQ(c.GetDisabledAlpha(), 80);
  c.SetDisabledAlpha(0);
  EXPECT_EQ(c.GetDisabledAlpha(), 0);
  // Exactly one refresh: it comes from the change of the disabled alpha, and none of the handlers
  // or getters called before it adds another.
  EXPECT_EQ(c.refreshes, 1);
}

TEST_F(Control, ADisabledControlIsNeverHit) {
  TestControl c(qxctl::kButton);
  c.shape = {0, 0, 10, 10};
  EXPECT_TRUE(c.HitTest(5, 5));
  c.SetEnabled(false);
  // The shape itself ignores the enabled state; HitTest adds that condition on top of it.
  EXPECT_TRUE(c.HitTestShape(5, 5));
  EXPECT_FALSE(c.HitTest(5, 5));
}

TEST_F(Control, NotificationsGoToTheWindowOrTheParent) {
  TestControl& button = AddControl(qxctl::kButton, "A", {0, 0, 1, 1});
  PlainControl parent;
  parent.Create(window.get(), 40, "Parent", app.GetStorage());
  // A parent alone changes nothing: notifyParent decides.
  button.SetParent(&parent, false);
  EXPECT_TRUE(button.Notify(qxctl::kNotifyClicked, nullptr));
  EXPECT_EQ(log.Lines(), Lines{"window notify 0x110,0,A,5"});
  log.Clear();
  button.SetParent(&parent, true);
  EXPECT_TRUE(button.Notify(qxctl::kNotifyValueSet, nullptr));
  // This line comes from PlainControl::OnChildNotify, and the missing "window notify" line shows
  // that the window is not told as well.
  EXPECT_EQ(log.Lines(), Lines{"Parent child 0x100,0,A,5"});
  log.Clear();
  // With notifyParent set and no parent there is no fallback to the window: the call fails and
  // nothing is logged.
  button.SetParent(nullptr, true);
  EXPECT_FALSE(button.Notify(qxctl::kNotifyValueSet, nullptr));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Control, AChildsFocusIsItsTopAncestors) {
  TestControl& top = AddControl(qxctl::kButton, "A", {0, 0, 1, 1});
  // These two are never created or added to the window; the parent links alone lead from them to
  // it.
  TestControl middle(qxctl::kButton), child(qxctl::kButton);
  middle.SetParent(&top, true);
  child.SetParent(&middle, true);
  child.SetFocused(true);
  EXPECT_TRUE(top.IsFocused());
  EXPECT_EQ(window->GetFocusControl(), top.GetId());
  EXPECT_FALSE(child.IsFocused());
  EXPECT_FALSE(middle.IsFocused());
  // Only gaining the focus is passed up. Dropping it on the child leaves the ancestor focused.
  child.SetFocused(false);
  EXPECT_TRUE(top.IsFocused());
}

TEST_F(Control, TimersNeedAWindowThatHoldsTheControl) {
  TestControl& held = AddControl(qxctl::kButton, "A", {0, 0, 1, 1});
  EXPECT_TRUE(held.StartTimer(2, 100));
  EXPECT_TRUE(held.StopTimer(2));
  // Same control and interval as the accepted call, so it is the timer id 10 that is refused.
  EXPECT_FALSE(held.StartTimer(10, 100));
  TestControl stranger(qxctl::kButton);
  // It has the window and even the id 0 that the held control has, but the window does not hold
  // it. A matching id must therefore not be enough.
  stranger.Create(window.get(), 0, "X", app.GetStorage());
  EXPECT_FALSE(stranger.StartTimer(1, 100));
  TestControl alone(qxctl::kButton);
  EXPECT_FALSE(alone.StartTimer(1, 100));
  // A window without its Windows handle starts nothing.
  TestWindow unborn;
  TestControl early(qxctl::kButton);
  early.Create(&unborn, 0, "E", app.GetStorage());
  EXPECT_FALSE(early.StartTimer(1, 100));
}

TEST_F(Control, HoverPollingEndsWhenTheCursorLeaves) {
  TestControl& c = AddControl(qxctl::kButton, "A", {10, 10, 60, 40});
  // The added 100s turn window coordinates into screen ones: (20, 20) in the window lies inside
  // the control's rectangle.
  gui.MoveMouse(100 + 20, 100 + 20);
  gui.RunPending();
  c.StartHoverPolling();
  EXPECT_TRUE(c.IsHoverPolling());
  log.Clear();
  clock.Advance(50);
  gui.RunPending();
  EXPECT_EQ(log.Only("A timer"), Lines{"A timer 1"});
  EXPECT_TRUE(c.PollHover());
  // Off the control but inside the window, then outside the window.
  gui.MoveMouse(100 + 200, 100 + 150);
  // The poll both reports that the cursor has left and ends the polling; no pending messages are
  // run between the move and this call.
  EXPECT_FALSE(c.PollHover());
  EXPECT_FALSE(c.IsHoverPolling());
  log.Clear();
  // Four times the span that brought a tick before, so a timer still running would show up in the
  // log.
  clock.Advance(200);
  gui.RunPending();
  EXPECT_TRUE(log.Only("A timer").empty());
  c.StartHoverPolling();
  gui.MoveMouse(900, 700);
  EXPECT_FALSE(c.PollHover());
}

TEST_F(Control, LoadSkinImage) {
  PlainControl c;
  ASSERT_TRUE(c.Create(window.get(), 0, "Logo", app.GetStorage()));
  CQXF_Mem buffer;
  QXRect rect{1, 2, 3, 4};
  const uint8_t* pixels = c.LoadSkinImage("UIResources>Static Images>Logo>Normal", buffer, rect);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(rect, (QXRect{10, 20, 13, 22}));
  // The pixels point into the caller's buffer, just past 8 bytes that hold the rectangle, so they
  // are usable only while the buffer keeps its data.
  EXPECT_EQ(pixels, buffer.GetData() + 8);
  EXPECT_EQ(pixels[2], 2);       // red of (2, 0)
  // Planes follow one another: each takes 3 x 2 = 6 bytes, so green starts at 6, and its row 1
  // starts 3 bytes further.
  EXPECT_EQ(pixels[6 + 3], 1);   // green of (0, 1)
  CQXF_Mem mask;
  // The last argument is the number of bytes per pixel. The 2 x 2 mask has 4 bytes, enough for 1
  // but not for the 16 that 4 would need.
  ASSERT_NE(c.LoadSkinImage("UIResources>Static Images>Logo>Mask", mask, rect, 1), nullptr);
  EXPECT_EQ(rect, (QXRect{1, 2, 3, 4}));
  // A mask's body is too short for an image.
  EXPECT_EQ(c.LoadSkinImage("UIResources>Static Images>Logo>Mask", mask, rect, 4), nullptr);

  // No entry at all, a raw entry that is not a block, a 4 x 4 rectangle followed by a single byte,
  // fewer than the 8 bytes of a rectangle, and right and bottom edges before left and top.
  for (const char* name : {"Missing", "Damaged", "Short", "Tiny", "Inverted"}) {
    CQXF_Mem untouched;
    QXRect kept{7, 7, 7, 7};
    EXPECT_EQ(c.LoadSkinImage(CQXF_String("UIResources>Static Images>Logo>") + name, untouched,
                              kept),
              nullptr)
        << name;
    // A failed load must leave the caller's rectangle as it was.
    EXPECT_EQ(kept, (QXRect{7, 7, 7, 7})) << name;
  }
}

TEST_F(Control, BoundingRectangleOfSkinImages) {
  struct Case {
    const char* what;
    std::vector<QXRect> found;
    QXRect want;
  };
  const Case cases[] = {
      {"none found", {}, qxctl::kNoRect},
      {"one", {{5, 6, 10, 12}}, {5, 6, 10, 12}},
      {"union", {{5, 6, 10, 12}, {2, 8, 7, 20}, {4, 1, 11, 3}}, {2, 1, 11, 20}},
      {"empty union", {{5, 5, 5, 9}}, qxctl::kNoRect},
  };
  for (const Case& c : cases) {
    // kNoRect is the required start: UniteRect replaces it with the first rectangle instead of
    // taking the minimum with -32000. The "union" case then gives left min(5, 2, 4) = 2 and bottom
    // max(12, 20, 3) = 20.
    QXRect bounds = qxctl::kNoRect;
    for (const QXRect& r : c.found) qxctl::UniteRect(bounds, r);
    // Turns a union without area into kNoRect: {5, 5, 5, 9} is 4 high but 0 wide.
    qxctl::FinishUnion(bounds);
    EXPECT_EQ(bounds, c.want) << c.what;
  }
}

// The control is never created and has no window; the copy works from its arguments alone.
class CopyImage : public ::testing::Test {
protected:
  // A 4 x 3 image whose byte of plane p at (x, y) is p·100 + y·10 + x.
  void SetUp() override {
    image.resize(4 * 12);
    // Plane 3 exceeds a byte and wraps: its first value, 300, is stored as 44. No plane ends up
    // holding 0xEE.
    for (int p = 0; p < 4; ++p)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) image[p * 12 + y * 4 + x] = uint8_t(p * 100 + y * 10 + x);
  }
  uint8_t At(CQXF_Layer& layer, int p, int x, int y) {
    return layer.GetPlane(p)[y * layer.GetWidth() + x];
  }
  void Prefill(CQXF_Layer& layer) {
    // One fill from plane 0 covers all four, which relies on the planes lying next to each other.
    // 0xEE tells an untouched byte from a cleared one, which is 0.
    std::memset(layer.GetPlane(0), 0xEE, 4 * layer.GetPlaneSize());
  }

  PlainControl control;
  std::vector<uint8_t> image;
  const QXRect rect{50, 60, 54, 63};
};

TEST_F(CopyImage, TheWholeImageIntoALayerOfItsSize) {
  CQXF_Layer layer;
  ASSERT_TRUE(layer.Create(50, 60, 4, 3));
  Prefill(layer);
  control.CopyImageToLayer(layer, 0, 0, image.data(), rect, 0, 0);
  EXPECT_EQ(std::memcmp(layer.GetPlane(0), image.data(), image.size()), 0);
}

TEST_F(CopyImage, TheWholeImageAtAnOffsetClearsTheRest) {
  CQXF_Layer layer;
  ASSERT_TRUE(layer.Create(0, 0, 6, 3));
  Prefill(layer);
  // Image columns 0 to 2 land in layer columns 3 to 5 and rows 0 and 1 in rows 1 and 2; the last
  // column and row fall outside.
  control.CopyImageToLayer(layer, 3, 1, image.data(), rect, 0, 0);
  EXPECT_EQ(At(layer, 0, 0, 0), 0);
  EXPECT_EQ(At(layer, 3, 2, 1), 0);
  EXPECT_EQ(At(layer, 0, 3, 1), 0);    // image (0, 0)
  EXPECT_EQ(At(layer, 2, 5, 2), 212);  // image (2, 1) of plane 2, cut at the layer's edge
}

TEST_F(CopyImage, SomeRowsOverWhatIsThere) {
  CQXF_Layer layer;
  ASSERT_TRUE(layer.Create(0, 0, 4, 3));
  Prefill(layer);
  // A row selection other than 0, 0 copies just those rows and skips the clearing that a
  // whole-image copy does.
  control.CopyImageToLayer(layer, 0, 0, image.data(), rect, 1, 1);
  EXPECT_EQ(At(layer, 1, 2, 0), 112);   // image row 1 into layer row 0
  EXPECT_EQ(At(layer, 1, 2, 1), 0xEE);  // untouched
  // Rows past the image's end, and a place left of the layer, copy nothing.
  control.CopyImageToLayer(layer, 0, 2, image.data(), rect, 3, 5);
  control.CopyImageToLayer(layer, -1, 0, image.data(), rect, 0, 2);
  // Layer row 2 is where the selection past the image's end was aimed, and it still holds the
  // prefill.
  EXPECT_EQ(At(layer, 0, 0, 2), 0xEE);
  EXPECT_EQ(At(layer, 3, 3, 1), 0xEE);
}

}  // namespace
}  // namespace qxtest
