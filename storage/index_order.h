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

  // The comparison of the path index: byte-wise, unsigned, a proper prefix first.
  static int CompareKeys(const Key& a, const Key& b);
};
