#include "controls/line_fit.h"

#include <algorithm>

#include "graphics/font.h"

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// The end of the line break at pos (CR LF, or a lone CR or LF).
uint32_t BreakEnd(const char* data, uint32_t length, uint32_t pos) {
  if (data[pos] == '\r' && pos + 1 < length && data[pos + 1] == '\n') return pos + 2;
  return pos + 1;
}

// Whether the break between the line [start, end) and the text from next
// is one a greedy wrap to width makes: the next line's first word did not
// fit after a space. Where it may be, `line` is left the pen after the line.
bool IsWrapBreak(const CQXF_Font& font, int32_t width, const char* data, uint32_t length,
                 uint32_t start, uint32_t end, uint32_t next, CQXF_Font::Pen& line) {
  if (end == start || next >= length || IsBreak(data[next]) || data[next] == ' ') return false;
  uint32_t word = next;
  while (word < length && !IsBreak(data[word]) && data[word] != ' ') ++word;
  font.Advance(line, Bytes(data + start), end - start);
  CQXF_Font::Pen joined = line;
  font.Advance(joined, Bytes(" "), 1);
  font.Advance(joined, Bytes(data + next), word - next);
  return joined.ink > width;
}

// Whether the wrap break at the end of the line [start, end) cut a word
// too wide for its place: the line holds no space, and the next line's
// first character would not have fitted after it.
bool IsWordCut(const CQXF_Font& font, int32_t width, const char* data, uint32_t start,
               uint32_t end, uint32_t next, const CQXF_Font::Pen& line) {
  for (uint32_t i = start; i < end; ++i)
    if (data[i] == ' ') return false;
  CQXF_Font::Pen joined = line;
  font.Advance(joined, Bytes(data + next), 1);
  return joined.ink > width;
}

}  // namespace

namespace qxctl {

// Each piece of a line is measured once from where it starts: the edge of
// the place is found in one walk, and only the word cut there is walked
// again as the next line's start.
CQXF_String FitLines(const CQXF_String& text, CQXF_Font& font, int32_t width) {
  const char* data = text.GetBuffer();
  const uint32_t length = text.GetLength();
  CQXF_String fitted;
  // The breaks it adds are a few per hundred characters.
  fitted.Reserve(length + length / 16 + 16);
  uint32_t start = 0;
  while (start < length) {
    uint32_t end = start;
    while (end < length && !IsBreak(data[end])) ++end;
    uint32_t from = start;
    while (from < end) {
      // Where the first glyph past the edge starts; in a place of less
      // than no width even the empty line is too wide.
      const uint32_t edge = width < 0 ? 0 : font.FitPrefix(Bytes(data + from), end - from, width);
      if (edge == end - from) break;
      // The longest start of the rest that fits, at least one character.
      const uint32_t fits = from + std::max<uint32_t>(edge, 1);
      uint32_t space = fits;
      while (space > from && data[space] != ' ') --space;
      const bool atSpace = space > from && data[space] == ' ';
      const uint32_t cut = atSpace ? space : fits;
      fitted.Append(data + from, cut - from);
      from = atSpace ? space + 1 : fits;
      if (from == end) break;
      fitted.Append("\r\n", 2);
    }
    fitted.Append(data + from, end - from);
    // The breaks that end the line, as they were.
    uint32_t next = end;
    while (next < length && IsBreak(data[next])) ++next;
    fitted.Append(data + end, next - end);
    start = next;
  }
  return fitted;
}

CQXF_String JoinWrappedLines(const CQXF_String& text, CQXF_Font& baseFont, int32_t baseWidth) {
  const char* data = text.GetBuffer();
  const uint32_t length = text.GetLength();
  CQXF_String joined;
  joined.Reserve(length);
  uint32_t start = 0;
  while (start < length) {
    uint32_t end = start;
    while (end < length && !IsBreak(data[end])) ++end;
    joined.Append(data + start, end - start);
    if (end == length) break;
    const uint32_t next = BreakEnd(data, length, end);
    CQXF_Font::Pen line;
    if (IsWrapBreak(baseFont, baseWidth, data, length, start, end, next, line)) {
      // The pieces of a cut word join again as the word.
      if (!IsWordCut(baseFont, baseWidth, data, start, end, next, line)) joined.Append(" ", 1);
    } else {
      joined.Append(data + end, next - end);
    }
    start = next;
  }
  return joined;
}

CQXF_String ReflowLines(const CQXF_String& text, CQXF_Font& baseFont, int32_t baseWidth,
                        CQXF_Font& font, int32_t width) {
  return FitLines(JoinWrappedLines(text, baseFont, baseWidth), font, width);
}

}  // namespace qxctl
