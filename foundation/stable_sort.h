#pragma once
#include <cstdint>

// One sort for every table of the framework: the tables sort numbers (record
// indexes, positions, keys packed into a number) by what the numbers stand
// for, and one compiled sort serves them all, where a template would be
// compiled again for each.
namespace qxf {

// Whether the element that number a stands for sorts before b's.
using SortsBefore = bool (*)(uint32_t a, uint32_t b, const void* context);

// Orders items[0, count) ascending by `before`; numbers that sort alike keep
// the order they had. A merge sort: at most about count * log2(count)
// comparisons, count - 1 on items already in order. It needs scratch memory
// for half the items: false, the items as they were, when that cannot be had.
bool StableSort(uint32_t* items, uint32_t count, SortsBefore before, const void* context);

// The same with any callable before(a, b).
template <class Before>
bool StableSort(uint32_t* items, uint32_t count, const Before& before) {
  return StableSort(
      items, count,
      [](uint32_t a, uint32_t b, const void* context) { return (*static_cast<const Before*>(context))(a, b); },
      &before);
}

}  // namespace qxf
