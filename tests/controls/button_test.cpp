#include "controls/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/controls/kinds_fixture.h"

namespace qxtest {
namespace {

using Button = CQXF_CtrlButton;

// "Agree" of the default skin: Normal, Highlighted, Pressed and its mask, no
// picture for the pressed-outside and disabled looks.
class DefaultButtonTest : public KindsTest {
protected:
  void SetUp() override {
    KindsTest::SetUp();
    ASSERT_TRUE(ShowDefaultSkin());
    button = &Add<Button>(qxctl::kButton, "Agree");
  }
  ::testing::AssertionResult Shows(const char* picture, uint8_t opacity = 255) {
    const QXRect r = button->GetRect();
    return ShowsPicture(DefaultSkinPicture(std::string("Buttons/Agree/") + picture), r.x0, r.y0,
                        opacity, DefaultBackground);
  }
  // The middle of the button, inside its mask.
  int32_t MidX() const { return 292; }
  int32_t MidY() const { return 395; }

  Button* button = nullptr;
};

TEST_F(DefaultButtonTest, EachLookOnTheScreen) {
  EXPECT_EQ(button->GetRect(), (QXRect{250, 382, 334, 408}));
  EXPECT_TRUE(Shows("Normal.png"));
  MoveTo(MidX(), MidY());
  EXPECT_EQ(button->GetShownLook(), Button::kLookHighlighted);
  EXPECT_TRUE(Shows("Highlighted.png"));
  Press();
  EXPECT_EQ(button->GetShownLook(), Button::kLookPressed);
  EXPECT_TRUE(Shows("Pressed.png"));
  // Pressed with the mouse outside: no picture, the normal one stands in.
  MoveTo(200, 300);
  EXPECT_EQ(button->GetShownLook(), Button::kLookPressedOutside);
  EXPECT_TRUE(Shows("Normal.png"));
  Release();
  EXPECT_TRUE(TakeNotices().empty());
  // Disabled: no picture, the normal one at the dimming opacity.
  button->SetEnabled(false);
  EXPECT_EQ(button->GetShownLook(), Button::kLookDisabled);
  EXPECT_TRUE(Shows("Normal.png", 80));
  // Hidden the wizard's way: opacity 0, then disabled.
  button->SetEnabled(true);
  button->SetDisabledAlpha(0);
  button->SetEnabled(false);
  EXPECT_TRUE(ShowsOnly(button->GetRect(), DefaultBackground));
}

TEST_F(DefaultButtonTest, PressDragOffDragBackAndReleaseIsOneClick) {
  MoveTo(MidX(), MidY());
  Press();
  MoveTo(MidX(), 300);
  EXPECT_EQ(button->GetShownLook(), Button::kLookPressedOutside);
  MoveTo(MidX() + 5, MidY());
  EXPECT_EQ(button->GetShownLook(), Button::kLookPressed);
  gui.KeyDown(0x10);  // Shift: the click reports the mouse keys of the release
  Release();
  gui.KeyUp(0x10);
  const std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, qxctl::kNotifyClicked);
  EXPECT_EQ(notices[0].name, "Agree");
  EXPECT_EQ(notices[0].kind, qxctl::kButton);
  EXPECT_EQ(notices[0].index, button->GetId());
  EXPECT_EQ(notices[0].value, qxctl::kMouseShift);
  EXPECT_EQ(button->GetShownLook(), Button::kLookHighlighted);
  EXPECT_TRUE(Shows("Highlighted.png"));
}

TEST_F(DefaultButtonTest, HoverPollingNoticesTheMouseLeavingTheWindow) {
  MoveTo(MidX(), MidY());
  ASSERT_EQ(button->GetShownLook(), Button::kLookHighlighted);
  EXPECT_TRUE(button->IsHoverPolling());
  // Off the window: the window hears of no further move.
  gui.MoveMouse(1000, 700);
  gui.RunPending();
  EXPECT_EQ(button->GetShownLook(), Button::kLookHighlighted);
  Wait(50);
  EXPECT_EQ(button->GetShownLook(), Button::kLookNormal);
  EXPECT_FALSE(button->IsHoverPolling());
  EXPECT_TRUE(Shows("Normal.png"));
}

TEST_F(DefaultButtonTest, EnabledUnderTheCursorIsHighlightedAtOnce) {
  button->SetEnabled(false);
  gui.MoveMouse(0, 0);
  MoveTo(MidX(), MidY());  // a disabled button is not hit
  EXPECT_EQ(button->GetShownLook(), Button::kLookDisabled);
  button->SetEnabled(true);
  EXPECT_EQ(button->GetShownLook(), Button::kLookHighlighted);
  EXPECT_TRUE(button->IsHoverPolling());
  EXPECT_TRUE(Shows("Highlighted.png"));
}

// A 40 x 20 button at (20, 20) on a plain window: its Normal picture is
// transparent in its right half, its mask solid (200) except one pixel of
// exactly 128 and one of 129.
class SmallButtonTest : public KindsTest {
protected:
  static constexpr uint32_t kWindowColour = 0x204060;
  static constexpr int32_t kLeft = 20;
  static constexpr int32_t kTop = 20;

  TestSkin Skin() {
    qxpack::RgbaImage normal = SolidPicture(40, 20, 0xFF10E0F0);
    for (uint32_t y = 0; y < 20; ++y)
      for (uint32_t x = 20; x < 40; ++x) normal.At(x, y)[3] = 0;
    std::vector<uint8_t> mask(40 * 20, 200);
    mask[10 * 40 + 30] = 128;
    mask[10 * 40 + 31] = 129;
    TestSkin skin;
    skin.Window(200, 120, kWindowColour)
        .Image("UIResources>Buttons>B>Normal", kLeft, kTop, normal)
        .Mask("UIResources>Buttons>B>Data", kLeft, kTop, 40, 20, mask);
    return skin;
  }
  Button& ShowButton(const TestSkin& skin) {
    EXPECT_TRUE(Show(skin.Build(system)));
    return Add<Button>(qxctl::kButton, "B");
  }
  static uint32_t Plain(int32_t, int32_t) { return kWindowColour; }
};

TEST_F(SmallButtonTest, TheMaskAloneIsTheShape) {
  Button& button = ShowButton(Skin());
  // A press and a release where the picture is transparent make a click.
  MoveTo(kLeft + 25, kTop + 5);
  Press();
  Release();
  EXPECT_EQ(TakeNotices().size(), 1u);
  // A release on mask value 128 is outside: no click, the normal look.
  MoveTo(kLeft + 31, kTop + 10);
  EXPECT_EQ(button.GetShownLook(), Button::kLookHighlighted);
  Press();
  MoveTo(kLeft + 30, kTop + 10);
  EXPECT_EQ(button.GetShownLook(), Button::kLookPressedOutside);
  Release();
  EXPECT_TRUE(TakeNotices().empty());
  EXPECT_EQ(button.GetShownLook(), Button::kLookNormal);
  EXPECT_FALSE(button.HitTestShape(kLeft + 30, kTop + 10));
  EXPECT_TRUE(button.HitTestShape(kLeft + 31, kTop + 10));
  EXPECT_FALSE(button.HitTestShape(kLeft + 40, kTop + 10));
}

TEST_F(SmallButtonTest, OnlyNormalAndMaskStandForEveryLook) {
  Button& button = ShowButton(Skin());
  const qxpack::RgbaImage normal = SolidPicture(40, 20, 0xFF10E0F0);
  auto showsNormal = [&](uint8_t opacity) {
    return ShowsPicture(SolidPicture(20, 20, 0xFF10E0F0), kLeft, kTop, opacity, Plain) &&
           ShowsOnly({kLeft + 20, kTop, kLeft + 40, kTop + 20}, Plain);
  };
  EXPECT_TRUE(showsNormal(255));
  MoveTo(kLeft + 5, kTop + 5);
  EXPECT_EQ(button.GetShownLook(), Button::kLookHighlighted);
  EXPECT_TRUE(showsNormal(255));
  Press();
  EXPECT_EQ(button.GetShownLook(), Button::kLookPressed);
  EXPECT_TRUE(showsNormal(255));
  MoveTo(kLeft + 5, kTop + 50);
  EXPECT_EQ(button.GetShownLook(), Button::kLookPressedOutside);
  EXPECT_TRUE(showsNormal(255));
  Release();
  button.SetEnabled(false);
  EXPECT_TRUE(showsNormal(80));
  // A further dimming of the disabled look shows at once.
  button.SetDisabledAlpha(30);
  button.SetEnabled(false);
  EXPECT_TRUE(showsNormal(30));
  button.SetDisabledAlpha(0);
  button.SetEnabled(false);
  EXPECT_TRUE(ShowsOnly(button.GetRect(), Plain));
}

TEST_F(SmallButtonTest, EveryPictureForItsOwnLook) {
  // Each look a colour of its own; Pressed Mouse Out smaller and inset, so
  // that the layer is cleared around it.
  TestSkin skin = Skin();
  skin.Solid("UIResources>Buttons>B>Highlighted", kLeft, kTop, 40, 20, 0xFF00FF00)
      .Solid("UIResources>Buttons>B>Pressed", kLeft, kTop, 40, 20, 0xFFFF0000)
      .Solid("UIResources>Buttons>B>Pressed Mouse Out", kLeft + 4, kTop + 2, 8, 8, 0xFF0000FF)
      .Solid("UIResources>Buttons>B>Disabled", kLeft, kTop, 40, 20, 0x80FFFFFF);
  Button& button = ShowButton(skin);
  MoveTo(kLeft + 5, kTop + 5);
  EXPECT_TRUE(ShowsPicture(SolidPicture(40, 20, 0xFF00FF00), kLeft, kTop, 255, Plain));
  Press();
  EXPECT_TRUE(ShowsPicture(SolidPicture(40, 20, 0xFFFF0000), kLeft, kTop, 255, Plain));
  MoveTo(kLeft + 5, kTop + 50);
  EXPECT_TRUE(ShowsPicture(SolidPicture(8, 8, 0xFF0000FF), kLeft + 4, kTop + 2, 255, Plain));
  EXPECT_TRUE(ShowsOnly({kLeft + 12, kTop, kLeft + 40, kTop + 20}, Plain));
  Release();
  // The disabled picture is drawn at full opacity: only its own alpha counts.
  button.SetEnabled(false);
  EXPECT_TRUE(ShowsPicture(SolidPicture(40, 20, 0x80FFFFFF), kLeft, kTop, 255, Plain));
}

TEST_F(SmallButtonTest, AutoRepeatClicksWhileHeld) {
  Button& button = ShowButton(Skin());
  button.SetAutoRepeat(true);
  MoveTo(kLeft + 5, kTop + 5);
  Press();
  Wait(549);
  EXPECT_TRUE(TakeNotices().empty());
  // 500 ms until the repeat starts, then a click every 50 ms, without data.
  Wait(1);
  std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].value, -1);
  Wait(100);
  EXPECT_EQ(TakeNotices().size(), 2u);
  Release();
  notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);  // the release completes a click of its own
  EXPECT_EQ(notices[0].value, 0);
  Wait(200);
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(SmallButtonTest, ClickOnPressEndsThePressAtOnce) {
  Button& button = ShowButton(Skin());
  button.SetClickOnPress(true);
  MoveTo(kLeft + 5, kTop + 5);
  Press();
  EXPECT_EQ(TakeNotices().size(), 1u);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(button.GetShownLook(), Button::kLookHighlighted);
  EXPECT_EQ(window->GetPressedControl(), -1);
  Release();
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(SmallButtonTest, RequiredPicturesMissing) {
  for (const char* missing : {"Normal", "Data"}) {
    SCOPED_TRACE(missing);
    TestSkin skin;
    skin.Window(200, 120, kWindowColour);
    if (std::string(missing) != "Normal") skin.Solid("UIResources>Buttons>B>Normal", 0, 0, 4, 4, 0);
    if (std::string(missing) != "Data")
      skin.Mask("UIResources>Buttons>B>Data", 0, 0, 4, 4, std::vector<uint8_t>(16, 255));
    skin.Solid("UIResources>Buttons>B>Highlighted", 0, 0, 4, 4, 0);
    EXPECT_TRUE(Refuses(skin.Build(system), qxctl::kButton, "B"));
  }
}

}  // namespace
}  // namespace qxtest
