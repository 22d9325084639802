#include "foundation/alloc.h"

#include <cstdlib>

namespace qxf {
namespace {
// Allocations still to go before the planned failure; 0 = none planned. The
// framework runs on one thread, so a plain counter is enough.
uint32_t g_untilFailure = 0;
std::size_t g_largest = 0;
}  // namespace

void* Allocate(std::size_t size) noexcept {
  if (g_untilFailure != 0 && --g_untilFailure == 0) return nullptr;
  if (g_largest != 0 && size > g_largest) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void Release(void* block) noexcept { std::free(block); }

void FailNthAllocation(uint32_t nth) noexcept { g_untilFailure = nth; }

void LimitAllocationSize(std::size_t largest) noexcept { g_largest = largest; }

}  // namespace qxf
