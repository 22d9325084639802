#pragma once
#include <cstdint>

#include "foundation/string.h"

class CQXF_Font;

namespace qxctl {

// Texts are fitted to their places with the fonts of 100 %; a font
// rendered for another display scale does not grow exactly with it, so a
// line can come out wider than the scaled place. Such a line is broken
// where it still fits: at its last space that does (the space becomes the
// break), else after its last character that does, and what follows goes
// on the next line. Lines that fit, and every existing break, stay as they
// are; a text that fits everywhere comes back unchanged.
CQXF_String FitLines(const CQXF_String& text, CQXF_Font& font, int32_t width);

}  // namespace qxctl
