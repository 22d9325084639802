#include "window/timer_ids.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlTimerIds, NumberAndIndexMakeOneId) {
  struct Case {
    uint32_t timer;
    int32_t index;
    bool ok;
    uint32_t id;
  };
  const Case cases[] = {
      {3, 7, true, 62007},  {3, 5, true, 62005}, {1, 0, true, 42000},
      {0, 12, true, 32012}, {3, 3535, true, 65535},
      {3, 3536, false, 0},  // would not fit the 16-bit timer id
      {4, 0, false, 0},     {10, 0, false, 0},   {1, -1, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t id = 0;
    EXPECT_EQ(qxwin::ControlTimerId(c.timer, c.index, id), c.ok) << c.timer << "/" << c.index;
    if (c.ok) {
      EXPECT_EQ(id, c.id);
      uint32_t timer = 99;
      int32_t index = -1;
      ASSERT_TRUE(qxwin::SplitControlTimerId(id, timer, index));
      EXPECT_EQ(timer, c.timer);
      EXPECT_EQ(index, c.index);
    }
  }
}

TEST(ControlTimerIds, IdsBelow32000BelongToTheWindow) {
  uint32_t timer;
  int32_t index;
  EXPECT_FALSE(qxwin::SplitControlTimerId(31999, timer, index));
  EXPECT_FALSE(qxwin::SplitControlTimerId(1, timer, index));
}

}  // namespace
