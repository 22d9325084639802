#include "controls/line_fit.h"

#include "graphics/font.h"

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

int32_t WidthOf(CQXF_Font& font, const char* text, uint32_t length) {
  int32_t width = 0, height = 0;
  if (!font.Measure(reinterpret_cast<const uint8_t*>(text), length, 0, width, height)) return 0;
  return width;
}

}  // namespace

namespace qxctl {

CQXF_String FitLines(const CQXF_String& text, CQXF_Font& font, int32_t width) {
  const char* data = text.GetBuffer();
  const uint32_t length = text.GetLength();
  CQXF_String fitted;
  uint32_t start = 0;
  while (start < length) {
    uint32_t end = start;
    while (end < length && !IsBreak(data[end])) ++end;
    uint32_t from = start;
    while (WidthOf(font, data + from, end - from) > width) {
      // The longest start of the rest that fits, at least one character.
      uint32_t fits = from + 1;
      while (fits < end && WidthOf(font, data + from, fits + 1 - from) <= width) ++fits;
      uint32_t space = fits;
      while (space > from && data[space] != ' ') --space;
      const bool atSpace = space > from && data[space] == ' ';
      const uint32_t cut = atSpace ? space : fits;
      fitted.Append(text.Mid(from, cut - from));
      from = atSpace ? space + 1 : fits;
      if (from == end) break;
      fitted.Append("\r\n");
    }
    fitted.Append(text.Mid(from, end - from));
    // The breaks that end the line, as they were.
    uint32_t next = end;
    while (next < length && IsBreak(data[next])) ++next;
    fitted.Append(text.Mid(end, next - end));
    start = next;
  }
  return fitted;
}

}  // namespace qxctl
