#pragma once
#include "foundation/value_array.h"

// An array of pointers the array does not own (windows keep their controls and
// layers in these); a slot is one pointer wide, 4 bytes on the 32-bit target. Pointers have no order: Sort leaves the array as it is.
class CQXF_PtrArray : public qxf::ValueArray<void*> {
public:
  int Compare(const void* a, const void* b) const override { return 0; }
};
