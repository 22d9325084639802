#pragma once
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_content.h"
#include "tools/qxpack/lib/problem.h"
#include "tools/qxpack/lib/skin.h"

namespace qxpack {

// The package schema filled from a read manifest and skin: "UIResources" (the
// window, every control, the fonts, the accelerators) and "Product" (texts,
// defaults, and under "Product>Deploy" every file with its size, name,
// sub-folder and shortcut caption). The texts the wizard's pages show are
// checked against the skin's fonts and laid out for their places first.
// Reads the deployed files.
bool BuildPackageContent(const Manifest& manifest, const Skin& skin, PackageContent& content,
                         Problem& problem);

// "Product>Deploy>size_%02d" and the other numbered paths of file `number`
// (1-based): two digits up to 99, then three.
std::string DeployPath(const char* value, size_t number);

}  // namespace qxpack
