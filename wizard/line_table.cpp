#include "wizard/line_table.h"

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void CLineTable::LoadText() {
  for (uint32_t& start : m_starts) start = 0;
  m_lastLine = 0;
  const char* text = m_text.GetBuffer();
  const uint32_t length = m_text.GetLength();
  uint32_t pos = 0;
  while (pos < length) {
    if (IsBreak(text[pos])) {
      if (++pos == length) break;
      if (IsBreak(text[pos]) && ++pos == length) break;
      if (m_lastLine == kMaxLines - 1) break;
      m_starts[++m_lastLine] = pos;
    }
    ++pos;
  }
}

const char* CLineTable::TextFrom(uint32_t line) const {
  if (line > m_lastLine) line = m_lastLine;
  return m_text.GetBuffer() + m_starts[line];
}
