#include "tests/qxpack/test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"

namespace qxpack::test {

std::filesystem::path DataDir() { return QXPACK_TEST_DATA; }

std::filesystem::path FontFile(const std::string& name) {
  return std::filesystem::path(QXPACK_FONT_DIR) / name;
}

bool FixtureContent(PackageContent& content, std::string& error) {
  Manifest manifest;
  Skin skin;
  Problem problem;
  const bool built = manifest.Load(DataDir() / "manifest.toml", problem) && skin.Load(manifest.SkinFolder(), problem) &&
                     BuildPackageContent(manifest, skin, content, problem);
  if (!built) error = problem.Format();
  return built;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qxpack-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

FixtureCopy::FixtureCopy() {
  std::error_code ec;
  std::filesystem::copy(DataDir(), Path(), std::filesystem::copy_options::recursive, ec);
  EXPECT_FALSE(ec) << ec.message();
}

void WriteDoubled(const std::filesystem::path& png, DoubleForm form, uint32_t extraColumns) {
  PngPicture picture;
  std::string error;
  ASSERT_TRUE(ReadPng(png, picture, error)) << png << ": " << error;
  const RgbaImage& single = picture.image;
  RgbaImage doubled;
  doubled.Resize(2 * single.width + extraColumns, 2 * single.height);
  for (uint32_t y = 0; y < doubled.height; ++y) {
    for (uint32_t x = 0; x < doubled.width; ++x) {
      const uint8_t* from = single.At(std::min(x / 2, single.width - 1), y / 2);
      std::copy(from, from + 4, doubled.At(x, y));
    }
  }
  const std::filesystem::path to =
      png.parent_path() / (png.stem().string() + "@2x" + png.extension().string());
  if (form == DoubleForm::kRgba) {
    ASSERT_TRUE(WritePng(to, doubled, error)) << error;
    return;
  }
  std::vector<uint8_t> plane(size_t{doubled.width} * doubled.height);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = doubled.pixels[i * 4];
  ASSERT_TRUE(WriteGreyPng(to, doubled.width, doubled.height, plane.data(), error)) << error;
}

}  // namespace qxpack::test
