/*
 * Checks how a background's alpha plane is cut into horizontal runs of solid pixels for a window's
 * outline. Runs collects what ForEachSolidRun reports, and whether it got through the picture
 * within the limit on runs.
 */
#include "window/outline.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using SolidRun = std::array<int32_t, 3>;  // x0, y, x1

std::vector<SolidRun> Runs(const std::vector<uint8_t>& alpha, uint16_t width, uint16_t height,
                      bool* complete = nullptr) {
  std::vector<SolidRun> runs;
  const bool done = qxwin::ForEachSolidRun(
      alpha.data(), width, height, qxwin::kOutlineRectLimit,
      [&](int32_t x0, int32_t y, int32_t x1) { runs.push_back({x0, y, x1}); });
  if (complete) *complete = done;
  return runs;
}

TEST(Outline, AlphaAbove128IsInsideAndRunsCloseAtTheRowEnd) {
  // Row 0: 128 is outside, 129 inside; row 1 ends in a solid run.
  const std::vector<uint8_t> alpha = {
      0, 128, 129, 255, 128, 200,  //
      255, 0, 0, 130, 255, 255,    //
  };
  bool complete = false;
  // The end is exclusive: {2, 0, 4} covers columns 2 and 3. Row 0 ends solid and row 1 starts
  // solid, yet they give two runs.
  EXPECT_EQ(Runs(alpha, 6, 2, &complete),
            (std::vector<SolidRun>{{2, 0, 4}, {5, 0, 6}, {0, 1, 1}, {3, 1, 6}}));
  EXPECT_TRUE(complete);
}

TEST(Outline, A3999RunOutlineIsKeptAnd4000IsGivenUp) {
  struct Case {
    uint16_t rows;
    bool complete;
    size_t runsSeen;
  };
  // Giving up does not take back the 3999 runs already reported, so a caller has to look at the
  // answer before using them.
  for (const Case c : {Case{3999, true, 3999}, Case{4000, false, 3999}, Case{5000, false, 3999}}) {
    // One solid run per row of a 3-pixel-wide background.
    std::vector<uint8_t> alpha(3u * c.rows, 0);
    for (uint32_t y = 0; y < c.rows; ++y) alpha[y * 3 + 1] = 255;
    bool complete = !c.complete;
    EXPECT_EQ(Runs(alpha, 3, c.rows, &complete).size(), c.runsSeen) << c.rows;
    EXPECT_EQ(complete, c.complete) << c.rows;
  }
}

TEST(Outline, ATransparentBackgroundHasNoRuns) {
  const std::vector<uint8_t> alpha(16, 128);
  bool complete = false;
  EXPECT_TRUE(Runs(alpha, 4, 4, &complete).empty());
  EXPECT_TRUE(complete);
}

}  // namespace
