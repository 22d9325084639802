// What qxpack writes, read back by the installer's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "graphics/display_scale.h"
#include "graphics/font.h"
#include "graphics/scaled_look.h"
#include "installer/deployment_plan.h"
#include "installer/product_defaults.h"
#include "platform/platform.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/commands.h"
#include "tools/qxpack/lib/defaults_text.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/host_system.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin_schema.h"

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

// The double-resolution looks and the fonts at every scale, as the
// installer's loaders find them in a built package.
TEST(InstallerReads, TheLooksAndFontsOfEveryScale) {
  HostSystem system;
  qxp::SetSystem(&system);
  test::FixtureCopy copy;
  test::WriteDoubled(copy.Skin() / "agree_normal.png");
  test::WriteDoubled(copy.Skin() / "agree_mask.png");
  std::ostringstream out, err;
  const std::filesystem::path package = copy.Path() / "setup.qxs";
  ASSERT_EQ(RunBuild(copy.Manifest(), package, out, err), 0) << err.str();
  out.str("");
  EXPECT_EQ(RunVerify(package, out, err), 0) << out.str();
  EXPECT_NE(out.str().find("25 image, mask and map blocks checked"), std::string::npos) << out.str();
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(package, image, error));
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));

  PngPicture doubled;
  ASSERT_TRUE(ReadPng(copy.Skin() / "agree_normal@2x.png", doubled, error)) << error;
  CQXF_Mem look;
  CQXF_ErrorManager failure;
  ASSERT_TRUE(qxgfx::UnpackLookAt(storage, "UIResources>Buttons>Agree>Normal", qxschema::LookForm::kImage,
                                  qxgfx::kDoubleDpi, look, failure))
      << failure.GetError();
  qxskin::ImageRect rect;
  ASSERT_TRUE(qxskin::ReadImageRect(look.GetData(), look.GetSize(), 4, rect));
  EXPECT_EQ(rect.left, 8);
  EXPECT_EQ(rect.top, 60);
  EXPECT_EQ(rect.right, 40);
  EXPECT_EQ(rect.bottom, 76);
  const uint8_t* planes = look.GetData() + qxskin::kImageHeaderSize;
  const uint32_t plane = 32 * 16;
  for (uint32_t i = 0; i < plane; ++i) {
    for (uint32_t k = 0; k < 4; ++k) {
      ASSERT_EQ(planes[k * plane + i], doubled.image.pixels[i * 4 + k]) << "pixel " << i;
    }
  }
  EXPECT_EQ(ClassifyBlock("UIResources>Buttons>Agree>Data@2x"), BlockContent::kMask);
  EXPECT_EQ(ClassifyBlock("UIResources>Sliders>Zoom>Data_Coors@2x"), BlockContent::kUnknown);

  int16_t lastHeight = 0;
  for (const uint32_t dpi : qxgfx::kSupportedDpis) {
    const CQXF_String path = qxgfx::FontPathAt(storage, "Normal", dpi);
    EXPECT_EQ(std::string(path.GetBuffer()),
              dpi == qxgfx::kBaseDpi ? std::string("UIResources>Fonts>Normal")
                                     : "UIResources>Fonts>Normal@" + std::to_string(qxgfx::ScalePercent(dpi)));
    CQXF_Font font;
    ASSERT_TRUE(font.Load(storage, path)) << dpi;
    EXPECT_GT(font.GetLineHeight(), lastHeight) << dpi;
    lastHeight = font.GetLineHeight();
  }
  storage.Close();
  qxp::SetSystem(nullptr);
}

}  // namespace
}  // namespace qxpack
