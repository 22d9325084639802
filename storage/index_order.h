#pragma once
#include <cstdint>

#include "foundation/framework.h"

// The order in which the framework's exchange sort (the array Sort) leaves a
// sequence of path keys, computed in n log n.
//
// The exchange sort is not stable, and the path index relies on the order it
// leaves among equal paths: a lookup answers the first of them. Two records
// with one path (two siblings of one name, or two folders of one name each
// holding a child of one name) therefore resolve to whichever record the
// exchange sort puts first, which is not always the first in walk order: for
// the walk order B1, B2, A it is B2. This class reproduces that choice for
// every key, so a container opens to exactly the index it always had.
class CQXF_IndexOrder : public CQXF_FrameWork {
public:
  struct Key {
    const uint8_t* data;
    uint32_t size;
  };

  // Fills order[0, count) with key positions: order[k] is the position (in
  // keys) of the key the exchange sort leaves at index k. Fails with code 17
  // when its working memory cannot be allocated.
  bool Compute(const Key* keys, uint32_t count, uint32_t* order);

  // A record of a tree in walk order (depth first, a folder before its
  // children): its parent's position among these, or -1 at the top level.
  struct TreeEntry {
    int32_t parent;
    const uint8_t* name;
    uint32_t nameLength;
  };

  // The same order as Compute over the full paths (names joined by ">"), but
  // found by sorting each folder's children by name alone, so that no two
  // paths are compared along the prefix they share. It holds only where every
  // path is distinct and names carry neither ">" nor NUL and are not empty;
  // elsewhere `applicable` is false, order is untouched and Compute over the
  // full paths must answer. Fails with code 17 when memory runs out.
  bool ComputeFromTree(const TreeEntry* entries, uint32_t count, uint32_t* order, bool& applicable);

  // The comparison of the path index: byte-wise, unsigned, a proper prefix first.
  static int CompareKeys(const Key& a, const Key& b);
};
