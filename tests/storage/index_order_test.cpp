#include "storage/index_order.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Random trees whose names share prefixes and hold the bytes just below and
// above ">", ordered by their siblings, against the order of their full paths.
TEST(IndexOrder, TreeOrderEqualsTheOrderOfFullPaths) {
  for (unsigned seed = 0; seed < 600; ++seed) {
    std::mt19937 rng(seed);
    const uint32_t n = 1 + rng() % (seed < 500 ? 20 : 400);
    const char alphabet[] = {'a', 'b', '=', '?', '\xE9'};
    std::vector<CQXF_IndexOrder::TreeEntry> tree;
    std::vector<std::string> names(n), paths(n);
    std::vector<std::vector<std::string>> siblings(n + 1);
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t parent = i == 0 || rng() % 3 == 0 ? -1 : static_cast<int32_t>(rng() % i);
      std::string name;
      do {
        name.clear();
        const uint32_t length = 1 + rng() % 3;
        for (uint32_t k = 0; k < length; ++k) name += alphabet[rng() % sizeof alphabet];
      } while (std::find(siblings[parent + 1].begin(), siblings[parent + 1].end(), name) != siblings[parent + 1].end());
      siblings[parent + 1].push_back(name);
      names[i] = name;
      paths[i] = parent < 0 ? name : paths[parent] + ">" + name;
      tree.push_back({parent, reinterpret_cast<const uint8_t*>(names[i].data()), static_cast<uint32_t>(names[i].size())});
    }
    // Walk order puts a folder before its children but otherwise the tree
    // order must not depend on it: entries here are in creation order.
    std::vector<CQXF_IndexOrder::Key> keys;
    for (const std::string& p : paths) keys.push_back({reinterpret_cast<const uint8_t*>(p.data()), static_cast<uint32_t>(p.size())});
    std::vector<uint32_t> expected(n), order(n);
    CQXF_IndexOrder sorter;
    ASSERT_TRUE(sorter.Compute(keys.data(), n, expected.data()));
    bool applicable = false;
    ASSERT_TRUE(sorter.ComputeFromTree(tree.data(), n, order.data(), applicable));
    ASSERT_TRUE(applicable) << "seed " << seed;
    EXPECT_EQ(order, expected) << "seed " << seed;
  }
}

TEST(IndexOrder, TreeOrderStandsAsideWhereFullPathsMustDecide) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, std::string>> entries;
  };
  const std::vector<Case> cases = {
      {"two siblings of one name", {{-1, "A"}, {0, "x"}, {0, "x"}}},
      {"two top-level folders of one name", {{-1, "A"}, {-1, "A"}, {0, "x"}, {1, "x"}}},
      {"a name holding the separator", {{-1, "A"}, {-1, "A>x"}, {0, "x"}}},
      {"a name holding NUL", {{-1, std::string("A\0b", 3)}}},
      {"an empty name", {{-1, "A"}, {0, ""}}},
  };
  for (const Case& c : cases) {
    std::vector<CQXF_IndexOrder::TreeEntry> tree;
    for (const auto& [parent, name] : c.entries) {
      tree.push_back({parent, reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint32_t>(name.size())});
    }
    std::vector<uint32_t> order(tree.size(), 77);
    bool applicable = true;
    CQXF_IndexOrder sorter;
    EXPECT_TRUE(sorter.ComputeFromTree(tree.data(), static_cast<uint32_t>(tree.size()), order.data(), applicable)) << c.what;
    EXPECT_FALSE(applicable) << c.what;
    EXPECT_EQ(order, std::vector<uint32_t>(tree.size(), 77)) << c.what;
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
