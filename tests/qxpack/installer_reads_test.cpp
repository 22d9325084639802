// What qxpack writes, read back by the installer's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "installer/deployment_plan.h"
#include "installer/product_defaults.h"
#include "platform/platform.h"
#include "storage/storage.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/commands.h"
#include "tools/qxpack/lib/defaults_text.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/host_system.h"

namespace qxpack {
namespace {

TEST(InstallerReads, EveryDefaultsTextGivesBackItsSettings) {
  std::array<Host, 3> hosts = {Host::kPaintShopPro, Host::kPhotoshop, Host::kPhotoshopElements};
  const std::optional<DestinationMode> destinations[] = {
      std::nullopt, DestinationMode::kRoot, DestinationMode::kProgramFiles, DestinationMode::kHostPlugins};
  const std::optional<bool> addIcons[] = {std::nullopt, false, true};
  do {
    for (const auto& destination : destinations) {
      for (const auto& icons : addIcons) {
        ProductDefaults defaults{destination, icons, {hosts.begin(), hosts.end()}};
        const std::string text = FormatDefaultsText(defaults);
        CProductDefaults parsed;
        parsed.ParseDefaultsText(text.data(), static_cast<uint32_t>(text.size()));
        EXPECT_EQ(parsed.GetPathMode(), static_cast<uint8_t>(destination.value_or(DestinationMode::kRoot))) << text;
        EXPECT_EQ(parsed.GetAddIcons(), icons.value_or(true)) << text;
        for (uint32_t slot = 0; slot < 3; ++slot) {
          EXPECT_EQ(parsed.GetHostPriority(slot), static_cast<uint8_t>(hosts[slot])) << text;
        }
      }
    }
  } while (std::next_permutation(hosts.begin(), hosts.end()));

  // A manifest without a host order leaves the installer's own order.
  const std::string text = FormatDefaultsText({DestinationMode::kProgramFiles, std::nullopt, {}});
  CProductDefaults parsed;
  parsed.ParseDefaultsText(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(parsed.GetHostPriority(0), qxhost::kPhotoshop);
  EXPECT_EQ(parsed.GetHostPriority(1), qxhost::kPhotoshopElements);
  EXPECT_EQ(parsed.GetHostPriority(2), qxhost::kJascPaintShopPro);
}

TEST(InstallerReads, TheBuiltPackagesPlanAndDefaults) {
  HostSystem system;
  qxp::SetSystem(&system);
  test::TempDir dir;
  std::ostringstream out, err;
  const std::filesystem::path package = dir.Path() / "setup.qxs";
  ASSERT_EQ(RunBuild(test::DataDir() / "manifest.toml", package, out, err), 0) << err.str();
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(package, image, error));
  CQXF_Storage storage;
  ASSERT_TRUE(storage.VerifyDigest(image.data(), static_cast<uint32_t>(image.size())));
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));

  CDeploymentPlan plan;
  ASSERT_TRUE(plan.ReadDeploymentPlan(storage));
  ASSERT_EQ(plan.GetFileCount(), 2u);
  EXPECT_EQ(plan.GetTotalBytes(), 5000u + 23u);
  EXPECT_STREQ(plan.GetFileNames().GetString(1).GetBuffer(), "Manual.txt");
  EXPECT_STREQ(plan.GetFolders().GetString(1).GetBuffer(), "Acme\\Docs");
  EXPECT_STREQ(plan.GetBlockPaths().GetString(0).GetBuffer(), "Product>Deploy>file_01");
  EXPECT_EQ(plan.GetShortcutFlags().GetAt(0), 0);
  EXPECT_EQ(plan.GetShortcutFlags().GetAt(1), 1);
  EXPECT_STREQ(plan.GetShortcutNames().GetString(1).GetBuffer(), "Acme Manual");

  CProductDefaults defaults;
  defaults.ParseDefaults(&storage);
  EXPECT_EQ(defaults.GetPathMode(), qxpathmode::kHostPlugins);
  EXPECT_FALSE(defaults.GetAddIcons());
  EXPECT_EQ(defaults.GetHostPriority(0), qxhost::kPhotoshopElements);
  EXPECT_EQ(defaults.GetHostPriority(1), qxhost::kPhotoshop);
  EXPECT_EQ(defaults.GetHostPriority(2), qxhost::kJascPaintShopPro);
  EXPECT_STREQ(defaults.GetShortcutGroup().GetBuffer(), "Acme Filters");
  storage.Close();
  qxp::SetSystem(nullptr);
}

}  // namespace
}  // namespace qxpack
