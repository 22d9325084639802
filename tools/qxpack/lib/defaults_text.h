#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qxpack {

// Where the installer proposes to install ("Path:" in the defaults text).
enum class DestinationMode : uint8_t {
  kRoot,          // NN: the root "C:\"
  kProgramFiles,  // PF
  kHostPlugins,   // PL: the plug-in folder of an installed host
};

// Host codes of the search order, as the installer numbers them.
enum class Host : uint8_t {
  kPhotoshop = 1,          // PS
  kPaintShopPro = 2,       // JP
  kPhotoshopElements = 3,  // PE
};

// The settings a manifest gives for "Product>Defaults"; an unset one is left
// out of the text, so the installer keeps its own default for it.
struct ProductDefaults {
  std::optional<DestinationMode> destination;
  std::optional<bool> addIcons;
  std::vector<Host> hostOrder;  // empty, or all three hosts in search order

  bool Empty() const { return !destination && !addIcons && hostOrder.empty(); }
};

// The defaults text in the form the installer's parser reads: one setting per
// line, each key directly followed by its value, lines ended by CR LF.
//   Path:PL
//   AddIcons:YES
//   HostPriority:PS,PE,JP
std::string FormatDefaultsText(const ProductDefaults& defaults);

}  // namespace qxpack
