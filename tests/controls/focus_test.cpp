// The keyboard focus among the kinds that act on keys: a disabled or hidden
// control never holds it, and one that loses the right to it passes it on
// as a dialog's Tab key would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/edit_line.h"
#include "controls/list.h"
#include "platform/win_messages.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

using Edit = CQXF_CtrlEditLine;
using List = CQXF_CtrlList;
using namespace qxw;

// In the order of creation: field "A" at (10, 10) - (110, 30), list "L" at
// (10, 40) - (110, 100), fields "B" at (120, 10) - (220, 30) and "C" at
// (120, 40) - (220, 60).
class FocusTest : public MoreTest {
protected:
  void SetUp() override {
    MoreTest::SetUp();
    font = TestFont(11);
    ASSERT_NE(font, nullptr);
    const std::string list = "UIResources>Lists>L";
    MoreSkin skin;
    skin.Window(240, 120, 0xFF000000)
        .RectWords("UIResources>Edits>A", 10, 10, 110, 30)
        .RectWords("UIResources>Edits>B", 120, 10, 220, 30)
        .RectWords("UIResources>Edits>C", 120, 40, 220, 60)
        .Solid(list + ">Background_Normal", 10, 40, 100, 60, 0xFF606060)
        .Solid(list + ">Background_Selected", 10, 40, 100, 60, 0xFFC00000)
        .Solid(list + ">Foreground_Normal", 10, 40, 100, 60, 0xFFFFFFFF)
        .Solid(list + ">Foreground_Selected", 10, 40, 100, 60, 0xFF00FFFF)
        .RectWords(list, 10, 40, 110, 100);
    ASSERT_TRUE(Show(skin.Build(system)));
    a = &AddEdit("A");
    l = &Add<List>(qxctl::kList, "L");
    l->SetFont(font.get());
    l->SetVisibleRows(3);
    for (const char* item : {"one", "two", "three"}) l->AddItem(item);
    b = &AddEdit("B");
    c = &AddEdit("C");
  }
  Edit& AddEdit(const char* name) {
    Edit& edit = Add<Edit>(qxctl::kEditLine, name);
    edit.SetFont(font.get());
    edit.SetText(name);
    return edit;
  }
  int32_t Focus() const { return window->GetFocusControl(); }
  // What the keys did to every control.
  std::string Texts() const {
    std::string texts;
    for (const Edit* edit : {a, b, c}) texts += std::string(edit->GetText().GetBuffer()) + "|";
    return texts + std::to_string(l->GetCurrent());
  }

  std::unique_ptr<CQXF_Font> font;
  Edit* a = nullptr;
  List* l = nullptr;
  Edit* b = nullptr;
  Edit* c = nullptr;
};

// Asked for the focus while it cannot take it, by a press, by the
// application or through the window, the control refuses: the focus stays
// with "C", which still gets the keys.
TEST_F(FocusTest, ADisabledOrHiddenControlRefusesTheFocus) {
  struct Target {
    const char* what;
    CQXF_Control* control;
    int32_t y;  // of a point on it
    bool hide;
  };
  for (const Target& target : {Target{"field disabled", a, 20, false}, Target{"field hidden", a, 20, true},
                               Target{"list disabled", l, 50, false}, Target{"list hidden", l, 50, true}}) {
    SCOPED_TRACE(target.what);
    CQXF_Control& control = *target.control;
    if (target.hide)
      control.SetHidden(true);
    else
      control.SetEnabled(false);
    Click(50, target.y);
    EXPECT_FALSE(control.IsFocused());
    ASSERT_TRUE(c->SetFocused(true));
    EXPECT_FALSE(control.SetFocused(true));
    window->SetFocusControl(control.GetId());
    EXPECT_FALSE(control.IsFocused());
    EXPECT_EQ(Focus(), c->GetId());
    EXPECT_TRUE(c->IsFocused());
    if (!target.hide) {
      EXPECT_EQ(&control == a ? a->GetShownLook() : l->GetShownLook(),
                &control == a ? Edit::kLookDisabled : List::kLookDisabled);
    }
    Type("x");
    Key(VK_DOWN);
    EXPECT_EQ(Texts(), "A|B|x|-1");
    c->SetText("C");
    control.SetHidden(false);
    control.SetEnabled(true);
  }
}

// The focus goes on to the next control that acts on keys and can take it,
// round to the first, passing over the disabled and hidden ones; to none
// when no such control is left. What loses it shows no caret and no
// focused look, and takes no keys.
TEST_F(FocusTest, TheFocusPassesOnWhenItsControlIsDisabledOrHidden) {
  ASSERT_TRUE(a->SetFocused(true));
  b->SetEnabled(false);
  EXPECT_EQ(Focus(), a->GetId());

  a->SetEnabled(false);
  EXPECT_EQ(Focus(), l->GetId());
  EXPECT_TRUE(l->IsFocused());
  EXPECT_EQ(l->GetShownLook(), List::kLookWorking);
  EXPECT_FALSE(a->IsFocused());
  EXPECT_EQ(a->GetShownLook(), Edit::kLookDisabled);
  const uint32_t field = Pixel(12, 20);
  for (int blink = 0; blink < 3; ++blink) {
    Wait(600);
    EXPECT_FALSE(a->IsCaretVisible());
    EXPECT_EQ(Pixel(12, 20), field);
  }
  Key(VK_DOWN);
  EXPECT_EQ(Texts(), "A|B|C|0");

  // "B" is disabled: the list passes the focus to "C".
  l->SetEnabled(false);
  EXPECT_EQ(Focus(), c->GetId());
  EXPECT_EQ(c->GetShownLook(), Edit::kLookFocused);
  EXPECT_FALSE(l->IsFocused());
  EXPECT_EQ(l->GetShownLook(), List::kLookDisabled);

  c->SetHidden(true);
  EXPECT_EQ(Focus(), -1);
  EXPECT_FALSE(c->IsFocused());
  Type("x");
  Key(VK_DOWN);
  EXPECT_EQ(Texts(), "A|B|C|0");

  // From the last control round to the first.
  a->SetEnabled(true);
  c->SetHidden(false);
  ASSERT_TRUE(c->SetFocused(true));
  c->SetEnabled(false);
  EXPECT_EQ(Focus(), a->GetId());
  EXPECT_EQ(a->GetShownLook(), Edit::kLookFocused);
  Type("x");
  EXPECT_EQ(Texts(), "x|B|C|0");
}

}  // namespace
}  // namespace qxtest
