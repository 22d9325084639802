// gallery: draws every control of a skin in every look into one PNG, so that
// a designer sees them all at once, as the installer's own controls draw
// them over the skin's window.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "graphics/font.h"
#include "platform/platform.h"
#include "platform/sim/sim_gui.h"
#include "tools/gallery/gallery.h"
#include "tools/qxpack/lib/host_file.h"
#include "platform/sim/sim_system.h"
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/package_file.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"

namespace {

// The skin as qxpack packs it: written to a scratch file beside the sheet
// and read back, as the installer would find it in its resource.
bool BuildPackage(const qxpack::Skin& skin, const std::filesystem::path& beside,
                  std::vector<uint8_t>& package, std::string& error) {
  qxpack::Manifest none;
  qxpack::PackageContent content;
  qxpack::Problem problem;
  if (!qxpack::BuildPackageContent(none, skin, content, problem)) {
    error = problem.Format();
    return false;
  }
  const std::filesystem::path scratch = qxpack::TemporaryNameFor(beside);
  const bool read = qxpack::WritePackageFile(content, scratch, error) &&
                    qxpack::ReadWholeFile(scratch, package, error);
  std::error_code ignored;
  std::filesystem::remove(scratch, ignored);
  return read;
}

}  // namespace

// The simulated Windows the controls are drawn on, reading the package from
// the host's own files.
class GallerySystem : public qxsim::SimSystem {
public:
  std::FILE* OpenFile(const char* path, const char* mode) override { return std::fopen(path, mode); }
};

int main(int argc, char** argv) {
  CLI::App app{"gallery - every control of a skin in every look, on one PNG."};
  std::string folder, output;
  app.add_option("SKIN_DIR", folder, "a folder with skin.toml")->required();
  app.add_option("-o,--output", output, "the PNG to write")->required();
  CLI11_PARSE(app, argc, argv);

  GallerySystem system;
  qxsim::SimGui gui(system.Clock());
  qxp::SetSystem(&system);
  qxp::SetGui(&gui);

  qxpack::Skin skin;
  qxpack::Problem problem;
  if (!skin.Load(folder, problem)) {
    std::cerr << problem.Format() << "\n";
    return 1;
  }
  std::vector<uint8_t> package;
  std::string error;
  if (!BuildPackage(skin, output, package, error)) {
    std::cerr << "gallery: " << error << "\n";
    return 1;
  }
  std::vector<qxgallery::Row> rows;
  if (!qxgallery::RenderLooks(skin, package, rows, error)) {
    std::cerr << "gallery: " << error << "\n";
    return 1;
  }
  if (!qxpack::WritePng(output, qxgallery::LayOut(rows, qxgallery::LabelFont(skin).get()), error)) {
    std::cerr << "gallery: " << output << ": " << error << "\n";
    return 1;
  }
  for (const qxgallery::Row& row : rows) {
    std::cout << row.name << " (" << row.kind << "):";
    for (const qxgallery::Cell& cell : row.cells) std::cout << " " << cell.look;
    std::cout << "\n";
  }
  return 0;
}
