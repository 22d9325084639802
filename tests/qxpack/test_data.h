#pragma once
#include <filesystem>
#include <string>

#include "tools/qxpack/lib/package_content.h"

namespace qxpack::test {

// The committed fixtures: a small skin, a manifest and its files.
std::filesystem::path DataDir();
std::filesystem::path FontFile(const std::string& name);
// The package content of the committed manifest, its skin read without a
// cache; false with the problem in `error`.
bool FixtureContent(PackageContent& content, std::string& error);

// A fresh empty folder below the system's temporary folder, removed when the
// object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

// A copy of the committed fixtures below a fresh temporary folder, for a
// test that adds to the skin.
class FixtureCopy : public TempDir {
public:
  FixtureCopy();
  std::filesystem::path Manifest() const { return Path() / "manifest.toml"; }
  std::filesystem::path Skin() const { return Path() / "skin"; }
};

enum class DoubleForm { kRgba, kGrey };

// Writes the double-resolution file beside a skin PNG ("a.png" gets
// "a@2x.png"): each pixel a 2 × 2 block, as RGBA or as one grey plane (the
// red channel) without alpha; extraColumns widens it by that many columns.
void WriteDoubled(const std::filesystem::path& png, DoubleForm form = DoubleForm::kRgba,
                  uint32_t extraColumns = 0);

}  // namespace qxpack::test
