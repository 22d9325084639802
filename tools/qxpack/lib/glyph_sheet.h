#pragma once
#include "graphics/font.h"
#include "tools/qxpack/lib/rgba_image.h"

namespace qxpack {

// A loaded bitmap font's glyphs on a grid of 16 per row, black ink with the
// coverage as alpha, each glyph at its bearing and top against the baseline
// of its row.
RgbaImage GlyphSheet(CQXF_Font& font);

}  // namespace qxpack
