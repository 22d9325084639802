#pragma once
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_content.h"
#include "tools/qxpack/lib/problem.h"
#include "tools/qxpack/lib/skin.h"

namespace qxpack {

// The most bytes the deployed files of one package may hold together. The
// setup program carries its package as a resource that Windows maps into its
// 32-bit process whole, beside everything else the process needs: a package
// of 1.85 GB left no room to install from (the internal error), one of 1 GB
// installs. The container's own limit (32-bit signed offsets) is far above.
inline constexpr uint64_t kLargestPayload = uint64_t{1} << 30;
// The package of the largest payload, with room for the skin and for the
// few bytes deflate adds to what does not pack.
inline constexpr uint64_t kLargestPackage = kLargestPayload + (uint64_t{64} << 20);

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
