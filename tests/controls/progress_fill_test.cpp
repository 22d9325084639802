#include "controls/progress_fill.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(ProgressScale, PercentageAndThresholdBetweenTheLimits) {
  struct Case {
    double value, minimum, maximum;
    int32_t percentage, threshold;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {33.3, 0, 100, 33, 84},
      {57, 0, 100, 56, 145},  // 0.57 is a little less as a double: 56 percent
      {0, 0, 100, 0, 0},
      {100, 0, 100, 100, 255},
      {-5, 0, 100, 0, 0},     // below the minimum: as at the minimum
      {250, 0, 100, 100, 255},  // above the maximum
      {15, 10, 20, 50, 127},
      {5, 10, 10, 0, 0},  // equal limits give no finite ratio
      {10, 10, 10, 0, 0},
      {12, 10, 10, 0, 0},
      {inf, 0, 100, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, 100, 0, 0},
      {75, 100, 0, 25, 63},  // reversed limits count down
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qxctl::ProgressPercentage(c.value, c.minimum, c.maximum), c.percentage)
        << c.value << " in " << c.minimum << ".." << c.maximum;
    EXPECT_EQ(qxctl::ProgressThreshold(c.value, c.minimum, c.maximum), c.threshold)
        << c.value << " in " << c.minimum << ".." << c.maximum;
  }
}

TEST(ProgressMap, HidesPixelsAboveTheThresholdWhereMapAndBarMeet) {
  // Bar 4 x 2 at (10, 5); map 3 x 3 at (12, 4): it meets the bar in columns
  // 12, 13 of rows 5, 6.
  const QXRect bar{10, 5, 14, 7};
  const QXRect mapRect{12, 4, 15, 7};
  const std::vector<uint8_t> map = {
      255, 255, 255,  // row 4, outside the bar
      0,   100, 255,  // row 5
      101, 99,  255,  // row 6
  };
  std::vector<uint8_t> alpha(8, 200);
  qxctl::HideAboveThreshold(alpha.data(), bar, map.data(), mapRect, 100);
  const std::vector<uint8_t> expected = {200, 200, 200, 200,  //
                                         200, 200, 0, 200};
  EXPECT_EQ(alpha, expected);

  // A map beside the bar hides nothing.
  std::vector<uint8_t> untouched(8, 200);
  qxctl::HideAboveThreshold(untouched.data(), bar, map.data(), QXRect{14, 5, 17, 8}, 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(8, 200));
}

}  // namespace
