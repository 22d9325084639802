/*
 * Checks how radio buttons change state, clear their group and report it, both from mouse input
 * and from calls by the application. Each test first fills the skin, then shows the window, and
 * only then adds the controls, which find their pictures by name. Outcomes are read in three ways:
 * the control's state and look, the pixel at its middle, and the queue of notices. TakeNotices
 * empties that queue, so each check covers only what happened since the last one.
 */
#include "controls/radio_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/check_box.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

using Radio = CQXF_CtrlRadioButton;

// Skin colours hold red in the lowest byte, while Pixel returns it in the highest: kOn is read
// back as 0xFF0000.
constexpr uint32_t kOn = 0xFF0000FF;           // red
constexpr uint32_t kOff = 0xFF00FF00;          // green
constexpr uint32_t kHighlighted = 0xFFFF0000;  // blue

// Radio buttons 20 x 20 in a row at x = 10, 40, 70, ...; each with Normal On,
// Normal Off, Highlighted and a mask over its whole picture.
class RadioTest : public MoreTest {
protected:
  // A negative group leaves the Group ID value out, so the control falls back to its default
  // group. Others must fit a byte, 0 to 255. The buttons gather in the fixture's one skin, so all
  // of them have to be added before ShowSkin.
  MoreSkin& AddRadio(const char* name, int32_t slot, int32_t group) {
    const std::string folder = std::string("UIResources>Radio Buttons>") + name;
    const uint16_t left = uint16_t(10 + 30 * slot);
    skin.Solid(folder + ">Normal On", left, 10, 20, 20, kOn)
        .Solid(folder + ">Normal Off", left, 10, 20, 20, kOff)
        .Solid(folder + ">Highlighted", left, 10, 20, 20, kHighlighted)
        .FullMask(folder + ">Data", left, 10, 20, 20);
    if (group >= 0) skin.Byte(folder + ">Group ID", uint8_t(group));
    return skin;
  }
  bool ShowSkin() { return Show(skin.Window(200, 60, 0xFF000000).Build(system)); }
  // Left edge plus half the width: slot 1 starts at 40 and gives 50.
  static int32_t Mid(int32_t slot) { return 20 + 30 * slot; }

  MoreSkin skin;
};

TEST_F(RadioTest, AClickChecksOneMemberAndClearsTheOtherWithOneNotification) {
  AddRadio("A", 0, 3);
  AddRadio("B", 1, 3);
  ASSERT_TRUE(ShowSkin());
  Radio& a = Add<Radio>(qxctl::kRadioButton, "A");
  Radio& b = Add<Radio>(qxctl::kRadioButton, "B");
  EXPECT_EQ(a.GetGroup(), 3);
  // Passing false for notify sets the starting state silently, so the single notice counted later
  // can only come from the click.
  a.SetChecked(true, false);
  EXPECT_TRUE(TakeNotices().empty());

  MoveTo(Mid(1), 20);
  EXPECT_EQ(b.GetShownLook(), Radio::kLookHighlighted);
  Press();
  EXPECT_EQ(b.GetShownLook(), Radio::kLookPressed);  // no picture: the highlighted one
  Release();
  EXPECT_TRUE(b.IsChecked());
  EXPECT_FALSE(a.IsChecked());
  EXPECT_EQ(b.GetShownLook(), Radio::kLookChecked);
  EXPECT_EQ(a.GetShownLook(), Radio::kLookUnchecked);
  EXPECT_EQ(Pixel(Mid(1), 20), 0xFF0000u);
  EXPECT_EQ(Pixel(Mid(0), 20), 0x00FF00u);
  const std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, qxctl::kNotifyClicked);
  EXPECT_EQ(notices[0].index, b.GetId());
  EXPECT_EQ(notices[0].kind, qxctl::kRadioButton);
  // A click carries 0 here, which tells it from a check made by the application, reported with -1.
  EXPECT_EQ(notices[0].value, 0);  // the release's mouse keys

  // A checked radio button ignores the mouse: no highlight, no press, nothing sent.
  MoveTo(Mid(1) + 1, 21);
  Press();
  Release();
  EXPECT_EQ(b.GetShownLook(), Radio::kLookChecked);
  EXPECT_TRUE(b.IsChecked());
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(RadioTest, CheckingFromTheApplication) {
  AddRadio("A", 0, 3);
  AddRadio("B", 1, 3);
  ASSERT_TRUE(ShowSkin());
  Radio& a = Add<Radio>(qxctl::kRadioButton, "A");
  Radio& b = Add<Radio>(qxctl::kRadioButton, "B");
  // Without notify the other members are left alone.
  a.SetChecked(true, false);
  b.SetChecked(true, false);
  EXPECT_TRUE(a.IsChecked());
  EXPECT_TRUE(b.IsChecked());
  EXPECT_TRUE(TakeNotices().empty());
  // With notify the group is cleared and the change reported without data.
  b.SetChecked(false, false);
  // b was unchecked just before, so this call is a real change, made while a is still checked;
  // that a is cleared shows the group was visited.
  b.SetChecked(true, true);
  EXPECT_FALSE(a.IsChecked());
  const std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].index, b.GetId());
  EXPECT_EQ(notices[0].value, -1);
  // Unchecking never reports.
  b.SetChecked(false, true);
  EXPECT_TRUE(TakeNotices().empty());
  EXPECT_EQ(b.GetShownLook(), Radio::kLookUnchecked);
}

TEST_F(RadioTest, GroupsAcrossKinds) {
  AddRadio("NoGroup", 0, -1);
  AddRadio("All", 1, 255);
  const std::string box = "UIResources>Check Boxes>Box";
  skin.Solid(box + ">Normal On", 100, 10, 20, 20, kOn)
      .Solid(box + ">Normal Off", 100, 10, 20, 20, kOff)
      .FullMask(box + ">Data", 100, 10, 20, 20);
  ASSERT_TRUE(ShowSkin());
  Radio& noGroup = Add<Radio>(qxctl::kRadioButton, "NoGroup");
  Radio& all = Add<Radio>(qxctl::kRadioButton, "All");
  CQXF_CtrlCheckBox& checkBox = Add<CQXF_CtrlCheckBox>(qxctl::kCheckBox, "Box");
  // The defaults differ by kind: without a Group ID a radio button is in group 0 and a check box
  // in group 255. That is why the first click below leaves the box checked and the second clears
  // it.
  EXPECT_EQ(noGroup.GetGroup(), 0);
  EXPECT_EQ(checkBox.GetGroup(), 255);
  checkBox.SetChecked(true, false);
  // Group 0 does not reach the check box; group 255 does.
  Click(Mid(0), 20);
  EXPECT_TRUE(noGroup.IsChecked());
  EXPECT_TRUE(checkBox.IsChecked());
  Click(Mid(1), 20);
  EXPECT_TRUE(all.IsChecked());
  EXPECT_FALSE(checkBox.IsChecked());
  // Group 255 is matched like any other number and is no wildcard: checking a member of it leaves
  // group 0 alone.
  EXPECT_TRUE(noGroup.IsChecked());
}

TEST_F(RadioTest, DisabledLooksFallBackToTheNormalPicturesDimmed) {
  AddRadio("A", 0, 1);
  ASSERT_TRUE(ShowSkin());
  Radio& a = Add<Radio>(qxctl::kRadioButton, "A");
  a.SetEnabled(false);
  EXPECT_EQ(a.GetShownLook(), Radio::kLookDisabledUnchecked);
  EXPECT_EQ(a.GetLayer().GetOpacity(), 80);
  // Green over the black window at opacity 80: red and blue stay 0, so the one blended channel is
  // shifted by 8 into the green byte. The checked look further down is red and shifts by 16.
  EXPECT_EQ(Pixel(Mid(0), 20), uint32_t(BlendChannel(0, 255, 255, 80)) << 8);
  // Checked while disabled keeps a disabled look.
  a.SetChecked(true, false);
  EXPECT_EQ(a.GetShownLook(), Radio::kLookDisabledChecked);
  EXPECT_EQ(Pixel(Mid(0), 20), uint32_t(BlendChannel(0, 255, 255, 80)) << 16);
  a.SetEnabled(true);
  EXPECT_EQ(a.GetShownLook(), Radio::kLookChecked);
  EXPECT_EQ(a.GetLayer().GetOpacity(), 255);
}

TEST_F(RadioTest, RequiredPictures) {
  const std::string folder = "UIResources>Radio Buttons>R";
  struct Case {
    const char* without;
  };
  for (const Case& c : {Case{">Normal On"}, Case{">Normal Off"}, Case{">Data"}}) {
    // Each case starts from an empty skin, since values added to one remain in it; a shared skin
    // would still hold the picture this case must lack.
    MoreSkin partial;
    partial.Window(100, 40, 0xFF000000);
    if (std::string(c.without) != ">Normal On")
      partial.Solid(folder + ">Normal On", 0, 0, 10, 10, kOn);
    if (std::string(c.without) != ">Normal Off")
      partial.Solid(folder + ">Normal Off", 0, 0, 10, 10, kOff);
    if (std::string(c.without) != ">Data") partial.FullMask(folder + ">Data", 0, 0, 10, 10);
    // The message names the picture left out, as the loop runs all three cases through this one
    // line.
    EXPECT_TRUE(Refuses(partial.Build(system), qxctl::kRadioButton, "R")) << c.without;
  }
}

}  // namespace
}  // namespace qxtest
