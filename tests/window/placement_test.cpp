#include "window/placement.h"

#include <gtest/gtest.h>

namespace {

TEST(Placement, CentreRequestIsMinus32000InBothCoordinatesAs16BitValues) {
  EXPECT_TRUE(qxwin::IsCentreRequest(-32000, -32000));
  EXPECT_TRUE(qxwin::IsCentreRequest(-32000 + 65536, -32000));
  EXPECT_FALSE(qxwin::IsCentreRequest(-32000, 0));
  EXPECT_FALSE(qxwin::IsCentreRequest(0, -32000));
}

TEST(Placement, CentringOnTheWorkArea) {
  int32_t x = 0, y = 0;
  qxwin::CentreOnWorkArea(0, 0, 1024, 738, 598, 447, x, y);
  EXPECT_EQ(x, 213);
  EXPECT_EQ(y, 145);
  // A work area that does not start at the origin, and a window larger than
  // it: the division rounds toward zero on the negative side too.
  qxwin::CentreOnWorkArea(100, 30, 500, 330, 403, 303, x, y);
  EXPECT_EQ(x, 100 + (-3) / 2);
  EXPECT_EQ(y, 30 + (-3) / 2);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 29);
}

TEST(Placement, ProbeIsTheTopStripWithoutItsCorners) {
  int32_t l, t, r, b;
  qxwin::PlacementProbe(100, 50, 598, l, t, r, b);
  EXPECT_EQ(l, 120);
  EXPECT_EQ(t, 50);
  EXPECT_EQ(r, 100 + 598 - 40);
  EXPECT_EQ(b, 70);
}

TEST(Placement, WindowsStayReachable) {
  struct Case {
    int32_t x, y;
    int32_t wantX, wantY;
  };
  // Work area (0, 30, 1024, 738), a 598-pixel-wide window.
  const Case cases[] = {
      {100, 100, 100, 100},       // inside: unchanged
      {100, 10, 100, 30},         // above the work area: to its top
      {100, 900, 100, 718},       // below: the top 20 pixels stay on it
      {-5000, 100, -578, 100},    // far left: exactly 20 pixels remain
      {-578, 100, -578, 100},     // at the limit itself
      {5000, 100, 1004, 100},     // far right: 20 pixels remain
      {-5000, -5000, -578, 30},   // both clamps at once
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    qxwin::KeepReachable(0, 30, 1024, 738, 598, x, y);
    EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
  }
}

}  // namespace
