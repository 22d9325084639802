#include "controls/edit_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/error_manager.h"
#include "platform/win_messages.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

using Edit = CQXF_CtrlEditLine;
using namespace qxw;

// One field at (20, 20) - (120, 40) in DejaVu Sans of 11 pixels.
class EditTest : public MoreTest {
protected:
  void SetUp() override {
    MoreTest::SetUp();
    font = TestFont(11);
    ASSERT_NE(font, nullptr);
    MoreSkin skin;
    skin.Window(240, 60, 0xFF000000).RectWords("UIResources>Edits>E", 20, 20, 120, 40);
    ASSERT_TRUE(Show(skin.Build(system)));
    edit = &Add<Edit>(qxctl::kEditLine, "E");
    edit->SetFont(font.get());
  }
  std::string Text() const { return edit->GetText().GetBuffer(); }
  // The window x where character index i of the text starts (visible ones).
  int32_t XOf(int32_t i) const { return edit->GetGlyphStart(uint32_t(i - edit->GetScroll())); }
  size_t TextNotices() {
    size_t n = 0;
    for (const Notice& notice : TakeNotices())
      if (notice.code == qxctl::kNotifyTextChanged) ++n;
    return n;
  }
  // Clicks far enough apart in time not to be a double click.
  void SlowClick(int32_t x) {
    Click(x, 30);
    Wait(600);
  }
  void Ctrl(char character) {
    gui.KeyDown(VK_CONTROL);
    gui.TypeChar(character);
    gui.KeyUp(VK_CONTROL);
    gui.RunPending();
  }
  std::pair<int32_t, int32_t> Selection() const { return {edit->GetSelStart(), edit->GetSelEnd()}; }

  std::unique_ptr<CQXF_Font> font;
  Edit* edit = nullptr;
};

TEST_F(EditTest, TheFirstClickSelectsAllTheSecondPlacesTheCaret) {
  edit->SetText("hello world");
  SlowClick(60);
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_EQ(window->GetFocusControl(), edit->GetId());
  EXPECT_EQ(edit->GetShownLook(), Edit::kLookFocused);
  EXPECT_EQ(Selection(), std::make_pair(0, 11));
  SlowClick(XOf(3));
  EXPECT_FALSE(edit->HasSelection());
  EXPECT_EQ(edit->GetCaret(), 3);
  // Shift with the next click selects from there.
  gui.KeyDown(VK_SHIFT);
  SlowClick(XOf(8));
  gui.KeyUp(VK_SHIFT);
  EXPECT_EQ(Selection(), std::make_pair(3, 8));
}

TEST_F(EditTest, DraggingAfterTheFirstClickSelectsTheDraggedRange) {
  edit->SetText("hello world");
  MoveTo(XOf(2), 30);
  Press();
  EXPECT_EQ(Selection(), std::make_pair(0, 11));
  MoveTo(XOf(5), 30);
  Release();
  EXPECT_EQ(Selection(), std::make_pair(2, 5));
}

// Hidden while the mouse selects: the selection stays as it was, also when
// the field is shown again under a moving mouse.
TEST_F(EditTest, HidingEndsTheSelectionByTheMouse) {
  edit->SetText("hello world");
  MoveTo(XOf(2), 30);
  Press();
  MoveTo(XOf(5), 30);
  edit->SetHidden(true);
  MoveTo(XOf(7), 30);
  Release();
  edit->SetHidden(false);
  MoveTo(XOf(9), 30);
  EXPECT_EQ(Selection(), std::make_pair(2, 5));
}

TEST_F(EditTest, DoubleClickSelectsAWordTripleClickAll) {
  edit->SetText("one two three");
  SlowClick(60);
  const int32_t x = XOf(5);
  Click(x, 30);
  Click(x, 30);  // the double click
  EXPECT_EQ(Selection(), std::make_pair(4, 7));
  Click(x, 30);  // the triple click
  EXPECT_EQ(Selection(), std::make_pair(0, 13));
}

TEST_F(EditTest, TypingOverASelectionThenEscape) {
  edit->SetText("abc");
  SlowClick(60);
  TakeNotices();
  Type("x");
  EXPECT_EQ(Text(), "x");
  EXPECT_EQ(TextNotices(), 1u);
  Type("yz");
  EXPECT_EQ(Text(), "xyz");
  EXPECT_EQ(TextNotices(), 2u);
  // Escape restores the text the field had when it gained the focus, silently.
  Key(VK_ESCAPE);
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(TextNotices(), 0u);
  EXPECT_FALSE(edit->IsFocused());
  EXPECT_EQ(window->GetFocusControl(), -1);
  EXPECT_EQ(edit->GetShownLook(), Edit::kLookHighlighted);  // the mouse is still over it
}

TEST_F(EditTest, UndoTwiceReturnsToTheTextBeforeTheFirst) {
  edit->SetText("abc");
  SlowClick(60);
  Type("x");
  Ctrl(26);
  EXPECT_EQ(Text(), "abc");
  Ctrl(26);
  EXPECT_EQ(Text(), "x");
  EXPECT_EQ(TextNotices(), 3u);
}

TEST_F(EditTest, CaretAndWordMovesWithTheShiftRule) {
  edit->SetText("one two three");
  edit->SetFocused(true);
  Key(VK_END);
  EXPECT_EQ(edit->GetCaret(), 13);
  EXPECT_FALSE(edit->HasSelection());
  Key(VK_LEFT, {VK_CONTROL});
  EXPECT_EQ(edit->GetCaret(), 8);
  Key(VK_LEFT, {VK_CONTROL});
  EXPECT_EQ(edit->GetCaret(), 4);
  Key(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(edit->GetCaret(), 7);
  Key(VK_END, {VK_SHIFT});
  EXPECT_EQ(Selection(), std::make_pair(7, 13));
  Key(VK_LEFT, {VK_SHIFT, VK_CONTROL});
  EXPECT_EQ(Selection(), std::make_pair(7, 8));
  Key(VK_HOME);
  EXPECT_FALSE(edit->HasSelection());
  // Without numeric mode Up and Down move the caret.
  Key(VK_DOWN);
  EXPECT_EQ(edit->GetCaret(), 1);
  Key(VK_UP);
  EXPECT_EQ(edit->GetCaret(), 0);
}

TEST_F(EditTest, DeletingCharactersAndWords) {
  edit->SetText("one two");
  edit->SetFocused(true);
  Key(VK_END);
  Key(VK_BACK, {VK_CONTROL});
  EXPECT_EQ(Text(), "one ");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(Text(), "ne ");
  EXPECT_EQ(edit->GetCaret(), 0);
  Key(VK_DELETE, {VK_CONTROL});
  EXPECT_EQ(Text(), " ");
  // A field that is not editable keeps its text.
  edit->SetEditable(false);
  Key(VK_DELETE);
  Type("q");
  EXPECT_EQ(Text(), " ");
}

TEST_F(EditTest, TheClipboardThroughTheApplication) {
  edit->SetText("copy me");
  SlowClick(60);
  Ctrl(3);
  std::string clip;
  ASSERT_TRUE(system.GetClipboardText(&clip));
  EXPECT_EQ(clip, "copy me");
  Key(VK_HOME);
  Key(VK_RIGHT, {VK_SHIFT, VK_CONTROL});
  Ctrl(24);
  EXPECT_EQ(Text(), " me");
  ASSERT_TRUE(system.GetClipboardText(&clip));
  EXPECT_EQ(clip, "copy");
  // The pasted text becomes the selection.
  Key(VK_END);
  Ctrl(22);
  EXPECT_EQ(Text(), " mecopy");
  EXPECT_EQ(Selection(), std::make_pair(3, 7));
  // Not editable: a beep and nothing pasted.
  edit->SetEditable(false);
  Ctrl(22);
  EXPECT_EQ(Text(), " mecopy");
  EXPECT_EQ(system.Beeps().size(), 1u);
}

TEST_F(EditTest, PastingIntoANumericFieldKeepsWhatItAccepts) {
  edit->SetNumeric(true, 1);
  edit->SetAllowNegative(false);
  system.SetClipboardText("12a.5-");
  SlowClick(60);
  Ctrl(22);
  EXPECT_EQ(Text(), "125");
  // Typing is filtered the same way.
  Type("-.7x");
  EXPECT_EQ(Text(), "7");
}

TEST_F(EditTest, NumericSteps) {
  struct Case {
    const char* start;
    double step;
    bool decimals;
    bool negatives;
    int32_t key;
    bool shift;
    const char* result;
  };
  const Case cases[] = {
      {"1", 0.05, true, true, VK_UP, false, "1.05"},
      {"1", 0.5, true, true, VK_UP, false, "1.5"},
      {"1", 1, true, true, VK_UP, false, "2"},
      {"1", 0.5, true, true, VK_UP, true, "6.0"},
      {"1", 0.5, true, false, VK_NEXT, false, "0.0"},
      {"0", 1, false, false, VK_DOWN, false, "0"},
      {"5", 2.7, false, true, VK_DOWN, true, "-15"},
      {"5", 2, false, true, VK_PRIOR, false, "25"},
      {"2147483000", 1000, false, true, VK_UP, false, "2147483647"},
  };
  for (const Case& c : cases) {
    edit->SetText(c.start);
    edit->SetNumeric(true, c.step);
    edit->SetAllowDecimal(c.decimals);
    edit->SetAllowNegative(c.negatives);
    edit->SetFocused(true);
    TakeNotices();
    if (c.shift)
      Key(c.key, {VK_SHIFT});
    else
      Key(c.key);
    EXPECT_EQ(Text(), c.result) << c.start << " step " << c.step;
    EXPECT_EQ(TextNotices(), 1u);
    edit->SetFocused(false);
  }
}

TEST_F(EditTest, TheWheelStepsAFocusedNumericField) {
  edit->SetText("10");
  edit->SetNumeric(true, 1);
  MoveTo(60, 30);
  Wheel(2);
  EXPECT_EQ(Text(), "10");  // not focused: not for the field
  edit->SetFocused(true);
  MoveTo(200, 10);  // a focused field gets the wheel wherever the mouse is
  Wheel(2);
  EXPECT_EQ(Text(), "12");
  gui.KeyDown(VK_SHIFT);
  Wheel(-1);
  gui.KeyUp(VK_SHIFT);
  EXPECT_EQ(Text(), "2");
}

TEST_F(EditTest, AWideTextScrollsToKeepTheCaretVisible) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  edit->SetText(text.c_str());
  EXPECT_LT(edit->GetVisibleCount(), int32_t(text.size()));
  edit->SetFocused(true);
  Key(VK_END);
  EXPECT_GT(edit->GetScroll(), 0);
  EXPECT_EQ(edit->GetScroll() + edit->GetVisibleCount(), int32_t(text.size()));
  EXPECT_LE(XOf(int32_t(text.size())), 119);
  Key(VK_HOME);
  EXPECT_EQ(edit->GetScroll(), 0);
  for (int i = 0; i < 30; ++i) Key(VK_RIGHT);
  EXPECT_GE(edit->GetCaret(), edit->GetScroll());
  EXPECT_LE(edit->GetCaret(), edit->GetScroll() + edit->GetVisibleCount());
  // Leaving the field shows its start again.
  Key(VK_RETURN);
  EXPECT_FALSE(edit->IsFocused());
  EXPECT_EQ(edit->GetScroll(), 0);
}

TEST_F(EditTest, LooksAndTheBlinkingCaret) {
  const auto blend = [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(BlendChannel(0, r, a, 255)) << 16 | uint32_t(BlendChannel(0, g, a, 255)) << 8 |
           BlendChannel(0, b, a, 255);
  };
  EXPECT_EQ(Pixel(118, 38), blend(217, 217, 217, 128));
  MoveTo(118, 38);
  EXPECT_EQ(edit->GetShownLook(), Edit::kLookHighlighted);
  EXPECT_EQ(Pixel(118, 38), 0xDFC8EBu);
  edit->SetText("ab");
  edit->SetFocused(true);
  Key(VK_END);
  EXPECT_EQ(Pixel(118, 38), 0xFFFFFFu);
  // The caret: inverted columns just before the caret's glyph start, blinking.
  const int32_t caretX = XOf(2) - 1;
  EXPECT_TRUE(edit->IsCaretVisible());
  EXPECT_EQ(Pixel(caretX, 30), 0x000000u);
  Wait(530);
  EXPECT_FALSE(edit->IsCaretVisible());
  EXPECT_EQ(Pixel(caretX, 30), 0xFFFFFFu);
  Wait(530);
  EXPECT_TRUE(edit->IsCaretVisible());
  // Disabled: no focus, no caret, the disabled colours.
  edit->SetEnabled(false);
  EXPECT_FALSE(edit->IsFocused());
  EXPECT_EQ(edit->GetShownLook(), Edit::kLookDisabled);
  EXPECT_EQ(Pixel(118, 38), blend(175, 175, 175, 80));
}

// A negative margin would put the text, the selection and the caret
// outside the field's layer: it is refused, and the field keeps the margins
// it had. Margins wider than the field leave a text area without room.
TEST_F(EditTest, NegativeMarginsAreRefused) {
  edit->SetText("hello world");
  edit->SetFocused(true);
  const int32_t start = XOf(0);
  struct Case {
    int16_t left, top, right, bottom;
  };
  for (const Case& c : {Case{-5, 1, 1, 1}, Case{1, -4, 1, 1}, Case{1, 1, -6, 1},
                        Case{1, 1, 1, -3}, Case{INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN}}) {
    SCOPED_TRACE(::testing::Message() << c.left << " " << c.top << " " << c.right << " " << c.bottom);
    EXPECT_FALSE(edit->SetMargins(c.left, c.top, c.right, c.bottom));
    EXPECT_EQ(edit->GetError(), qxerr::kInvalidArgument);
    EXPECT_EQ(XOf(0), start);
    EXPECT_EQ(edit->GetVisibleCount(), 11);
  }
  EXPECT_TRUE(edit->SetMargins(4, 2, 4, 2));
  EXPECT_EQ(XOf(0), start + 3);
  EXPECT_TRUE(edit->SetMargins(60, 1, 60, 1));
  EXPECT_EQ(edit->GetVisibleCount(), 0);
}

TEST_F(EditTest, TheRectangleIsRequired) {
  for (const char* missing : {"Rect Left", "Rect Bottom"}) {
    MoreSkin skin;
    skin.Window(100, 40, 0xFF000000);
    for (const char* word : {"Rect Left", "Rect Top", "Rect Right", "Rect Bottom"})
      if (std::string(word) != missing) skin.Word(std::string("UIResources>Edits>F>") + word, 30);
    EXPECT_TRUE(Refuses(skin.Build(system), qxctl::kEditLine, "F")) << missing;
  }
}

}  // namespace
}  // namespace qxtest
