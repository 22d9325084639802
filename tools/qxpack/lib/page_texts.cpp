#include "tools/qxpack/lib/page_texts.h"

#include <algorithm>
#include <cstdio>

#include "graphics/font.h"
#include "storage/package_schema.h"
#include "tools/qxpack/lib/win1252.h"
#include "wizard/line_table.h"
#include "wizard/page_texts.h"

namespace qxpack {
namespace {

// The product texts that pages show, and where.
struct PageText {
  const char* valueName;
  const qxwiz::TextPlace* place;
  const char* where;  // the place as a message names it
  bool wrappable;     // the header shows one text as it is written
};

constexpr PageText kPageTexts[] = {
    {"FullSetupName", &qxwiz::kHeaderPlace, "the page header", false},
    {"Agreement", &qxwiz::kBodyPlace, "the text area", true},
    {"ReadMe", &qxwiz::kBodyPlace, "the text area", true},
    {"Notes", &qxwiz::kNotesPlace, "the notes", true},
};

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// The end of the line break at `pos` (CR LF, or a lone CR or LF).
size_t BreakEnd(const std::string& text, size_t pos) {
  if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return pos + 2;
  return pos + 1;
}

// The largest end m in [start, end] for which bytes [start, m) measure at
// most `width`: the measure of the text layer, walked once.
size_t FitPrefix(CQXF_Font& font, const std::string& text, size_t start, size_t end, int32_t width) {
  int32_t pen = 0, ink = 0;
  for (size_t i = start; i < end; ++i) {
    const uint8_t code = static_cast<uint8_t>(text[i]);
    int16_t left, right, top;
    uint32_t glyphWidth, glyphHeight;
    if (code < font.GetFirstChar() || code > font.GetLastChar() ||
        !font.GetGlyph(code, left, right, top, glyphWidth, glyphHeight)) {
      continue;
    }
    int32_t next = pen;
    if (next == 0 && left < 0) next = -left;
    next += left + static_cast<int32_t>(glyphWidth);
    const int32_t reach = std::max(ink, next);
    if (reach > width) return i;
    ink = reach;
    pen = next + right;
  }
  return end;
}

// Lays out one paragraph, bytes [start, end) without line breaks.
void WrapParagraph(CQXF_Font& font, const std::string& text, size_t start, size_t end, int32_t width,
                   std::vector<TextLine>& lines) {
  // Spaces at the paragraph's end show nothing; they stay with its last line
  // but do not count for its width.
  size_t inkEnd = end;
  while (inkEnd > start && text[inkEnd - 1] == ' ') --inkEnd;
  size_t pos = start;
  do {
    const size_t fit = FitPrefix(font, text, pos, inkEnd, width);
    if (fit == inkEnd) {
      lines.push_back({pos, end});
      return;
    }
    // The last space at or before the edge that follows some ink.
    size_t space = fit;
    while (space > pos && !(text[space] == ' ' && text[space - 1] != ' ')) --space;
    if (space > pos) {
      lines.push_back({pos, space});
      pos = text.find_first_not_of(' ', space);
    } else {
      // A word wider than the place: as much of it as fits, at least one
      // character so that the layout moves on.
      const size_t cut = std::max(fit, pos + 1);
      lines.push_back({pos, cut});
      pos = cut;
    }
  } while (pos < inkEnd);
}

// The lines the text area scrolls through: a final line break starts none.
size_t ShownLineCount(const std::vector<TextLine>& lines, const std::string& text) {
  if (lines.size() > 1 && lines.back().start == lines.back().end && lines.back().start == text.size()) {
    return lines.size() - 1;
  }
  return lines.size();
}

std::string Join(const std::string& text, const std::vector<TextLine>& lines) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out.append(text, lines[i].start, lines[i].end - lines[i].start);
  }
  return out;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Lines(size_t count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

std::string CharacterName(uint8_t byte) {
  char32_t code = byte;
  win1252::ToUnicode(byte, code);
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  std::string name = std::string("character ") + number + " '";
  win1252::AppendUtf8(name, code);
  return name + "'";
}

const SkinFont* FindFont(const Skin& skin, const char* name) {
  for (const SkinFont& font : skin.Fonts()) {
    if (font.name == name) return &font;
  }
  return nullptr;
}

// The rectangle a static text covers: the union of its looks.
bool FindPlace(const Skin& skin, const char* name, uint32_t& width, uint32_t& height) {
  const KindSpec* staticText = FindControlSpec("static text");
  for (const SkinElement& control : skin.Controls()) {
    if (control.desc != staticText || control.name != name) continue;
    if (control.looks.empty()) return false;
    uint32_t left = 0xFFFFFFFF, top = 0xFFFFFFFF, right = 0, bottom = 0;
    for (const SkinLook& look : control.looks) {
      left = std::min<uint32_t>(left, look.left);
      top = std::min<uint32_t>(top, look.top);
      right = std::max<uint32_t>(right, look.left + look.width);
      bottom = std::max<uint32_t>(bottom, look.top + look.height);
    }
    width = right - left;
    height = bottom - top;
    return true;
  }
  return false;
}

bool FailAt(const Manifest& manifest, const ProductString& text, size_t index, std::string message,
            Problem& problem) {
  manifest.Locate(text, index, problem);
  problem.message = std::move(message);
  return false;
}

// Every character the page draws must be a glyph of its font.
bool CheckGlyphs(const Manifest& manifest, const ProductString& text, const SkinFont& skinFont,
                 const CQXF_Font& font, Problem& problem) {
  for (size_t i = 0; i < text.text.size(); ++i) {
    const uint8_t code = static_cast<uint8_t>(text.text[i]);
    if (IsBreak(static_cast<char>(code))) continue;
    if (code == '\t') {
      return FailAt(manifest, text, i, "a tab shows nothing on the wizard's pages, which have no tab stops; write spaces",
                    problem);
    }
    if (code < font.GetFirstChar() || code > font.GetLastChar()) {
      return FailAt(manifest, text, i,
                    CharacterName(code) + " is not in the skin's font " + Quoted(skinFont.name) +
                        " (codes " + std::to_string(font.GetFirstChar()) + " to " +
                        std::to_string(font.GetLastChar()) + "), which shows this text",
                    problem);
    }
  }
  return true;
}

bool LayOut(const Manifest& manifest, const Skin& skin, const PageText& page, ProductString& text,
            Problem& problem) {
  const qxwiz::TextPlace& place = *page.place;
  const SkinFont* skinFont = FindFont(skin, place.font);
  if (skinFont == nullptr) return true;
  CQXF_Font font;
  if (!font.LoadFromMemory(skinFont->payload.data(), static_cast<uint32_t>(skinFont->payload.size()))) {
    return FailAt(manifest, text, 0, "the skin's font " + Quoted(skinFont->name) + " does not load", problem);
  }
  if (!CheckGlyphs(manifest, text, *skinFont, font, problem)) return false;

  uint32_t areaWidth = 0, areaHeight = 0;
  if (!FindPlace(skin, place.part, areaWidth, areaHeight)) return true;
  const int32_t width = static_cast<int32_t>(areaWidth) - place.startX;
  const std::string where = std::string(page.where) + " (the skin's " + Quoted(place.part) + ")";

  const bool wrap = page.wrappable && text.wrap;
  std::vector<TextLine> lines;
  if (wrap) {
    lines = WrapText(font, text.text, width);
  } else {
    lines = SplitLines(text.text);
  }
  for (const TextLine& line : lines) {
    size_t inkEnd = line.end;
    while (inkEnd > line.start && text.text[inkEnd - 1] == ' ') --inkEnd;
    const int32_t lineWidth = LineWidth(font, text.text, line.start, inkEnd);
    if (lineWidth > width) {
      const size_t edge = FitPrefix(font, text.text, line.start, inkEnd, width);
      return FailAt(manifest, text, edge,
                    "does not fit " + where + ": the line is " + std::to_string(lineWidth - width) +
                        " pixels too wide for its " + std::to_string(std::max(width, 0)) + " pixels" +
                        (wrap ? " (a single character wider than the place)" : ""),
                    problem);
    }
  }

  const size_t count = ShownLineCount(lines, text.text);
  if (place.scrolls) {
    if (count > CLineTable::kMaxLines) {
      return FailAt(manifest, text, lines[CLineTable::kMaxLines].start,
                    "has " + Lines(count) + (wrap ? " after wrapping" : "") + "; " + where +
                        " scrolls through at most " + std::to_string(CLineTable::kMaxLines) + " (" +
                        Lines(count - CLineTable::kMaxLines) + " too many)",
                    problem);
    }
  } else {
    int16_t ascent = 0, descent = 0;
    font.GetMetrics(ascent, descent);
    const int32_t room = static_cast<int32_t>(areaHeight) - place.startY - (ascent + descent);
    const size_t holds = room < 0 ? 0 : 1 + static_cast<size_t>(room / place.lineSpacing);
    // A package with an identity may find its product installed; the page
    // then shows the notice above non-empty notes, and the notes must still
    // end inside their place.
    size_t kept = 0;
    if (&place == &qxwiz::kNotesPlace && !text.text.empty() &&
        !manifest.FindProductString(qxschema::kProductId).empty()) {
      kept = std::min<size_t>(holds, qxwiz::kNoticeLines + qxwiz::kNoticeGap);
    }
    const size_t fits = holds - kept;
    if (count > fits) {
      return FailAt(manifest, text, lines[fits].start,
                    "does not fit " + where + ": " + Lines(count) + (wrap ? " after wrapping" : "") +
                        " where it holds " + std::to_string(fits) +
                        (kept ? ", with " + Lines(kept) + " kept for the notice that an update shows above the notes"
                              : std::string()) +
                        " (" + Lines(count - fits) + " too many)",
                    problem);
    }
  }
  if (wrap) text.text = Join(text.text, lines);
  return true;
}

}  // namespace

std::vector<TextLine> SplitLines(const std::string& text) {
  std::vector<TextLine> lines;
  size_t start = 0;
  for (size_t pos = 0; pos < text.size();) {
    if (!IsBreak(text[pos])) {
      ++pos;
      continue;
    }
    lines.push_back({start, pos});
    pos = BreakEnd(text, pos);
    start = pos;
  }
  lines.push_back({start, text.size()});
  return lines;
}

std::vector<TextLine> WrapText(CQXF_Font& font, const std::string& text, int32_t width) {
  std::vector<TextLine> lines;
  for (const TextLine& paragraph : SplitLines(text)) {
    if (paragraph.start == paragraph.end) {
      lines.push_back(paragraph);
    } else {
      WrapParagraph(font, text, paragraph.start, paragraph.end, width, lines);
    }
  }
  return lines;
}

int32_t LineWidth(CQXF_Font& font, const std::string& text, size_t start, size_t end) {
  int32_t width = 0, height = 0;
  if (end <= start) return 0;
  font.Measure(reinterpret_cast<const uint8_t*>(text.data()) + start, static_cast<uint32_t>(end - start),
               0, width, height);
  return width;
}

bool LayOutPageTexts(const Manifest& manifest, const Skin& skin, std::vector<ProductString>& texts,
                     Problem& problem) {
  texts = manifest.ProductStrings();
  for (ProductString& text : texts) {
    for (const PageText& page : kPageTexts) {
      if (text.name == page.valueName && !LayOut(manifest, skin, page, text, problem)) return false;
    }
  }
  return true;
}

}  // namespace qxpack
