#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/problem.h"
#include "tools/qxpack/lib/skin.h"

class CQXF_Font;

namespace qxpack {

// One line of a laid-out text: bytes [start, end) of the text it came from.
struct TextLine {
  size_t start = 0;
  size_t end = 0;
};

// Splits a text (CR LF line breaks) into lines of at most `width` pixels as
// the font draws them: every line break of the text stays, blank lines too;
// a line that is too wide breaks at the last space that lets it fit (the
// spaces there are dropped) or, for a word wider than the width, inside the
// word. A line can still be too wide only when a single character is.
std::vector<TextLine> WrapText(const CQXF_Font& font, const std::string& text, int32_t width);

// The lines of a text as its line breaks give them.
std::vector<TextLine> SplitLines(const std::string& text);

// The ink width of bytes [start, end) drawn from a line's start.
int32_t LineWidth(const CQXF_Font& font, const std::string& text, size_t start, size_t end);

// The product texts as the package gets them: every text that a page of the
// wizard shows is checked against the glyphs of the skin's font that draws it
// and laid out for the static text that holds it (wrapped to its width unless
// the manifest turns that off). A character the font lacks, a line that is
// still too wide and more lines than the place holds are problems placed where
// the vendor wrote them. Texts whose font or place the skin lacks stay as
// they are.
bool LayOutPageTexts(const Manifest& manifest, const Skin& skin, std::vector<ProductString>& texts,
                     Problem& problem);

}  // namespace qxpack
