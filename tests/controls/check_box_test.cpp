#include "controls/check_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/controls/kinds_fixture.h"

namespace qxtest {
namespace {

using CheckBox = CQXF_CtrlCheckBox;

// "AddIcons" of the default skin: Normal, Highlighted and Pressed in both
// states, a mask that also covers the caption; no pressed-outside and no
// disabled pictures.
class CheckBoxTest : public KindsTest {
protected:
  void SetUp() override {
    KindsTest::SetUp();
    ASSERT_TRUE(ShowDefaultSkin());
    box = &Add<CheckBox>(qxctl::kCheckBox, "AddIcons");
  }
  ::testing::AssertionResult Shows(const char* picture, uint8_t opacity = 255) {
    const std::string file = std::string("Check Boxes/AddIcons/") + picture + ".png";
    const QXRect r = box->GetRect();
    return ShowsPicture(DefaultSkinPicture(file), r.x0, r.y0, opacity, DefaultBackground);
  }
  // On the box itself.
  static constexpr int32_t kBoxX = 63;
  static constexpr int32_t kBoxY = 192;

  CheckBox* box = nullptr;
};

TEST_F(CheckBoxTest, EachLookOfBothStatesOnTheScreen) {
  struct Step {
    const char* what;
    bool checked;
    uint8_t look;
    const char* picture;
  };
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(box->GetShownLook(), CheckBox::kLookNormalOff);
  EXPECT_TRUE(Shows("Normal Off"));
  for (bool checked : {false, true}) {
    SCOPED_TRACE(checked ? "on" : "off");
    const char* state = checked ? " On" : " Off";
    const uint8_t odd = checked ? 0 : 1;  // Off looks are the even codes
    MoveTo(kBoxX, kBoxY);
    EXPECT_EQ(box->GetShownLook(), CheckBox::kLookHighlightedOn + odd);
    EXPECT_TRUE(Shows((std::string("Highlighted") + state).c_str()));
    Press();
    EXPECT_EQ(box->GetShownLook(), CheckBox::kLookPressedOn + odd);
    EXPECT_TRUE(Shows((std::string("Pressed") + state).c_str()));
    // Held and moved off: no picture, the normal one stands in.
    MoveTo(kBoxX, kBoxY + 60);
    EXPECT_EQ(box->GetShownLook(), CheckBox::kLookPressedOutsideOn + odd);
    EXPECT_TRUE(Shows((std::string("Normal") + state).c_str()));
    Release();
    EXPECT_EQ(box->GetShownLook(), CheckBox::kLookNormalOn + odd);
    EXPECT_TRUE(Shows((std::string("Normal") + state).c_str()));
    // Disabled: the normal picture at the dimming opacity.
    box->SetEnabled(false);
    EXPECT_EQ(box->GetShownLook(), CheckBox::kLookDisabledOn + odd);
    EXPECT_TRUE(Shows((std::string("Normal") + state).c_str(), 80));
    box->SetEnabled(true);
    box->SetChecked(true, false);
  }
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(CheckBoxTest, AClickTogglesAndReportsTheNewState) {
  for (int64_t expected : {1, 0}) {
    MoveTo(kBoxX, kBoxY);
    Press();
    Release();
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, qxctl::kNotifyClicked);
    EXPECT_EQ(notices[0].kind, qxctl::kCheckBox);
    EXPECT_EQ(notices[0].value, expected);  // already the new state
    EXPECT_EQ(box->IsChecked(), expected == 1);
    EXPECT_EQ(box->GetShownLook(), expected ? CheckBox::kLookHighlightedOn
                                            : CheckBox::kLookHighlightedOff);
  }
  // The caption beside the box is inside the mask too.
  MoveTo(150, 192);
  Press();
  Release();
  EXPECT_EQ(TakeNotices().size(), 1u);
  EXPECT_TRUE(box->IsChecked());
}

TEST_F(CheckBoxTest, PressOrReleaseOutsideDoesNotToggle) {
  // Pressed on the box, released outside.
  MoveTo(kBoxX, kBoxY);
  Press();
  MoveTo(kBoxX, kBoxY + 60);
  Release();
  // Pressed elsewhere, released on the box.
  Press();
  MoveTo(kBoxX, kBoxY);
  Release();
  EXPECT_FALSE(box->IsChecked());
  EXPECT_TRUE(TakeNotices().empty());
  EXPECT_EQ(box->GetShownLook(), CheckBox::kLookHighlightedOff);
}

TEST_F(CheckBoxTest, SetCheckedFollowsTheMouseAndNotifiesOnlyWhenAsked) {
  // The cursor rests on the box but the box has not heard of it yet.
  qxp::Rect frame;
  window->GetWindowRect(frame);
  gui.MoveMouse(frame.left + kBoxX, frame.top + kBoxY);
  // The state it has: nothing, not even a look for the mouse.
  box->SetChecked(false, true);
  EXPECT_EQ(box->GetShownLook(), CheckBox::kLookNormalOff);
  EXPECT_TRUE(TakeNotices().empty());
  // A change: the look follows the new state and the mouse at once.
  box->SetChecked(true, false);
  EXPECT_EQ(box->GetShownLook(), CheckBox::kLookHighlightedOn);
  EXPECT_TRUE(Shows("Highlighted On"));
  EXPECT_TRUE(TakeNotices().empty());
  box->SetChecked(false, true);
  const std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].value, 0);
}

TEST_F(CheckBoxTest, ADisabledBoxKeepsItsDisabledLookWhenSet) {
  box->SetEnabled(false);
  box->SetChecked(true, false);
  EXPECT_EQ(box->GetShownLook(), CheckBox::kLookDisabledOn);
  EXPECT_TRUE(Shows("Normal On", 80));
}

using CheckBoxSkinTest = KindsTest;

TEST_F(CheckBoxSkinTest, RequiredPicturesMissing) {
  for (const char* missing : {"Normal On", "Normal Off", "Data"}) {
    SCOPED_TRACE(missing);
    TestSkin skin;
    skin.Window(100, 100, 0x102030);
    for (const char* look : {"Normal On", "Normal Off", "Highlighted On"})
      if (std::string(look) != missing)
        skin.Solid(std::string("UIResources>Check Boxes>C>") + look, 0, 0, 4, 4, 0xFFFFFFFF);
    if (std::string(missing) != "Data")
      skin.Mask("UIResources>Check Boxes>C>Data", 0, 0, 4, 4, std::vector<uint8_t>(16, 255));
    EXPECT_TRUE(Refuses(skin.Build(system), qxctl::kCheckBox, "C"));
  }
}

}  // namespace
}  // namespace qxtest
