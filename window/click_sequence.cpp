#include "window/click_sequence.h"

namespace qxwin {

namespace {

int32_t Distance(int32_t a, int32_t b) {
  const int32_t d = static_cast<int32_t>(static_cast<int16_t>(a)) - static_cast<int16_t>(b);
  return d < 0 ? -d : d;
}

}  // namespace

ClickSequence::Kind ClickSequence::Press(int32_t x, int32_t y, uint32_t now,
                                         uint32_t doubleClickTime) {
  const bool continues = m_hasLast && now - m_lastTime < doubleClickTime &&
                         Distance(x, m_lastX) <= m_distanceX &&
                         Distance(y, m_lastY) <= m_distanceY;
  Kind kind = kPlain;
  m_hasLast = true;
  if (continues && !m_doubleSeen) {
    kind = kDouble;
    m_doubleSeen = true;
  } else if (continues) {
    kind = kTriple;
    m_doubleSeen = false;
    m_hasLast = false;
  } else {
    m_doubleSeen = false;
  }
  m_lastX = x;
  m_lastY = y;
  m_lastTime = m_hasLast ? now : 0;
  return kind;
}

}  // namespace qxwin
