#pragma once
#include "tools/qxpack/lib/rgba_image.h"
#include "tools/qxpack/lib/skin.h"

namespace qxpack {

// A designer's quick look at a skin: the window's background and active
// caption with every control's first look (normal, unchecked) laid over it at
// its place, in skin.toml order, by a plain "over" alpha blend. Edit lines,
// which have no images, show their rectangle in their normal background
// colour.
RgbaImage ComposeSkinSheet(const Skin& skin);

}  // namespace qxpack
