#pragma once
#include <cstdint>

namespace qxwin {

// Window timers use ids below kControlTimerBase; a control's timer n has the
// id kControlTimerBase + 10000 · n + the control's index, so one WM_TIMER
// names both. Timer ids travel in 16 bits.
inline constexpr uint32_t kControlTimerBase = 32000;
inline constexpr uint32_t kControlTimerStride = 10000;
inline constexpr uint32_t kControlTimerCount = 10;
inline constexpr uint32_t kLargestTimerId = 0xFFFF;

// False when the number is 10 or more, or the id would not fit 16 bits (a
// timer set with a cut id would fire for another control or the window).
bool ControlTimerId(uint32_t timer, int32_t index, uint32_t& id);

// The timer number and control index of a control timer id; false for a
// window timer id.
bool SplitControlTimerId(uint32_t id, uint32_t& timer, int32_t& index);

}  // namespace qxwin
