#include "storage/index_order.h"

#include <algorithm>
#include <cstring>

#include "foundation/stable_sort.h"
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
  // Positions start ascending and the sort is stable: equal keys stay in
  // ascending position.
  for (uint32_t i = 0; i < count; ++i) sorted[i] = i;
  if (!qxf::StableSort(sorted.Get(), count,
                       [keys](uint32_t a, uint32_t b) { return CompareKeys(keys[a], keys[b]) < 0; })) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }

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

// Why sorting siblings gives the order of the full paths. Every path below a
// folder F starts with F's path and ">", and no name holds ">", so among the
// paths of F's siblings and their subtrees F's subtree is one run that sorts
// exactly where the string "name of F>" sorts among the siblings' names. Each
// folder's children are therefore sorted on two kinds of key, a child's name
// for the child itself and its name with ">" appended for its subtree, and
// the order is read off depth first, a subtree key standing for the run of
// its sorted children.
namespace {

// A sort key of one folder's children, packed into a number for the sort:
// the child itself (entry * 2) or its subtree (entry * 2 + 1).
struct ChildKey {
  explicit ChildKey(uint32_t key) : entry(key >> 1), subtree((key & 1) != 0) {}
  static uint32_t Pack(uint32_t entry, bool subtree) { return entry * 2 + (subtree ? 1 : 0); }

  uint32_t entry;
  bool subtree;
};

int CompareChildKeys(const CQXF_IndexOrder::TreeEntry* entries, ChildKey a, ChildKey b) {
  const CQXF_IndexOrder::TreeEntry& x = entries[a.entry];
  const CQXF_IndexOrder::TreeEntry& y = entries[b.entry];
  const uint32_t n = std::min(x.nameLength, y.nameLength);
  const int c = std::memcmp(x.name, y.name, n);
  if (c != 0) return c;
  // One name is a prefix of the other (or they are equal): the next byte of
  // each key is its own name's next byte, the separator of a subtree key or
  // the end.
  const int xNext = x.nameLength > n ? x.name[n] : (a.subtree ? '>' : -1);
  const int yNext = y.nameLength > n ? y.name[n] : (b.subtree ? '>' : -1);
  if (xNext != yNext) return xNext < yNext ? -1 : 1;
  if (x.nameLength != y.nameLength || a.subtree != b.subtree) {
    // Equal so far with one key longer: the shorter sorts first.
    const uint32_t xLength = x.nameLength + (a.subtree ? 1 : 0);
    const uint32_t yLength = y.nameLength + (b.subtree ? 1 : 0);
    return xLength < yLength ? -1 : (xLength > yLength ? 1 : 0);
  }
  return 0;
}

}  // namespace

bool CQXF_IndexOrder::ComputeFromTree(const TreeEntry* entries, uint32_t count, uint32_t* order,
                                      bool& applicable) {
  ClearError();
  applicable = false;
  if (count == 0) {
    applicable = true;
    return true;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const TreeEntry& e = entries[i];
    if (e.nameLength == 0 || (e.parent >= 0 && static_cast<uint32_t>(e.parent) >= i)) return true;
    for (uint32_t k = 0; k < e.nameLength; ++k) {
      if (e.name[k] == 0 || e.name[k] == '>') return true;
    }
  }
  // Children grouped by parent (slot 0 for the top level, i + 1 for entry i),
  // each group in walk order; then per group its keys.
  CQXF_WorkArray<uint32_t> groupStart, fill, children, keyStart, hasChildren;
  // Two keys per entry at most: fewer than 2^32, since the tables of an
  // entry count that large cannot be allocated.
  CQXF_WorkArray<uint32_t> keys;
  struct Frame {
    uint32_t next;
    uint32_t end;
  };
  CQXF_WorkArray<Frame> stack;
  if (!groupStart.Alloc(count + 2, true) || !fill.Alloc(count + 1) || !children.Alloc(count) ||
      !keyStart.Alloc(count + 2) || !hasChildren.Alloc(count, true) || !keys.Alloc(2 * count) ||
      !stack.Alloc(count + 1)) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    ++groupStart[static_cast<uint32_t>(entries[i].parent + 1) + 1];
    if (entries[i].parent >= 0) hasChildren[static_cast<uint32_t>(entries[i].parent)] = 1;
  }
  for (uint32_t g = 0; g <= count; ++g) groupStart[g + 1] += groupStart[g];
  for (uint32_t g = 0; g <= count; ++g) fill[g] = groupStart[g];
  for (uint32_t i = 0; i < count; ++i) children[fill[static_cast<uint32_t>(entries[i].parent + 1)]++] = i;

  uint32_t keyCount = 0;
  for (uint32_t g = 0; g <= count; ++g) {
    keyStart[g] = keyCount;
    const uint32_t first = keyCount;
    for (uint32_t c = groupStart[g]; c < groupStart[g + 1]; ++c) {
      keys[keyCount++] = ChildKey::Pack(children[c], false);
      if (hasChildren[children[c]]) keys[keyCount++] = ChildKey::Pack(children[c], true);
    }
    uint32_t* begin = keys.Get() + first;
    if (!qxf::StableSort(begin, keyCount - first, [entries](uint32_t a, uint32_t b) {
          return CompareChildKeys(entries, ChildKey(a), ChildKey(b)) < 0;
        })) {
      SetError(qxerr::kOutOfMemory);
      return false;
    }
    for (uint32_t* k = begin; k + 1 < keys.Get() + keyCount; ++k) {
      // Two siblings of one name: their paths repeat, and only the exchange
      // sort's rule can order them.
      if (CompareChildKeys(entries, ChildKey(k[0]), ChildKey(k[1])) == 0) return true;
    }
  }
  keyStart[count + 1] = keyCount;

  uint32_t out = 0;
  uint32_t depth = 0;
  stack[depth++] = {keyStart[0], keyStart[1]};
  while (depth > 0) {
    Frame& top = stack[depth - 1];
    if (top.next == top.end) {
      --depth;
      continue;
    }
    const ChildKey key(keys[top.next++]);
    if (!key.subtree) {
      order[out++] = key.entry;
      continue;
    }
    const uint32_t g = key.entry + 1;
    stack[depth++] = {keyStart[g], keyStart[g + 1]};
  }
  applicable = true;
  return true;
}
