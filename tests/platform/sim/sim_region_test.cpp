#include "platform/sim/sim_region.h"

#include <gtest/gtest.h>

#include "platform/win_messages.h"

namespace {

using qxsim::SimRegion;

TEST(SimRegion, RectListIsTheUnionOfItsRectangles) {
  // Two runs of one row that touch, one overlapping run below: what an
  // outline scan of an alpha channel hands over.
  const qxp::Rect rects[] = {{0, 0, 4, 1}, {4, 0, 6, 1}, {2, 1, 8, 2}, {3, 1, 5, 2}};
  const SimRegion r = SimRegion::FromRects(rects, 4);
  EXPECT_TRUE(r.Contains(5, 0));
  EXPECT_FALSE(r.Contains(6, 0));
  EXPECT_TRUE(r.Contains(7, 1));
  EXPECT_FALSE(r.Contains(1, 1));
  EXPECT_FALSE(r.Contains(0, 2));
  EXPECT_EQ(r.Rects().size(), 2u);  // the touching runs join
  const qxp::Rect b = r.Bounds();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 8);
  EXPECT_EQ(b.bottom, 2);
}

TEST(SimRegion, EqualRowsJoinIntoOneRectangle) {
  const qxp::Rect rows[] = {{1, 0, 9, 1}, {1, 1, 9, 2}, {1, 2, 9, 3}};
  const SimRegion r = SimRegion::FromRects(rows, 3);
  ASSERT_EQ(r.Rects().size(), 1u);
  EXPECT_EQ(r.Kind(), qxw::SIMPLEREGION);
}

TEST(SimRegion, EmptyRectanglesGiveAnEmptyRegion) {
  const qxp::Rect empty[] = {{5, 5, 5, 9}, {3, 4, 2, 8}};
  const SimRegion r = SimRegion::FromRects(empty, 2);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(r.Kind(), qxw::NULLREGION);
}

struct CombineCase {
  int32_t mode;
  qxp::Point point;
  bool inside;
};

// The window without the edit field's rectangle, and the shadow without the
// window: the combinations the skinned window makes.
TEST(SimRegion, CombineModes) {
  const SimRegion window = SimRegion::FromRect({0, 0, 700, 600});
  const SimRegion field = SimRegion::FromRect({56, 106, 418, 124});
  const CombineCase cases[] = {
      {qxw::RGN_XOR, {10, 10}, true},    {qxw::RGN_XOR, {56, 106}, false},
      {qxw::RGN_XOR, {417, 123}, false}, {qxw::RGN_XOR, {418, 123}, true},
      {qxw::RGN_DIFF, {60, 110}, false}, {qxw::RGN_DIFF, {699, 599}, true},
      {qxw::RGN_AND, {60, 110}, true},   {qxw::RGN_AND, {10, 10}, false},
      {qxw::RGN_OR, {10, 10}, true},     {qxw::RGN_COPY, {60, 110}, true},
  };
  for (const CombineCase& c : cases) {
    const SimRegion r = SimRegion::Combine(window, field, c.mode);
    EXPECT_EQ(r.Contains(c.point.x, c.point.y), c.inside)
        << "mode " << c.mode << " at " << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(SimRegion::Combine(window, field, qxw::RGN_XOR).Kind(), qxw::COMPLEXREGION);
  EXPECT_EQ(SimRegion::Combine(field, window, qxw::RGN_DIFF).Kind(), qxw::NULLREGION);
}

TEST(SimRegion, OffsetMovesEveryRectangle) {
  const qxp::Rect rects[] = {{0, 0, 2, 1}, {4, 3, 6, 5}};
  SimRegion r = SimRegion::FromRects(rects, 2);
  r.Offset(11, -3);
  EXPECT_TRUE(r.Contains(11, -3));
  EXPECT_TRUE(r.Contains(16, 1));
  EXPECT_FALSE(r.Contains(0, 0));
}

}  // namespace
