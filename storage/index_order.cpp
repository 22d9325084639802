#include "storage/index_order.h"

#include <algorithm>
#include <cstring>

#include "storage/work_array.h"

// Why this gives the exchange sort's order. Pass a of the exchange sort swaps
// the element at a with every later element that is strictly smaller than the
// current holder; the swapped positions are exactly the strict left-to-right
// minima of the remaining segment, whose values each move one minimum to the
// right while the last (the first occurrence of the smallest value) comes to
// the front. Seen from the elements of one value v, with "smaller" the elements
// below v: only the first v can be such a minimum, and only when it stands
// before every smaller element; it then jumps to the first smaller element's
// position, and every pass consumes the first smaller position. Sweeping the
// positions from left to right, the v elements behave as a queue: a v element
// joins at the back when the sweep reaches it, and each smaller element passed
// while the queue is not empty moves its front to its back. Once no smaller
// element is left, the v elements are taken in queue order.

namespace {

// Prefix counts over n positions.
class Fenwick {
public:
  bool Init(uint32_t n) {
    m_n = n;
    return m_tree.Alloc(n + 1, true);
  }
  void Add(uint32_t pos, uint32_t delta) {
    for (uint32_t i = pos + 1; i <= m_n; i += i & (0u - i)) m_tree[i] += delta;
  }
  // Sum over positions [0, pos).
  uint32_t Prefix(uint32_t pos) {
    uint32_t sum = 0;
    for (uint32_t i = pos; i > 0; i -= i & (0u - i)) sum += m_tree[i];
    return sum;
  }
  // The smallest position whose prefix sum through it exceeds k; every
  // position must carry 0 or 1.
  uint32_t FindKth(uint32_t k) {
    uint32_t pos = 0, step = 1;
    while (step * 2 <= m_n) step *= 2;
    for (; step > 0; step /= 2) {
      if (pos + step <= m_n && m_tree[pos + step] <= k) {
        pos += step;
        k -= m_tree[pos];
      }
    }
    return pos;
  }

private:
  uint32_t m_n = 0;
  CQXF_WorkArray<uint32_t> m_tree;
};

}  // namespace

int CQXF_IndexOrder::CompareKeys(const Key& a, const Key& b) {
  const uint32_t n = std::min(a.size, b.size);
  const int c = n ? std::memcmp(a.data, b.data, n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size == b.size) return 0;
  return a.size < b.size ? -1 : 1;
}

bool CQXF_IndexOrder::Compute(const Key* keys, uint32_t count, uint32_t* order) {
  ClearError();
  if (count == 0) return true;
  CQXF_WorkArray<uint32_t> sorted, inserted, queue;
  Fenwick smaller, freeSlots;
  if (!sorted.Alloc(count) || !inserted.Alloc(count) || !queue.Alloc(count) || !smaller.Init(count) ||
      !freeSlots.Init(count)) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) sorted[i] = i;
  std::sort(sorted.Get(), sorted.Get() + count, [keys](uint32_t a, uint32_t b) {
    const int c = CompareKeys(keys[a], keys[b]);
    return c != 0 ? c < 0 : a < b;
  });

  uint32_t out = 0;
  for (uint32_t g = 0; g < count;) {
    uint32_t end = g + 1;
    while (end < count && CompareKeys(keys[sorted[g]], keys[sorted[end]]) == 0) ++end;
    const uint32_t m = end - g;
    const uint32_t* members = sorted.Get() + g;  // ascending positions
    if (m == 1) {
      order[out++] = members[0];
    } else {
      // The queue is kept as a circle with a head; a new member goes just
      // before the head, and every passing smaller element advances the head.
      uint32_t head = 0;
      for (uint32_t i = 0; i < m; ++i) {
        inserted[i] = head;
        const uint32_t size = i + 1;
        const uint32_t next = i + 1 < m ? members[i + 1] : count;
        const uint32_t passed = smaller.Prefix(next) - smaller.Prefix(members[i] + 1);
        head = static_cast<uint32_t>((uint64_t{head} + 1 + passed) % size);
      }
      // Replay the insertions backwards: each member takes the free slot of
      // its insertion index among those the later members left.
      for (uint32_t i = 0; i < m; ++i) freeSlots.Add(i, 1);
      for (uint32_t i = m; i-- > 0;) {
        const uint32_t slot = freeSlots.FindKth(inserted[i]);
        freeSlots.Add(slot, static_cast<uint32_t>(-1));
        queue[slot] = members[i];
      }
      for (uint32_t j = 0; j < m; ++j) order[out++] = queue[(head + j) % m];
    }
    for (uint32_t i = 0; i < m; ++i) smaller.Add(members[i], 1);
    g = end;
  }
  return true;
}
