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

// Makes every framework allocation above `largest` bytes fail for the lifetime
// of the guard.
class AllocationSizeLimit {
public:
  explicit AllocationSizeLimit(std::size_t largest) { qxf::LimitAllocationSize(largest); }
  ~AllocationSizeLimit() { qxf::LimitAllocationSize(0); }
  AllocationSizeLimit(const AllocationSizeLimit&) = delete;
  AllocationSizeLimit& operator=(const AllocationSizeLimit&) = delete;
};
