#pragma once
#include <cstdint>

#include "foundation/string.h"

// The agreement or read-me text shown in the text area, with the start of
// each of its lines. The first kMaxLines lines can be scrolled to; the rest
// of the text is only reachable as the tail of the last of them.
class CLineTable {
public:
  static constexpr uint32_t kMaxLines = 1000;

  CQXF_String& GetText() { return m_text; }
  const CQXF_String& GetText() const { return m_text; }

  // Splits the text into lines. CR LF, LF CR, CR CR and LF LF each count as
  // one break, and the character that starts a line is never taken as a
  // break itself, so a blank line between two breaks stays a line; a final
  // break starts no line.
  void LoadText();

  // Index of the last line (0 for a text without breaks).
  uint32_t GetLastLine() const { return m_lastLine; }
  uint32_t GetLineCount() const { return m_lastLine + 1; }
  // The text from the start of line k to the end; a line past the last is
  // the last one.
  const char* TextFrom(uint32_t line) const;

private:
  CQXF_String m_text;
  uint32_t m_starts[kMaxLines] = {};
  uint32_t m_lastLine = 0;
};
