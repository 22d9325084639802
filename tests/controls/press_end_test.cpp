// A press of the mouse that disabling or hiding cuts short, for the kinds
// built on the button: the control forgets the press, stops its timers and
// draws nothing of it afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/radio_button.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

// 0xAABBGGRR in the skin, 0xRRGGBB on the screen.
constexpr uint32_t kNormal = 0xFF0000FF;
constexpr uint32_t kHighlighted = 0xFFFF0000;
constexpr uint32_t kPressed = 0xFFFFFFFF;
constexpr uint32_t kDisabled = 0xFF808080;
constexpr uint32_t kWindow = 0x000000;
constexpr uint32_t Screen(uint32_t rgba) {
  return (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF);
}

// One held control: a 20 x 20 square at x = 10 + 30 · slot, every look one
// colour, its disabled look grey, or without a disabled picture when plain.
struct Held {
  const char* name;
  uint8_t kind;
  bool plain;
};

const Held kHeld[] = {
    {"Button", qxctl::kButton, false},
    {"Plain", qxctl::kButton, true},
    {"Box", qxctl::kCheckBox, false},
    {"Radio", qxctl::kRadioButton, false},
};

class PressEndTest : public MoreTest {
protected:
  void SetUp() override {
    MoreTest::SetUp();
    MoreSkin skin;
    for (uint32_t slot = 0; slot < std::size(kHeld); ++slot) Add(skin, kHeld[slot], slot);
    ASSERT_TRUE(Show(skin.Window(200, 60, 0xFF000000).Build(system)));
    for (const Held& held : kHeld) {
      controls.push_back(&MoreTest::Add<CQXF_CtrlButton>(held.kind, held.name));
    }
  }
  static void Add(MoreSkin& skin, const Held& held, uint32_t slot) {
    const uint16_t left = uint16_t(10 + 30 * slot);
    const auto look = [&](const char* value, uint32_t rgba) {
      skin.Solid(Folder(held) + value, left, 10, 20, 20, rgba);
    };
    if (held.kind == qxctl::kButton) {
      look(">Normal", kNormal);
      look(">Highlighted", kHighlighted);
      look(">Pressed", kPressed);
      if (!held.plain) look(">Disabled", kDisabled);
    } else if (held.kind == qxctl::kCheckBox) {
      for (const char* state : {" On", " Off"}) {
        look((std::string(">Normal") + state).c_str(), kNormal);
        look((std::string(">Highlighted") + state).c_str(), kHighlighted);
        look((std::string(">Pressed") + state).c_str(), kPressed);
        look((std::string(">Disabled") + state).c_str(), kDisabled);
      }
    } else {
      look(">Normal On", kNormal);
      look(">Normal Off", kNormal);
      look(">Highlighted", kHighlighted);
      look(">Pressed", kPressed);
      look(">Disabled On", kDisabled);
      look(">Disabled Off", kDisabled);
    }
    skin.FullMask(Folder(held) + ">Data", left, 10, 20, 20);
  }
  static std::string Folder(const Held& held) {
    const char* folder = held.kind == qxctl::kButton     ? "Buttons"
                         : held.kind == qxctl::kCheckBox ? "Check Boxes"
                                                         : "Radio Buttons";
    return std::string("UIResources>") + folder + ">" + held.name;
  }
  static int32_t Mid(uint32_t slot) { return 20 + 30 * int32_t(slot); }

  std::vector<CQXF_CtrlButton*> controls;
};

// Held, then disabled (at the usual dimming or the wizard's opacity 0) or
// hidden; the mouse moves off and back and is released: no click, no
// timer, and the screen keeps what the disabling or the hiding left.
TEST_F(PressEndTest, DisabledOrHiddenWhileHeldShowsNothingOfThePress) {
  enum How { kDisable, kDisableInvisible, kHide };
  for (uint32_t slot = 0; slot < std::size(kHeld); ++slot) {
    for (How how : {kDisable, kDisableInvisible, kHide}) {
      const Held& held = kHeld[slot];
      CQXF_CtrlButton& control = *controls[slot];
      SCOPED_TRACE(std::string(held.name) + (how == kHide ? ", hidden" : ", disabled") +
                   (how == kDisableInvisible ? " at opacity 0" : ""));
      control.SetAutoRepeat(held.kind == qxctl::kButton);
      MoveTo(Mid(slot), 20);
      Press();
      ASSERT_EQ(Pixel(Mid(slot), 20), Screen(kPressed));
      // A held auto-repeat button clicks every 50 ms by now.
      Wait(600);
      control.SetDisabledAlpha(how == kDisableInvisible ? 0 : 80);
      if (how == kHide)
        control.SetHidden(true);
      else
        control.SetEnabled(false);
      EXPECT_EQ(gui.TimerCount(window->GetHwnd()), 0u);
      TakeNotices();
      uint32_t left = Screen(kPressed);
      if (how != kHide) {
        const uint8_t normal[4] = {0xFF, 0, 0, 0xFF};
        left = !held.plain                ? Screen(kDisabled)
               : how == kDisableInvisible ? kWindow
                                          : BlendPixel(kWindow, normal, 80);
      }
      const uint8_t look = control.GetShownLook();
      EXPECT_EQ(Pixel(Mid(slot), 20), left);
      MoveTo(Mid(slot), 50);
      MoveTo(Mid(slot) + 2, 20);
      Wait(300);
      Release();
      Wait(300);
      EXPECT_TRUE(TakeNotices().empty());
      EXPECT_EQ(Pixel(Mid(slot), 20), left);
      EXPECT_EQ(control.GetShownLook(), look);
      EXPECT_EQ(gui.TimerCount(window->GetHwnd()), 0u);
      control.SetHidden(false);
      control.SetEnabled(true);
      control.SetChecked(false, false);
      MoveTo(190, 50);
    }
  }
}

// Disabled or hidden while held and back before the release: the press is
// over, so the control shows the look of the place under the mouse and the
// release clicks nothing.
TEST_F(PressEndTest, ThePressDoesNotOutliveTheDisabling) {
  for (uint32_t slot = 0; slot < std::size(kHeld); ++slot) {
    for (bool hide : {false, true}) {
      const Held& held = kHeld[slot];
      CQXF_CtrlButton& control = *controls[slot];
      SCOPED_TRACE(std::string(held.name) + (hide ? ", hidden" : ", disabled"));
      MoveTo(Mid(slot), 20);
      Press();
      if (hide) {
        control.SetHidden(true);
        control.SetHidden(false);
        // Shown again without a change of state; the mouse moves on it.
        MoveTo(Mid(slot) + 1, 20);
      } else {
        control.SetEnabled(false);
        control.SetEnabled(true);
      }
      EXPECT_FALSE(control.IsPressed());
      EXPECT_EQ(Pixel(Mid(slot), 20), Screen(kHighlighted));
      Release();
      EXPECT_TRUE(TakeNotices().empty());
      EXPECT_FALSE(control.IsChecked());
      // The next click is a whole one again.
      Press();
      Release();
      EXPECT_EQ(TakeNotices().size(), 1u);
      control.SetChecked(false, false);
      MoveTo(190, 50);
    }
  }
}

}  // namespace
}  // namespace qxtest
