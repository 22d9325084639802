#include "tools/qxpack/lib/page_texts.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "controls/line_fit.h"
#include "foundation/string.h"
#include "graphics/display_scale.h"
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
// most `width`.
size_t FitPrefix(const CQXF_Font& font, const std::string& text, size_t start, size_t end, int32_t width) {
  return start + font.FitPrefix(reinterpret_cast<const uint8_t*>(text.data()) + start,
                                static_cast<uint32_t>(end - start), width);
}

// Lays out one paragraph, bytes [start, end) without line breaks.
void WrapParagraph(const CQXF_Font& font, const std::string& text, size_t start, size_t end, int32_t width,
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

// The skin's fonts as the texts are laid out with them: each loaded once,
// when a text first needs it, for every text it shows.
class LoadedFonts {
public:
  // The font of `payload`, read where the skin holds it; null when it does
  // not load.
  CQXF_Font* Load(const SharedBytes& payload) {
    for (const Entry& entry : m_fonts) {
      if (entry.payload == &payload) return entry.loaded ? entry.font.get() : nullptr;
    }
    Entry& entry = m_fonts.emplace_back();
    entry.payload = &payload;
    entry.font = std::make_unique<CQXF_Font>();
    entry.loaded = entry.font->LoadInPlace(payload.data(), static_cast<uint32_t>(payload.size()));
    return entry.loaded ? entry.font.get() : nullptr;
  }

private:
  struct Entry {
    const SharedBytes* payload = nullptr;
    std::unique_ptr<CQXF_Font> font;
    bool loaded = false;
  };
  std::vector<Entry> m_fonts;
};

const SkinFont* FindFont(const Skin& skin, const char* name) {
  for (const SkinFont& font : skin.Fonts()) {
    if (font.name == name) return &font;
  }
  return nullptr;
}

// The rectangle a static text covers at 100 %: the union of its looks.
struct PlaceRect {
  uint32_t left = 0xFFFFFFFF, top = 0xFFFFFFFF, right = 0, bottom = 0;
};

bool FindPlace(const Skin& skin, const char* name, PlaceRect& rect) {
  const KindSchema* staticText = FindControlSchema("static text");
  for (const SkinElement& control : skin.Controls()) {
    if (control.desc != staticText || control.name != name) continue;
    if (control.looks.empty()) return false;
    for (const SkinLook& look : control.looks) {
      rect.left = std::min<uint32_t>(rect.left, look.left);
      rect.top = std::min<uint32_t>(rect.top, look.top);
      rect.right = std::max<uint32_t>(rect.right, look.left + look.width);
      rect.bottom = std::max<uint32_t>(rect.bottom, look.top + look.height);
    }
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

using qxgfx::kBaseDpi;

// "" at 100 %, " at 150 %" at 144 DPI: where a message names the scale.
std::string AtScale(uint32_t dpi) {
  return dpi == kBaseDpi ? std::string() : " at " + std::to_string(qxgfx::ScalePercent(dpi)) + " %";
}

// The room a place gives its lines on a display of dpi, as the wizard lays
// them out there: the static text's edges scaled, less the pen's start.
struct ScaledRoom {
  int32_t width;
  int32_t height;
};

ScaledRoom ScaledPlace(const qxwiz::TextPlace& place, const PlaceRect& rect, uint32_t dpi) {
  using qxgfx::ScaleCoord;
  const auto at = [dpi](uint32_t edge) { return ScaleCoord(static_cast<int32_t>(edge), dpi); };
  return {at(rect.right) - at(rect.left) - ScaleCoord(place.startX, dpi), at(rect.bottom) - at(rect.top)};
}

// How many lines end inside a place `height` pixels high: line k's pen is
// the scaled place of its 100 % pen, and its glyphs reach `lineHeight` below.
size_t LinesHeld(const qxwiz::TextPlace& place, uint32_t dpi, int32_t lineHeight, int32_t height) {
  size_t held = 0;
  // A line's pen moves down with each line, so the first that ends below
  // the place ends the count.
  while (place.lineSpacing > 0 &&
         qxgfx::ScaleCoord(place.startY + static_cast<int32_t>(held * place.lineSpacing), dpi) + lineHeight <=
             height) {
    ++held;
  }
  return held;
}

// A text as the wizard shows it at one scale: its lines, and for each of
// its bytes (and its end) the place in the vendor's text it stands for.
struct ShownText {
  std::string text;
  std::vector<TextLine> lines;
  std::vector<size_t> source;
};

// The package's text (the vendor's text in its lines, joined by CR LF) and
// the paragraphs the installer makes of it to re-flow them at every other
// scale: the same at all of them, so they are joined once.
struct StoredText {
  std::string text;
  CQXF_String paragraphs;
};

StoredText Store(CQXF_Font& baseFont, int32_t baseWidth, const std::string& text, const std::vector<TextLine>& lines) {
  StoredText stored{Join(text, lines), CQXF_String()};
  stored.paragraphs = qxctl::JoinWrappedLines(CQXF_String(stored.text.c_str()), baseFont, baseWidth);
  return stored;
}

// What the wizard shows of the stored text at another scale: the
// installer's own re-flow (ReflowLines) with that scale's font, mapped
// back onto the vendor's text. The re-flow turns some breaks into one space
// (or none, inside a word the wrap cut), turns some spaces into a break,
// and puts breaks inside words that do not fit; everything else stays.
ShownText ReflowAtScale(const StoredText& storedText, CQXF_Font& font, int32_t width,
                        const std::vector<TextLine>& lines) {
  const std::string& stored = storedText.text;
  ShownText shown;
  shown.text = qxctl::FitLines(storedText.paragraphs, font, width).GetBuffer();
  const std::string& out = shown.text;
  size_t p = 0, line = 0, lineStored = 0;  // in the stored text, and where its line starts there
  const auto vendor = [&] { return lines[line].start + (p - lineStored); };
  const auto atStoredBreak = [&] { return p + 1 < stored.size() && stored[p] == '\r' && stored[p + 1] == '\n'; };
  const auto passBreak = [&] {
    p += 2;
    ++line;
    lineStored = p;
  };
  shown.source.reserve(out.size() + 1);
  for (size_t q = 0; q < out.size();) {
    const bool outBreak = out[q] == '\r' && q + 1 < out.size() && out[q + 1] == '\n';
    // Spaces the fit dropped at the end of a line that stays one.
    while (p < stored.size() && stored[p] == ' ' && out[q] != ' ') {
      const bool breakAfter = p + 2 < stored.size() && stored[p + 1] == '\r' && stored[p + 2] == '\n';
      if (outBreak && !breakAfter) break;
      ++p;
    }
    if (outBreak) {
      shown.source.push_back(vendor());
      shown.source.push_back(vendor());
      if (atStoredBreak()) {
        passBreak();
      } else if (p < stored.size() && stored[p] == ' ') {
        ++p;
      }
      q += 2;
    } else if (atStoredBreak()) {
      // A break the 100 % wrap made: a space again, or nothing inside a
      // word it cut.
      if (out[q] == ' ') {
        shown.source.push_back(lines[line].end);
        ++q;
      }
      passBreak();
    } else {
      shown.source.push_back(vendor());
      ++p;
      ++q;
    }
  }
  shown.source.push_back(vendor());
  shown.lines = SplitLines(out);
  return shown;
}

// One text in its place: the checks of what a scale shows of it.
struct Shown {
  const Manifest& manifest;
  const PageText& page;
  const ProductString& text;
  bool wrap;

  // Every line fits the width and the place holds (or scrolls through)
  // them all, at dpi with the font rendered for it.
  // The lines are of `shown`; `source` (null: the same) places its bytes
  // in the vendor's text.
  bool Check(CQXF_Font& font, uint32_t dpi, const PlaceRect& rect, const std::string& shown,
             const std::vector<TextLine>& lines, const std::vector<size_t>* source, Problem& problem) const {
    const auto at = [source](size_t index) { return source ? (*source)[index] : index; };
    const qxwiz::TextPlace& place = *page.place;
    const ScaledRoom room = ScaledPlace(place, rect, dpi);
    const auto where = [&] { return std::string(page.where) + " (the skin's " + Quoted(place.part) + ")" + AtScale(dpi); };
    // Lines the wizard broke again at this scale.
    const bool broken = wrap || dpi != kBaseDpi;
    for (const TextLine& line : lines) {
      size_t inkEnd = line.end;
      while (inkEnd > line.start && shown[inkEnd - 1] == ' ') --inkEnd;
      const int32_t lineWidth = LineWidth(font, shown, line.start, inkEnd);
      if (lineWidth > room.width) {
        const size_t edge = FitPrefix(font, shown, line.start, inkEnd, room.width);
        return FailAt(manifest, text, at(edge),
                      "does not fit " + where() + ": the line is " + std::to_string(lineWidth - room.width) +
                          " pixels too wide for its " + std::to_string(std::max(room.width, 0)) + " pixels" +
                          (broken ? " (a single character wider than the place)" : ""),
                      problem);
      }
    }

    const std::string after = wrap ? " after wrapping" : "";
    const size_t count = ShownLineCount(lines, shown);
    if (place.scrolls) {
      if (count <= CLineTable::kMaxLines) return true;
      return FailAt(manifest, text, at(lines[CLineTable::kMaxLines].start),
                    "has " + Lines(count) + after + AtScale(dpi) + "; " + std::string(page.where) +
                        " (the skin's " + Quoted(place.part) + ") scrolls through at most " +
                        std::to_string(CLineTable::kMaxLines) + " (" + Lines(count - CLineTable::kMaxLines) +
                        " too many)",
                    problem);
    }
    int16_t ascent = 0, descent = 0;
    font.GetMetrics(ascent, descent);
    const size_t holds = LinesHeld(place, dpi, ascent + descent, room.height);
    // A package with an identity may find its product installed; the page
    // then shows the notice above non-empty notes, and the notes must still
    // end inside their place.
    size_t kept = 0;
    if (&place == &qxwiz::kNotesPlace && !text.text.empty() &&
        !manifest.FindProductString(qxschema::kProductId).empty()) {
      kept = std::min<size_t>(holds, qxwiz::kNoticeLines + qxwiz::kNoticeGap);
    }
    const size_t fits = holds - kept;
    if (count <= fits) return true;
    return FailAt(manifest, text, at(lines[fits].start),
                  "does not fit " + where() + ": " + Lines(count) + after + " where it holds " + std::to_string(fits) +
                      (kept ? ", with " + Lines(kept) + " kept for the notice that an update shows above the notes"
                            : std::string()) +
                      " (" + Lines(count - fits) + " too many)",
                  problem);
  }
};

bool LayOut(const Manifest& manifest, const Skin& skin, const PageText& page, ProductString& text,
            LoadedFonts& fonts, Problem& problem) {
  const qxwiz::TextPlace& place = *page.place;
  const SkinFont* skinFont = FindFont(skin, place.font);
  if (skinFont == nullptr) return true;
  CQXF_Font* font = fonts.Load(skinFont->payload);
  if (!font) {
    return FailAt(manifest, text, 0, "the skin's font " + Quoted(skinFont->name) + " does not load", problem);
  }
  if (!CheckGlyphs(manifest, text, *skinFont, *font, problem)) return false;

  PlaceRect rect;
  if (!FindPlace(skin, place.part, rect)) return true;
  const bool wrap = page.wrappable && text.wrap;
  const std::vector<TextLine> lines = wrap ? WrapText(*font, text.text, ScaledPlace(place, rect, kBaseDpi).width)
                                           : SplitLines(text.text);
  const Shown base{manifest, page, text, wrap};
  if (!base.Check(*font, kBaseDpi, rect, text.text, lines, nullptr, problem)) return false;
  const int32_t baseWidth = ScaledPlace(place, rect, kBaseDpi).width;
  // The package holds what the wizard wraps anew at every other scale with
  // the font rendered for it; what it shows there must be whole too.
  if (!skinFont->scaled.empty()) {
    const StoredText stored = Store(*font, baseWidth, text.text, lines);
    for (const ScaledFont& scaled : skinFont->scaled) {
      CQXF_Font* scaledFont = fonts.Load(scaled.payload);
      if (!scaledFont) {
        return FailAt(manifest, text, 0,
                      "the skin's font " + Quoted(skinFont->name) + AtScale(scaled.dpi) + " does not load", problem);
      }
      const int32_t width = ScaledPlace(place, rect, scaled.dpi).width;
      const ShownText shown = ReflowAtScale(stored, *scaledFont, width, lines);
      if (!base.Check(*scaledFont, scaled.dpi, rect, shown.text, shown.lines, &shown.source, problem)) return false;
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

std::vector<TextLine> WrapText(const CQXF_Font& font, const std::string& text, int32_t width) {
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

int32_t LineWidth(const CQXF_Font& font, const std::string& text, size_t start, size_t end) {
  if (end <= start) return 0;
  CQXF_Font::Pen pen;
  font.Advance(pen, reinterpret_cast<const uint8_t*>(text.data()) + start, static_cast<uint32_t>(end - start));
  return static_cast<int32_t>(std::min<int64_t>(pen.ink, INT32_MAX));
}

bool LayOutPageTexts(const Manifest& manifest, const Skin& skin, std::vector<ProductString>& texts,
                     Problem& problem) {
  texts = manifest.ProductStrings();
  LoadedFonts fonts;
  for (ProductString& text : texts) {
    for (const PageText& page : kPageTexts) {
      if (text.name == page.valueName && !LayOut(manifest, skin, page, text, fonts, problem)) return false;
    }
  }
  return true;
}

}  // namespace qxpack
