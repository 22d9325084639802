#include "foundation/stable_sort.h"

#include <cstdint>
#include <cstring>

#include "foundation/alloc.h"

namespace qxf {
namespace {

// Runs this short are sorted by insertion, which compares less than merging
// them would.
constexpr uint32_t kInsertionRun = 12;

void Sort(uint32_t* items, uint32_t count, uint32_t* scratch, SortsBefore before, const void* context) {
  if (count <= kInsertionRun) {
    for (uint32_t i = 1; i < count; ++i) {
      const uint32_t item = items[i];
      uint32_t j = i;
      for (; j > 0 && before(item, items[j - 1], context); --j) items[j] = items[j - 1];
      items[j] = item;
    }
    return;
  }
  const uint32_t half = count / 2;
  Sort(items, half, scratch, before, context);
  Sort(items + half, count - half, scratch, before, context);
  if (!before(items[half], items[half - 1], context)) return;
  // The left half waits in the scratch; the merge fills the items from the
  // front and never overtakes the right half it reads, and takes from the
  // right only what sorts strictly before, which keeps it stable.
  std::memcpy(scratch, items, half * sizeof(uint32_t));
  uint32_t left = 0, right = half, out = 0;
  while (left < half && right < count)
    items[out++] = before(items[right], scratch[left], context) ? items[right++] : scratch[left++];
  std::memcpy(items + out, scratch + left, (half - left) * sizeof(uint32_t));
}

}  // namespace

bool StableSort(uint32_t* items, uint32_t count, SortsBefore before, const void* context) {
  if (count <= kInsertionRun) {
    Sort(items, count, nullptr, before, context);
    return true;
  }
  const uint64_t bytes = uint64_t{count / 2} * sizeof(uint32_t);
  if (bytes > SIZE_MAX) return false;
  auto* scratch = static_cast<uint32_t*>(Allocate(static_cast<std::size_t>(bytes)));
  if (!scratch) return false;
  Sort(items, count, scratch, before, context);
  Release(scratch);
  return true;
}

}  // namespace qxf
