// Every defaults text the package tool can write from a manifest reads back,
// through the installer's grammar, as the settings the manifest gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "installer/product_defaults.h"
#include "tools/qxpack/lib/defaults_text.h"

namespace {

using qxpack::DestinationMode;
using qxpack::Host;

TEST(PackageToolDefaults, EveryManifestSettingReadsBack) {
  const std::optional<DestinationMode> destinations[] = {
      std::nullopt, DestinationMode::kRoot, DestinationMode::kProgramFiles,
      DestinationMode::kHostPlugins};
  const std::optional<bool> icons[] = {std::nullopt, true, false};
  std::vector<std::vector<Host>> orders = {{}};
  std::vector<Host> order = {Host::kPhotoshop, Host::kPaintShopPro, Host::kPhotoshopElements};
  do orders.push_back(order);
  while (std::next_permutation(order.begin(), order.end()));

  for (const auto& destination : destinations) {
    for (const auto& addIcons : icons) {
      for (const auto& hosts : orders) {
        qxpack::ProductDefaults manifest;
        manifest.destination = destination;
        manifest.addIcons = addIcons;
        manifest.hostOrder = hosts;
        std::string text = qxpack::FormatDefaultsText(manifest);
        SCOPED_TRACE(text);

        CProductDefaults read;
        read.ParseDefaultsText(text.data(), static_cast<uint32_t>(text.size()));
        EXPECT_EQ(read.GetPathMode(), static_cast<uint8_t>(destination.value_or(DestinationMode::kRoot)));
        EXPECT_EQ(read.GetAddIcons(), addIcons.value_or(true));
        const uint8_t usual[] = {qxhost::kPhotoshop, qxhost::kPhotoshopElements,
                                 qxhost::kJascPaintShopPro};
        for (uint32_t slot = 0; slot < kHostSlots; ++slot)
          EXPECT_EQ(read.GetHostPriority(slot),
                    hosts.empty() ? usual[slot] : static_cast<uint8_t>(hosts[slot]));
      }
    }
  }
}

}  // namespace
