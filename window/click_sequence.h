#pragma once
#include <cstdint>

namespace qxwin {

// Tells plain presses of the left button from double and triple clicks: a
// press continues a sequence when it comes within the double-click time of
// the previous one and within 4 pixels of it in x and in y. The press after
// a triple click always starts a new sequence.
class ClickSequence {
public:
  enum Kind : uint8_t { kPlain, kDouble, kTriple };

  Kind Press(int32_t x, int32_t y, uint32_t now, uint32_t doubleClickTime);

private:
  // Positions travel as 16-bit values in mouse messages.
  int32_t m_lastX = -32000;
  int32_t m_lastY = -32000;
  int32_t m_distanceX = 4;
  int32_t m_distanceY = 4;
  uint32_t m_lastTime = 0;
  // False before the first press and after a triple click: the next press
  // cannot continue anything, whatever the clock says (a clock near 0, as
  // after a boot or in a test, must not turn it into a double click).
  bool m_hasLast = false;
  bool m_doubleSeen = false;
};

}  // namespace qxwin
