#include "controls/slider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

using Slider = CQXF_CtrlSlider;

const std::string kFolder = "UIResources>Sliders>S";

struct PathPoint {
  uint16_t x;
  uint16_t y;
  std::optional<uint32_t> value;  // given for the ends and the flagged points
};

// A slider over a 300 x 60 window: the hot zone is the whole window, the
// thumb a red 5 x 5 square whose hot spot is its middle pixel.
MoreSkin SliderSkin(const std::vector<PathPoint>& path) {
  MoreSkin skin;
  skin.Window(300, 60, 0xFF000000);
  std::vector<uint8_t> coors;
  uint32_t flagged = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const PathPoint& p = path[i];
    const bool end = i == 0 || i + 1 == path.size();
    coors.insert(coors.end(), {uint8_t(p.x >> 8), uint8_t(p.x), uint8_t(p.y >> 8), uint8_t(p.y),
                               uint8_t(p.value && !end ? 1 : 0)});
    if (p.value && !end) skin.DWord(kFolder + ">Data_Value_" + std::to_string(flagged++), *p.value);
  }
  skin.Word(kFolder + ">Data_NumPoints", uint16_t(path.size()))
      .Stored(kFolder + ">Data_Coors", coors)
      .DWord(kFolder + ">Data_ValueStart", path.front().value.value_or(0))
      .DWord(kFolder + ">Data_ValueEnd", path.back().value.value_or(0))
      .Solid(kFolder + ">Thumb_Normal", 0, 0, 5, 5, 0xFF0000FF)
      .FullMask(kFolder + ">Data_HotZone", 0, 0, 300, 60)
      .Word(kFolder + ">HotSpot_X", 2)
      .Word(kFolder + ">HotSpot_Y", 2);
  return skin;
}

// n points in a row at y = 30, 10 pixels apart from x = 10.
std::vector<PathPoint> Row(uint32_t n, uint32_t start, uint32_t end) {
  std::vector<PathPoint> path;
  for (uint32_t i = 0; i < n; ++i) path.push_back({uint16_t(10 + 10 * i), 30, std::nullopt});
  path.front().value = start;
  path.back().value = end;
  return path;
}

class SliderTest : public MoreTest {
protected:
  Slider* ShowSlider(const std::vector<PathPoint>& path) {
    if (!Show(SliderSkin(path).Build(system))) return nullptr;
    return &Add<Slider>(qxctl::kSlider, "S");
  }
  static std::vector<uint32_t> Values(const Slider& slider) {
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < slider.GetPointCount(); ++i)
      values.push_back(slider.GetPoint(i).value);
    return values;
  }
};

TEST_F(SliderTest, ValuesBetweenKnownPointsFollowTheIndex) {
  struct Case {
    const char* what;
    std::vector<PathPoint> path;
    std::vector<uint32_t> values;
  };
  std::vector<PathPoint> flaggedThird = Row(6, 0, 100);
  flaggedThird[2].value = 80;
  const Case cases[] = {
      {"five points", Row(5, 0, 100), {0, 25, 50, 75, 100}},
      {"thirds round to nearest", Row(4, 0, 100), {0, 33, 67, 100}},
      {"an exact half goes down", Row(3, 0, 3), {0, 1, 3}},
      {"a flagged point on both sides", flaggedThird, {0, 40, 80, 87, 93, 100}},
  };
  for (const Case& c : cases) {
    Slider* slider = ShowSlider(c.path);
    ASSERT_NE(slider, nullptr) << c.what;
    EXPECT_EQ(Values(*slider), c.values) << c.what;
    // Create reports point 0's value once.
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << c.what;
    EXPECT_EQ(notices[0].code, qxctl::kNotifyValueSet);
    EXPECT_EQ(notices[0].value, 0);
    window.reset();
  }
}

TEST_F(SliderTest, TheWheelWrapsOnlyOnAClosedPath) {
  struct Case {
    const char* what;
    uint16_t lastX, lastY;
    bool closed;
  };
  for (const Case& c : {Case{"1 and 1 apart", 11, 31, true}, Case{"2 apart", 12, 30, false}}) {
    std::vector<PathPoint> path = Row(5, 0, 100);
    path.back().x = c.lastX;
    path.back().y = c.lastY;
    Slider* slider = ShowSlider(path);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetWrapAround(), c.closed) << c.what;
    MoveTo(100, 10);
    Wheel(-1);
    EXPECT_EQ(slider->GetPointIndex(), c.closed ? 4 : 0) << c.what;
    Wheel(2);
    EXPECT_EQ(slider->GetPointIndex(), c.closed ? 1 : 2) << c.what;
    window.reset();
  }
}

TEST_F(SliderTest, ShiftOnTheWheelMovesTenPoints) {
  Slider* slider = ShowSlider(Row(12, 0, 110));
  ASSERT_NE(slider, nullptr);
  MoveTo(100, 10);
  gui.KeyDown(0x10);
  Wheel(1);
  EXPECT_EQ(slider->GetPointIndex(), 10);
  EXPECT_EQ(slider->GetValue(), 100u);
  // Twenty steps are more than the path has: nothing moves.
  Wheel(-2);
  gui.KeyUp(0x10);
  EXPECT_EQ(slider->GetPointIndex(), 10);
  // A larger step and a reversed wheel.
  slider->SetWheelStep(3);
  slider->SetReverseWheel(true);
  Wheel(1);
  EXPECT_EQ(slider->GetPointIndex(), 7);
}

TEST_F(SliderTest, ValuesSetDirectlyAndScaled) {
  Slider* slider = ShowSlider(Row(21, 0, 100));  // values 0, 5, 10, ... 100
  ASSERT_NE(slider, nullptr);
  TakeNotices();
  slider->SetValue(12, false);  // between 10 and 15: the nearer
  EXPECT_EQ(slider->GetValue(), 10u);
  slider->SetValue(13, false);
  EXPECT_EQ(slider->GetValue(), 15u);
  EXPECT_TRUE(TakeNotices().empty());
  slider->SetValue(55, true);
  std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, qxctl::kNotifyValueSet);
  EXPECT_EQ(notices[0].value, 55);
  // An exact 5.5 rounds up here, unlike between points.
  EXPECT_EQ(slider->GetScaledValue(0, 10), 6u);
  slider->SetScaledValue(0, 10, 3, false);
  EXPECT_EQ(slider->GetValue(), 30u);
  // No range to scale from: the first point.
  slider->SetScaledValue(4, 4, 4, false);
  EXPECT_EQ(slider->GetValue(), 0u);
  EXPECT_EQ(slider->GetScaledValue(7, 7), 7u);
}

TEST_F(SliderTest, SetValueTiesGoToTheLowerIndex) {
  Slider* slider = ShowSlider(Row(3, 0, 20));  // 0, 10, 20
  ASSERT_NE(slider, nullptr);
  slider->SetValue(15, false);
  EXPECT_EQ(slider->GetPointIndex(), 1);
  slider->SetValue(5, false);
  EXPECT_EQ(slider->GetPointIndex(), 0);
  slider->SetValue(18, false);
  EXPECT_EQ(slider->GetPointIndex(), 2);
  slider->MoveToPoint(0, false);
  EXPECT_FALSE(slider->MoveToPoint(3, false));
  EXPECT_EQ(slider->GetPointIndex(), 0);
}

TEST_F(SliderTest, ClickingAndDraggingInTheHotZone) {
  Slider* slider = ShowSlider(Row(5, 0, 100));  // x = 10, 20, 30, 40, 50
  ASSERT_NE(slider, nullptr);
  TakeNotices();
  MoveTo(34, 50);
  EXPECT_EQ(slider->GetShownLook(), Slider::kLookHighlighted);
  Press();
  EXPECT_EQ(slider->GetShownLook(), Slider::kLookPressed);
  EXPECT_EQ(slider->GetPointIndex(), 2);
  // The thumb's hot spot stands on the point.
  EXPECT_EQ(slider->GetThumbLayer().GetBounds(), (QXRect{28, 28, 33, 33}));
  EXPECT_EQ(Pixel(30, 30), 0xFF0000u);
  EXPECT_EQ(Pixel(20, 30), 0x000000u);
  MoveTo(33, 50);  // still nearest to point 2
  MoveTo(200, 5);  // off the path: the last point
  Release();
  EXPECT_EQ(slider->GetPointIndex(), 4);
  const std::vector<Notice> notices = TakeNotices();
  std::vector<std::pair<uint32_t, int64_t>> seen;
  for (const Notice& n : notices) seen.push_back({n.code, n.value});
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, int64_t>>{{qxctl::kNotifyValueChanging, 50},
                                                             {qxctl::kNotifyValueChanging, 50},
                                                             {qxctl::kNotifyValueChanging, 100},
                                                             {qxctl::kNotifyValueSet, 100}}));
  EXPECT_EQ(slider->GetShownLook(), Slider::kLookHighlighted);
  slider->SetEnabled(false);
  EXPECT_EQ(slider->GetShownLook(), Slider::kLookDisabled);
  EXPECT_EQ(slider->GetThumbLayer().GetOpacity(), 80);
}

// Disabled or hidden during a drag: the thumb stays, whatever the mouse
// does until and after the release.
TEST_F(SliderTest, ADragEndsWhenTheSliderIsDisabledOrHidden) {
  Slider* slider = ShowSlider(Row(5, 0, 100));
  ASSERT_NE(slider, nullptr);
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "disabled");
    MoveTo(20, 30);
    Press();
    if (hide)
      slider->SetHidden(true);
    else
      slider->SetEnabled(false);
    TakeNotices();
    const uint8_t look = slider->GetShownLook();
    MoveTo(50, 30);
    Release();
    EXPECT_EQ(slider->GetPointIndex(), 1);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(slider->GetShownLook(), look);
    slider->SetHidden(false);
    slider->SetEnabled(true);
  }
}

TEST_F(SliderTest, RequiredValues) {
  struct Case {
    const char* what;
    std::string drop;
    bool shortCoors;
  };
  const Case cases[] = {
      {"no hot spot x", ">HotSpot_X", false},       {"no hot spot y", ">HotSpot_Y", false},
      {"no hot zone", ">Data_HotZone", false},      {"no start value", ">Data_ValueStart", false},
      {"no flagged value", ">Data_Value_0", false}, {"coordinates of the wrong size", "", true},
  };
  for (const Case& c : cases) {
    std::vector<PathPoint> path = Row(4, 0, 100);
    path[1].value = 7;
    // The slider's skin without one value.
    MoreSkin partial;
    partial.Window(300, 60, 0xFF000000);
    std::vector<uint8_t> coors;
    for (size_t i = 0; i < path.size(); ++i)
      coors.insert(coors.end(), {0, uint8_t(path[i].x), 0, 30, uint8_t(i == 1 ? 1 : 0)});
    if (c.shortCoors) coors.pop_back();
    const auto add = [&](const std::string& value, auto&& put) {
      if (value != c.drop) put(kFolder + value);
    };
    partial.Word(kFolder + ">Data_NumPoints", 4).Stored(kFolder + ">Data_Coors", coors);
    add(">Data_ValueStart", [&](const std::string& p) { partial.DWord(p, 0); });
    add(">Data_ValueEnd", [&](const std::string& p) { partial.DWord(p, 100); });
    add(">Data_Value_0", [&](const std::string& p) { partial.DWord(p, 7); });
    add(">Data_HotZone", [&](const std::string& p) { partial.FullMask(p, 0, 0, 300, 60); });
    add(">HotSpot_X", [&](const std::string& p) { partial.Word(p, 2); });
    add(">HotSpot_Y", [&](const std::string& p) { partial.Word(p, 2); });
    EXPECT_TRUE(Refuses(partial.Build(system), qxctl::kSlider, "S")) << c.what;
  }
}

TEST_F(SliderTest, APathWithoutPointsIsRefused) {
  MoreSkin skin;
  skin.Window(100, 40, 0xFF000000)
      .Word(kFolder + ">Data_NumPoints", 0)
      .Stored(kFolder + ">Data_Coors", {})
      .DWord(kFolder + ">Data_ValueStart", 0)
      .DWord(kFolder + ">Data_ValueEnd", 0)
      .FullMask(kFolder + ">Data_HotZone", 0, 0, 100, 40)
      .Word(kFolder + ">HotSpot_X", 0)
      .Word(kFolder + ">HotSpot_Y", 0);
  EXPECT_TRUE(Refuses(skin.Build(system), qxctl::kSlider, "S"));
}

}  // namespace
}  // namespace qxtest
