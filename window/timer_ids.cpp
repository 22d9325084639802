#include "window/timer_ids.h"

namespace qxwin {

bool ControlTimerId(uint32_t timer, int32_t index, uint32_t& id) {
  if (timer >= kControlTimerCount || index < 0) return false;
  const uint64_t full = uint64_t{kControlTimerBase} + uint64_t{kControlTimerStride} * timer +
                        static_cast<uint32_t>(index);
  if (full > kLargestTimerId) return false;
  id = static_cast<uint32_t>(full);
  return true;
}

bool SplitControlTimerId(uint32_t id, uint32_t& timer, int32_t& index) {
  if (id < kControlTimerBase) return false;
  timer = (id - kControlTimerBase) / kControlTimerStride;
  index = static_cast<int32_t>((id - kControlTimerBase) % kControlTimerStride);
  return true;
}

}  // namespace qxwin
