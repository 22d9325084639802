#pragma once
#include <cstddef>
#include <cstdint>

// Every allocation of the framework goes through these two calls, so that a
// test can make an allocation fail and see code 17 and the "old contents kept"
// rules at work instead of assuming them.
namespace qxf {

// Null when the memory is not available (or a test asked for a failure); never
// throws. A request of 0 bytes is still a real, releasable allocation.
void* Allocate(std::size_t size) noexcept;
void Release(void* block) noexcept;

// Test hook: the nth allocation from now fails (1 = the very next one), once;
// 0 cancels a pending failure.
void FailNthAllocation(uint32_t nth) noexcept;

// Test hook: every allocation larger than `largest` bytes fails, as in a
// process whose address space has no room left for a block that size; 0
// lifts the limit.
void LimitAllocationSize(std::size_t largest) noexcept;

}  // namespace qxf
