#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxpack {

// An 8-bit RGBA picture with interleaved pixels, rows top-down: the form in
// which PNG files are read and written. The package's own planar layout is
// made from it only when a block is encoded.
struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes: R, G, B, A per pixel

  void Resize(uint32_t w, uint32_t h) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  }
  uint8_t* At(uint32_t x, uint32_t y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* At(uint32_t x, uint32_t y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }
};

}  // namespace qxpack
