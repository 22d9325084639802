#include "wizard/space_text.h"

#include <gtest/gtest.h>

namespace {

struct SpaceCase {
  uint32_t requiredKB;
  int32_t freeMB;
  const char* text;
  bool suffices;
};

const SpaceCase kCases[] = {
    {0, 10000, "Space Required: 0 KB\nSpace Available: 9.8 GB", true},
    {9999, 9999, "Space Required: 9999 KB\nSpace Available: 9999 MB", true},
    {10240, 10, "Space Required: 10.0 MB\nSpace Available: 10 MB", true},
    {10241, 10, "Space Required: 10.0 MB\nSpace Available: 10 MB", false},
    {1, 0, "Space Required: 1 KB\nSpace Available: 0 MB", false},
    {0, -1, "Space Required: 0 KB\nSpace Available: ???", false},
    // 4 GB and more free: the comparison must not overflow.
    {0xFFFFFFFFu, 0x7FFFFFFF, "Space Required: 4194304.0 MB\nSpace Available: 2097152.0 GB",
     true},
};

TEST(SpaceText, RequiredAndAvailableInTheirUnits) {
  for (const SpaceCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(FormatSpaceText(c.requiredKB, c.freeMB).GetBuffer(), c.text);
    EXPECT_EQ(SpaceSuffices(c.requiredKB, c.freeMB), c.suffices);
  }
}

}  // namespace
