#include "tools/pe/embed.h"
#include "tools/pe/icon.h"
#include "tools/pe/version_resource.h"
#include "tests/pe/pe_fixture.h"

#include <gtest/gtest.h>

namespace {

using qxpe::ResourceKey;

TEST(VersionResource, ParsesOneToFourNumbers) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t high, low;
  } cases[] = {
      {"1", true, 0x00010000, 0},
      {"1.2", true, 0x00010002, 0},
      {"1.2.3", true, 0x00010002, 0x00030000},
      {"1.2.3.4", true, 0x00010002, 0x00030004},
      {"65535.0.0.1", true, 0xFFFF0000, 1},
      {"", false, 0, 0},
      {"1.2.3.4.5", false, 0, 0},
      {"1..2", false, 0, 0},
      {"1.2.", false, 0, 0},
      {"65536", false, 0, 0},
      {"1.2b", false, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t high = 0, low = 0;
    EXPECT_EQ(qxpe::ParseVersion(c.text, &high, &low), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(high, c.high) << c.text;
      EXPECT_EQ(low, c.low) << c.text;
    }
  }
}

TEST(VersionResource, StringsReadBackAndTheBlockIsWellFormed) {
  qxpe::VersionInfo info;
  info.productName = "Sample Filter";
  info.productVersion = "2.1.0";
  info.company = "Example Plug-ins";
  info.copyright = "\xC2\xA9 2026 Example Plug-ins";  // the copyright sign, in UTF-8
  const std::vector<uint8_t> block = qxpe::BuildVersionResource(info);
  // The root's length covers the block; the fixed part carries its signature.
  ASSERT_GE(block.size(), 92u);
  EXPECT_EQ(block[0] | (block[1] << 8), static_cast<int>(block.size()));
  EXPECT_EQ(block[2] | (block[3] << 8), 52);
  EXPECT_EQ(pefixture::Get32(block, 40), 0xFEEF04BDu);
  EXPECT_EQ(pefixture::Get32(block, 48), 0x00020001u);  // file version, high half
  EXPECT_EQ(qxpe::FindVersionString(block, "ProductName"), "Sample Filter");
  EXPECT_EQ(qxpe::FindVersionString(block, "ProductVersion"), "2.1.0");
  EXPECT_EQ(qxpe::FindVersionString(block, "CompanyName"), "Example Plug-ins");
  EXPECT_EQ(qxpe::FindVersionString(block, "LegalCopyright"), info.copyright);
  EXPECT_EQ(qxpe::FindVersionString(block, "Comments"), "");
}

std::vector<uint8_t> FakePng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  png.insert(png.end(), {8, 6, 0, 0, 0});
  return png;
}

TEST(Icons, PngsBecomeAnIcoThatReadsBack) {
  std::vector<qxpe::IconImage> images;
  std::string error;
  ASSERT_TRUE(qxpe::IconFromPngs({FakePng(16, 16), FakePng(256, 256)}, &images, &error)) << error;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].width, 16);
  EXPECT_EQ(images[1].width, 0);  // 256 is written as 0
  std::vector<qxpe::IconImage> back;
  ASSERT_TRUE(qxpe::ReadIco(qxpe::WriteIco(images), &back, &error)) << error;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].data, images[1].data);
}

TEST(Icons, BadInputIsRefused) {
  std::vector<qxpe::IconImage> images;
  std::string error;
  EXPECT_FALSE(qxpe::IconFromPngs({FakePng(300, 16)}, &images, &error));
  EXPECT_FALSE(qxpe::IconFromPngs({{1, 2, 3}}, &images, &error));
  EXPECT_FALSE(qxpe::IconFromPngs({}, &images, &error));
  std::vector<uint8_t> ico = qxpe::WriteIco({qxpe::IconImage{16, 16, 0, 1, 32, {1, 2, 3, 4}}});
  ico.resize(ico.size() - 1);  // the image now runs past the end
  EXPECT_FALSE(qxpe::ReadIco(ico, &images, &error));
  EXPECT_FALSE(qxpe::ReadIco({0, 0, 1, 0, 0, 0}, &images, &error));  // no image
}

TEST(Icons, ReplaceKeepsTheFirstGroupsName) {
  qxpe::ResourceTree tree;
  tree[ResourceKey::Id(qxpe::kTypeGroupIcon)][ResourceKey::Name("MAINICON")][ResourceKey::Id(1033)].bytes = {0};
  tree[ResourceKey::Id(qxpe::kTypeIcon)][ResourceKey::Id(7)][ResourceKey::Id(1033)].bytes = {0};
  std::vector<qxpe::IconImage> images;
  std::string error;
  ASSERT_TRUE(qxpe::IconFromPngs({FakePng(32, 32), FakePng(48, 48)}, &images, &error));
  qxpe::ReplaceIcons(tree, images);
  const auto& groups = tree.at(ResourceKey::Id(qxpe::kTypeGroupIcon));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups.begin()->first, ResourceKey::Name("MAINICON"));
  const auto& icons = tree.at(ResourceKey::Id(qxpe::kTypeIcon));
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons.begin()->first, ResourceKey::Id(1));
  // The group names icon 1 and 2 in its 14-byte entries.
  const std::vector<uint8_t>& group = groups.begin()->second.at(ResourceKey::Id(1033)).bytes;
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  EXPECT_EQ(group[4], 2);
  EXPECT_EQ(group[6 + 12], 1);
  EXPECT_EQ(group[6 + 14 + 12], 2);
}

TEST(Embed, VersionAndIconOptionsReplaceTheStubs) {
  qxpe::EmbedOptions options;
  options.version = qxpe::VersionInfo{"Product", "1.0", "Co", "(c)", "setup.exe"};
  std::vector<qxpe::IconImage> images;
  std::string error;
  ASSERT_TRUE(qxpe::IconFromPngs({FakePng(32, 32)}, &images, &error));
  options.icon = images;
  std::vector<uint8_t> out;
  ASSERT_TRUE(qxpe::EmbedPackage(pefixture::Make(), {1, 2, 3}, options, &out, &error)) << error;
  options.version->productName = "Renamed";
  ASSERT_TRUE(qxpe::EmbedPackage(out, {1, 2, 3}, options, &out, &error)) << error;
  qxpe::PeImage image;
  ASSERT_TRUE(image.Load(out, &error)) << error;
  const auto& versions = image.Resources().at(ResourceKey::Id(qxpe::kTypeVersion));
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(qxpe::FindVersionString(versions.begin()->second.begin()->second.bytes, "ProductName"), "Renamed");
  EXPECT_EQ(image.Resources().at(ResourceKey::Id(qxpe::kTypeIcon)).size(), 1u);
}

}  // namespace
