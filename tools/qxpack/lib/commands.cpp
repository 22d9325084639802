#include "tools/qxpack/lib/commands.h"

#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/package_file.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"
#include "tools/qxpack/lib/skin_sheet.h"

namespace qxpack {

int RunBuild(const std::filesystem::path& manifestFile, const std::filesystem::path& output,
             std::ostream& out, std::ostream& err) {
  Manifest manifest;
  Skin skin;
  PackageContent content;
  Problem problem;
  std::error_code ec;
  const bool loaded =
      manifest.Load(manifestFile, problem) &&
      (std::filesystem::is_regular_file(manifest.SkinFolder() / Skin::kSkinFile, ec) ||
       manifest.FailSkin(manifest.SkinFolder().string() + ": no skin.toml in this folder", problem)) &&
      skin.Load(manifest.SkinFolder(), problem) && BuildPackageContent(manifest, skin, content, problem);
  if (!loaded) {
    err << "qxpack: " << problem.Format() << "\n";
    return 1;
  }
  std::string error;
  if (!WritePackageFile(content, output, error)) {
    err << "qxpack: " << output.string() << ": " << error << "\n";
    return 1;
  }
  out << output.string() << ": " << content.Values().size() << " values, "
      << manifest.Files().size() << " files\n";
  return 0;
}

int RunSkinSheet(const std::filesystem::path& skinFolder, const std::filesystem::path& output,
                 std::ostream& out, std::ostream& err) {
  Skin skin;
  Problem problem;
  if (!skin.Load(skinFolder, problem)) {
    err << "qxpack: " << problem.Format() << "\n";
    return 1;
  }
  const RgbaImage sheet = ComposeSkinSheet(skin);
  const std::filesystem::path temporary = TemporaryNameFor(output);
  std::string error;
  std::error_code ec;
  if (!WritePng(temporary, sheet, error)) {
    std::filesystem::remove(temporary, ec);
    err << "qxpack: " << output.string() << ": " << error << "\n";
    return 1;
  }
  std::filesystem::rename(temporary, output, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    err << "qxpack: " << output.string() << ": cannot be written\n";
    return 1;
  }
  out << output.string() << ": " << sheet.width << "x" << sheet.height << "\n";
  return 0;
}

}  // namespace qxpack
