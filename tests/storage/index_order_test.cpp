#include "storage/index_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../foundation/failing_allocation.h"
#include "foundation/string_array.h"

namespace {

// The array's own exchange sort over strings tagged with their positions,
// against the computed order, on many small arrays full of equal keys (where
// the exchange sort's instability shows) and a few larger ones.
TEST(IndexOrder, MatchesTheArraysExchangeSort) {
  for (unsigned seed = 0; seed < 4000; ++seed) {
    std::mt19937 rng(seed);
    const uint32_t n = seed < 3900 ? 1 + rng() % 14 : 100 + rng() % 300;
    const uint32_t letters = 1 + rng() % 4;
    std::vector<std::string> keys(n);
    for (std::string& k : keys) {
      const uint32_t length = rng() % 4;
      for (uint32_t i = 0; i < length; ++i) k += static_cast<char>(i == 1 && rng() % 5 == 0 ? '\xE9' : 'a' + rng() % letters);
    }
    CQXF_StringArray array;
    std::vector<CQXF_IndexOrder::Key> view;
    for (uint32_t i = 0; i < n; ++i) {
      array.Add(CQXF_String(keys[i].c_str()), i);
      view.push_back({reinterpret_cast<const uint8_t*>(keys[i].data()), static_cast<uint32_t>(keys[i].size())});
    }
    ASSERT_TRUE(array.Sort());
    std::vector<uint32_t> order(n);
    CQXF_IndexOrder sorter;
    ASSERT_TRUE(sorter.Compute(view.data(), n, order.data()));
    for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(order[k], array.GetAt(k)->GetTag()) << "seed " << seed << ", slot " << k;
  }
}

TEST(IndexOrder, WorkingMemoryThatCannotBeHadGivesOutOfMemory) {
  const uint8_t a = 'a';
  std::vector<CQXF_IndexOrder::Key> keys(3, CQXF_IndexOrder::Key{&a, 1});
  std::vector<uint32_t> order(3);
  CQXF_IndexOrder sorter;
  {
    FailingAllocation fail;
    EXPECT_FALSE(sorter.Compute(keys.data(), 3, order.data()));
  }
  EXPECT_EQ(sorter.GetError(), qxerr::kOutOfMemory);
}

}  // namespace
