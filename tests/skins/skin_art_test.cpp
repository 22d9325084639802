// The committed pictures of the default skin are what its sources draw: the
// build draws them again (skins/CMakeLists.txt) and each one is compared with
// the committed file. Another version of the renderer may shade an edge
// differently, so a few slightly different pixels are allowed; a changed
// drawing or a picture that was not drawn again is not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/skins/skin_layout.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"

namespace {

// A channel may differ this much anywhere...
constexpr int kSmallDifference = 16;
// ...and by more on this share of the pixels.
constexpr double kMaxDifferingShare = 0.005;

TEST(DefaultSkinArt, CommittedPicturesAreWhatTheSourcesDraw) {
  std::vector<SkinLayoutRow> rows;
  std::string error;
  ASSERT_TRUE(ReadSkinLayout(SourcePath("skins/default/layout"), rows, error)) << error;
  ASSERT_FALSE(rows.empty());
  for (const SkinLayoutRow& row : rows) {
    // Each picture and its double for 200 %, "Normal@2x.png" beside "Normal.png".
    const std::string stem = row.picture.substr(0, row.picture.size() - 4);
    for (const int scale : {1, 2}) {
      const std::string picture = scale == 1 ? row.picture : stem + "@2x.png";
      qxpack::PngPicture committed, drawn;
      ASSERT_TRUE(qxpack::ReadPng(SourcePath("skins/default/" + picture), committed, error))
          << picture << ": " << error;
      ASSERT_TRUE(qxpack::ReadPng(std::string(QX_SKIN_DRAWN) + "/" + picture, drawn, error))
          << picture << ": " << error;
      ASSERT_EQ(committed.image.width, static_cast<uint32_t>(scale * (row.right - row.left))) << picture;
      ASSERT_EQ(committed.image.height, static_cast<uint32_t>(scale * (row.bottom - row.top))) << picture;
      ASSERT_EQ(drawn.image.width, committed.image.width) << picture;
      ASSERT_EQ(drawn.image.height, committed.image.height) << picture;
      size_t differing = 0;
      const std::vector<uint8_t>& a = committed.image.pixels;
      const std::vector<uint8_t>& b = drawn.image.pixels;
      for (size_t i = 0; i < a.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 4; ++c) differs = differs || std::abs(a[i + c] - b[i + c]) > kSmallDifference;
        differing += differs;
      }
      const size_t pixels = a.size() / 4;
      EXPECT_LE(static_cast<double>(differing), kMaxDifferingShare * static_cast<double>(pixels))
          << picture << ": " << differing << " of " << pixels
          << " pixels differ from the drawing; run skins/default/render.sh and commit the result";
    }
  }
}

// A vendor copies the skin beside a manifest: it must build from there with
// the fonts it carries, whatever the machine has installed.
TEST(DefaultSkin, CarriesItsFontsAndBuildsFromACopyAnywhere) {
  const std::filesystem::path copy =
      std::filesystem::temp_directory_path() / ("qx-skin-copy-" + std::to_string(::getpid()));
  std::filesystem::remove_all(copy);
  std::filesystem::copy(SourcePath("skins/default"), copy, std::filesystem::copy_options::recursive);
  qxpack::Skin skin;
  qxpack::Problem problem;
  const bool loaded = skin.Load(copy, problem);
  EXPECT_TRUE(loaded) << problem.Format();
  EXPECT_EQ(skin.Fonts().size(), 3u);
  for (const qxpack::SkinFont& font : skin.Fonts()) {
    const std::string file = font.desc.file.lexically_normal().string();
    EXPECT_EQ(file.rfind(copy.string() + "/fonts/", 0), 0u) << font.name << ": " << file;
    EXPECT_EQ(font.desc.first, 32);
    EXPECT_EQ(font.desc.last, 255) << font.name << " leaves out part of Windows-1252";
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(copy / "fonts" / "LICENSE"));
  std::filesystem::remove_all(copy);
}

}  // namespace
