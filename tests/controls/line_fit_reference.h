#pragma once
// The line fitting as it was first written: every prefix measured from the
// line's start, every candidate line joined into a string and measured
// whole. Slow but plain, it is the reference that the fitting in
// controls/line_fit.cpp is compared with, byte for byte in the tests and
// for speed in bench/page_texts_bench.cpp. One change: an empty line is
// left alone in a place of less than no width, where the first version
// went on to measure from past the line's end.
#include <cstdint>

#include "foundation/string.h"
#include "graphics/font.h"

namespace qxtest::reference {

inline bool IsBreak(char c) { return c == '\r' || c == '\n'; }

inline int32_t WidthOf(CQXF_Font& font, const char* text, uint32_t length) {
  int32_t width = 0, height = 0;
  if (!font.Measure(reinterpret_cast<const uint8_t*>(text), length, 0, width, height)) return 0;
  return width;
}

// The end of the line break at pos (CR LF, or a lone CR or LF).
inline uint32_t BreakEnd(const char* data, uint32_t length, uint32_t pos) {
  if (data[pos] == '\r' && pos + 1 < length && data[pos + 1] == '\n') return pos + 2;
  return pos + 1;
}

// Whether the break between the line [start, end) and the text from next
// is one a greedy wrap to width makes: the next line's first word did not
// fit after a space.
inline bool IsWrapBreak(CQXF_Font& font, int32_t width, const CQXF_String& text, uint32_t start,
                 uint32_t end, uint32_t next) {
  const char* data = text.GetBuffer();
  const uint32_t length = text.GetLength();
  if (end == start || next >= length || IsBreak(data[next]) || data[next] == ' ') return false;
  uint32_t word = next;
  while (word < length && !IsBreak(data[word]) && data[word] != ' ') ++word;
  CQXF_String joined = text.Mid(start, end - start);
  joined.Append(" ");
  joined.Append(text.Mid(next, word - next));
  return WidthOf(font, joined.GetBuffer(), joined.GetLength()) > width;
}

// Whether the wrap break at the end of the line [start, end) cut a word
// too wide for its place: the line holds no space, and the next line's
// first character would not have fitted after it.
inline bool IsWordCut(CQXF_Font& font, int32_t width, const CQXF_String& text, uint32_t start,
               uint32_t end, uint32_t next) {
  const char* data = text.GetBuffer();
  for (uint32_t i = start; i < end; ++i)
    if (data[i] == ' ') return false;
  CQXF_String joined = text.Mid(start, end - start);
  joined.Append(text.Mid(next, 1));
  return WidthOf(font, joined.GetBuffer(), joined.GetLength()) > width;
}



inline CQXF_String FitLines(const CQXF_String& text, CQXF_Font& font, int32_t width) {
  const char* data = text.GetBuffer();
  const uint32_t length = text.GetLength();
  CQXF_String fitted;
  uint32_t start = 0;
  while (start < length) {
    uint32_t end = start;
    while (end < length && !IsBreak(data[end])) ++end;
    uint32_t from = start;
    while (from < end && WidthOf(font, data + from, end - from) > width) {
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

inline CQXF_String ReflowLines(const CQXF_String& text, CQXF_Font& baseFont, int32_t baseWidth,
                        CQXF_Font& font, int32_t width) {
  const char* data = text.GetBuffer();
  const uint32_t length = text.GetLength();
  CQXF_String joined;
  uint32_t start = 0;
  while (start < length) {
    uint32_t end = start;
    while (end < length && !IsBreak(data[end])) ++end;
    joined.Append(text.Mid(start, end - start));
    if (end == length) break;
    const uint32_t next = BreakEnd(data, length, end);
    if (IsWrapBreak(baseFont, baseWidth, text, start, end, next)) {
      // The pieces of a cut word join again as the word.
      if (!IsWordCut(baseFont, baseWidth, text, start, end, next)) joined.Append(" ");
    } else {
      joined.Append(text.Mid(end, next - end));
    }
    start = next;
  }
  return FitLines(joined, font, width);
}

}  // namespace qxtest::reference
