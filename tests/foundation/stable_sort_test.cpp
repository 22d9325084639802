#include "foundation/stable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/foundation/failing_allocation.h"

namespace {

// Items are positions into a table of keys, so that items of equal keys show
// whether they kept their order.
std::vector<uint32_t> Positions(uint32_t count) {
  std::vector<uint32_t> items(count);
  for (uint32_t i = 0; i < count; ++i) items[i] = i;
  return items;
}

TEST(StableSort, MatchesTheStandardStableSort) {
  struct Case {
    const char* what;
    uint32_t count;
    uint32_t distinctKeys;  // 0: keys in order; 1: keys descending
  };
  const Case cases[] = {
      {"empty", 0, 5},          {"one", 1, 5},          {"a run of insertion", 12, 3},
      {"one past it", 13, 3},   {"all alike", 200, 1},  {"few keys", 1000, 4},
      {"mostly distinct", 5000, 100000}, {"ascending", 777, 0},
      {"descending", 777, 0xFFFFFFFFu},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    std::vector<uint32_t> keys(c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      if (c.distinctKeys == 0) keys[i] = i / 3;
      else if (c.distinctKeys == 0xFFFFFFFFu) keys[i] = (c.count - i) / 3;
      else keys[i] = random() % c.distinctKeys;
    }
    std::vector<uint32_t> items = Positions(c.count), expected = Positions(c.count);
    auto before = [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
    std::stable_sort(expected.begin(), expected.end(), before);
    ASSERT_TRUE(qxf::StableSort(items.data(), c.count, before)) << c.what;
    EXPECT_EQ(items, expected) << c.what;
  }
}

TEST(StableSort, ItemsInOrderCostOneComparisonEach) {
  // The package readers sort long stretches that are already in order.
  const uint32_t count = 100000;
  std::vector<uint32_t> items = Positions(count);
  uint64_t comparisons = 0;
  ASSERT_TRUE(qxf::StableSort(items.data(), count, [&comparisons](uint32_t a, uint32_t b) {
    ++comparisons;
    return a < b;
  }));
  EXPECT_EQ(items, Positions(count));
  EXPECT_EQ(comparisons, count - 1);
}

TEST(StableSort, WithoutScratchMemoryTheItemsStayAsTheyWere) {
  std::vector<uint32_t> items = Positions(100);
  std::reverse(items.begin(), items.end());
  const std::vector<uint32_t> unsorted = items;
  FailingAllocation failure;
  EXPECT_FALSE(qxf::StableSort(items.data(), 100, [](uint32_t a, uint32_t b) { return a < b; }));
  EXPECT_EQ(items, unsorted);
}

}  // namespace
