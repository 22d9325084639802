#include "controls/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/progress_fill.h"
#include "tests/controls/kinds_fixture.h"

namespace qxtest {
namespace {

using Progress = CQXF_CtrlProgress;

// "Progress" of the default skin: its map is the alpha of Data.png, 0 in the
// first columns and rising to 255 at the right end.
class ProgressTest : public KindsTest {
protected:
  void SetUp() override {
    KindsTest::SetUp();
    ASSERT_TRUE(ShowDefaultSkin());
    bar = &Add<Progress>(qxctl::kProgress, "Progress");
    normal = DefaultSkinPicture("Progresses/Progress/Normal.png");
    const qxpack::RgbaImage data = DefaultSkinPicture("Progresses/Progress/Data.png");
    for (uint32_t y = 0; y < data.height; ++y)
      for (uint32_t x = 0; x < data.width; ++x) map.push_back(data.At(x, y)[3]);
  }
  // The bar with every pixel whose map value is above threshold left out.
  ::testing::AssertionResult ShowsUpTo(uint32_t threshold) {
    qxpack::RgbaImage shown = normal;
    for (uint32_t y = 0; y < shown.height; ++y)
      for (uint32_t x = 0; x < shown.width; ++x)
        if (map[y * shown.width + x] > threshold) shown.At(x, y)[3] = 0;
    const QXRect r = bar->GetRect();
    return ShowsPicture(shown, r.x0, r.y0, 255, DefaultBackground);
  }

  Progress* bar = nullptr;
  qxpack::RgbaImage normal;
  std::vector<uint8_t> map;
};

TEST_F(ProgressTest, CreatedAtFiftyAndSaysSo) {
  const std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, qxctl::kNotifyValueSet);
  EXPECT_EQ(notices[0].index, bar->GetId());
  EXPECT_EQ(notices[0].value, 50);
  EXPECT_EQ(bar->GetRect().x1 - bar->GetRect().x0, int32_t(normal.width));
  EXPECT_TRUE(ShowsUpTo(127));
}

TEST_F(ProgressTest, ThresholdMapRevealsTheBar) {
  struct Case {
    double value;
    int64_t percentage;
    uint32_t threshold;
  };
  const Case cases[] = {
      {0, 0, 0},        // only the map's zeros
      {100, 100, 255},  // the whole bar
      {33.3, 33, 84},
      {-20, 0, 0},     // below the minimum: as at the minimum
      {140, 100, 255}, // above the maximum
  };
  bar->SetLimits(0, 100);
  TakeNotices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bar->SetValue(c.value);
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].value, c.percentage);
    EXPECT_TRUE(ShowsUpTo(c.threshold));
  }
}

TEST_F(ProgressTest, LimitsTakeEffectWithTheNextValue) {
  bar->SetValue(100);
  TakeNotices();
  bar->SetLimits(0, 400);
  EXPECT_TRUE(ShowsUpTo(255));
  EXPECT_TRUE(TakeNotices().empty());
  bar->SetValue(100);
  EXPECT_TRUE(ShowsUpTo(63));
  ASSERT_EQ(TakeNotices().size(), 1u);
  // Equal limits give no finite share: only the map's zeros, reported as 0.
  bar->SetLimits(7, 7);
  bar->SetValue(9);
  EXPECT_TRUE(ShowsUpTo(0));
  EXPECT_EQ(TakeNotices()[0].value, 0);
}

TEST_F(ProgressTest, HiddenWithoutARedraw) {
  bar->SetVisible(false);
  EXPECT_TRUE(ShowsUpTo(127));
  bar->SetValue(50);
  EXPECT_TRUE(ShowsOnly(bar->GetRect(), DefaultBackground));
}

using ProgressSkinTest = KindsTest;

// A bar of four pixels whose map is 0, 84, 85 and 255.
TEST_F(ProgressSkinTest, MapValuesAgainstTheThreshold) {
  TestSkin skin;
  skin.Window(100, 50, 0x000000)
      .Solid("UIResources>Progresses>P>Normal", 10, 10, 4, 1, 0xFFFFFFFF)
      .Mask("UIResources>Progresses>P>Data", 10, 10, 4, 1, {0, 84, 85, 255});
  ASSERT_TRUE(Show(skin.Build(system)));
  Progress& bar = Add<Progress>(qxctl::kProgress, "P");
  struct Case {
    double value;
    uint32_t shown[4];
  };
  const Case cases[] = {
      {0, {0xFFFFFF, 0, 0, 0}},
      {33.3, {0xFFFFFF, 0xFFFFFF, 0, 0}},
      {99.9, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}},  // 255 only at the maximum
      {100, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    bar.SetValue(c.value);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(10 + x, 10), c.shown[x]) << c.value << " " << x;
  }
}

TEST_F(ProgressSkinTest, RequiredPicturesMissing) {
  for (const char* missing : {"Normal", "Data"}) {
    SCOPED_TRACE(missing);
    TestSkin skin;
    skin.Window(100, 100, 0x102030);
    if (std::string(missing) != "Normal")
      skin.Solid("UIResources>Progresses>P>Normal", 0, 0, 4, 4, 0xFFFFFFFF);
    if (std::string(missing) != "Data")
      skin.Mask("UIResources>Progresses>P>Data", 0, 0, 4, 4, std::vector<uint8_t>(16, 0));
    EXPECT_TRUE(Refuses(skin.Build(system), qxctl::kProgress, "P"));
  }
}

}  // namespace
}  // namespace qxtest
