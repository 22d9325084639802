#pragma once
#include <cstdint>

namespace qxsim {

// The simulated Windows' millisecond clock. Time moves only when a test (or a
// simulated Sleep, or a message loop waiting for its next timer) advances it,
// so a paced run or an animation takes no real time and always the same steps.
class VirtualClock {
public:
  uint32_t Now() const { return m_now; }
  void Advance(uint32_t ms) { m_now += ms; }
  // Moves the clock forward to t; never backwards (timeGetTime wraps only
  // after 49 days, which no simulated run reaches).
  void AdvanceTo(uint32_t t) {
    if (t > m_now) m_now = t;
  }

private:
  uint32_t m_now = 0;
};

}  // namespace qxsim
