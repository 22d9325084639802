#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/qxpack/lib/rgba_image.h"

class CQXF_Font;

namespace qxpack {
class Skin;
}

// A designer's sheet of every control of a skin in every look it has, each
// drawn by the installer's own controls on the simulated Windows, over the
// skin's window as the installer shows it.
namespace qxgallery {

// One look of one control: the screen around the control.
struct Cell {
  std::string look;
  qxpack::RgbaImage image;
};

// One control and its looks.
struct Row {
  std::string name;
  std::string kind;
  std::vector<Cell> cells;
};

// The skin's first font, for the sheet's names; null when it has none.
std::unique_ptr<CQXF_Font> LabelFont(const qxpack::Skin& skin);

// Renders every control of the skin whose kind the installer builds, in
// skin.toml's order, from the package qxpack built of the skin. The platform
// services must be installed, the simulated Windows' window services among
// them. False with a reason when the package does not open or its window
// "Main" cannot be shown.
bool RenderLooks(const qxpack::Skin& skin, const std::vector<uint8_t>& package,
                 std::vector<Row>& rows, std::string& error);

// Lays the rows out on one sheet, a row per control with its name and a
// cell per look under the look's name. Without a font the sheet has no names.
qxpack::RgbaImage LayOut(const std::vector<Row>& rows, CQXF_Font* font);

}  // namespace qxgallery
