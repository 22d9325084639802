#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pe/pe_image.h"

namespace qxpe {

// The images of one icon, as an .ico file holds them. Each image is either a
// classic DIB or a PNG stream; Windows Vista and later draw both.
struct IconImage {
  uint8_t width = 0;   // 0 means 256
  uint8_t height = 0;  // 0 means 256
  uint8_t colorCount = 0;
  uint16_t planes = 1;
  uint16_t bitCount = 32;
  std::vector<uint8_t> data;
};

// Reads an .ico file; false with a message for anything that is not one or
// whose entries run past the file.
bool ReadIco(const std::vector<uint8_t>& file, std::vector<IconImage>* images, std::string* error);

// Makes icon images of PNG files (each kept as a PNG stream; the size comes
// from its IHDR chunk and must be at most 256 x 256).
bool IconFromPngs(const std::vector<std::vector<uint8_t>>& pngs, std::vector<IconImage>* images,
                  std::string* error);

// Writes the images as an .ico file.
std::vector<uint8_t> WriteIco(const std::vector<IconImage>& images);

// Replaces every icon of the tree with the given images under one group. The
// group keeps the name of the stub's first icon group, so that the shell,
// which shows the first group, shows the new icon.
void ReplaceIcons(ResourceTree& tree, const std::vector<IconImage>& images);

}  // namespace qxpe
