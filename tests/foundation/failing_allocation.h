#pragma once
#include "foundation/alloc.h"

// Makes the nth framework allocation from now fail, for the lifetime of the
// guard; a failure not used by then is cancelled so that it cannot hit a later
// test.
class FailingAllocation {
public:
  explicit FailingAllocation(uint32_t nth = 1) { qxf::FailNthAllocation(nth); }
  ~FailingAllocation() { qxf::FailNthAllocation(0); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
};
