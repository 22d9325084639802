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

// A text laid out at 100 % (baseFont, baseWidth) shown at another scale
// (font, width). A break is taken for one the 100 % wrap made when the next
// line's first word would not have fitted after the line at 100 % and the
// next line neither is blank nor starts with a blank; such breaks become a
// space again (or nothing, where the wrap cut a word too wide for the place:
// a line without a space that the next character would not have fitted
// after), and every paragraph that results is wrapped anew to width as
// FitLines breaks a line. Every other break is the writer's and stays.
// Only for a scale other than 100 %: there the text keeps its lines.
// It is FitLines of what JoinWrappedLines makes of the text, which is the
// same at every scale.
CQXF_String ReflowLines(const CQXF_String& text, CQXF_Font& baseFont, int32_t baseWidth,
                        CQXF_Font& font, int32_t width);

// The paragraphs of a text laid out at 100 % as ReflowLines takes them:
// the 100 % wrap's breaks joined again, every other break kept.
CQXF_String JoinWrappedLines(const CQXF_String& text, CQXF_Font& baseFont, int32_t baseWidth);

}  // namespace qxctl
