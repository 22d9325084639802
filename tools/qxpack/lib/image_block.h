#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qxpack/lib/rgba_image.h"

namespace qxpack {

// The window rectangle an image or mask block states in its header.
struct BlockRect {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t right = 0;
  uint16_t bottom = 0;

  uint32_t Width() const { return right > left ? right - left : 0; }
  uint32_t Height() const { return bottom > top ? bottom - top : 0; }
};

// Payloads of image and mask blocks, before packing: the header rectangle and
// the planes. Callers have checked that left + width and top + height fit the
// header's 16-bit fields.
std::vector<uint8_t> EncodeImageBlock(uint16_t left, uint16_t top, const RgbaImage& image);
std::vector<uint8_t> EncodeMaskBlock(uint16_t left, uint16_t top, uint32_t width,
                                     uint32_t height, const std::vector<uint8_t>& plane);

// Reads the rectangle of an unpacked block; false when it is shorter than the
// header or its right or bottom lies before its left or top.
bool ReadBlockRect(const std::vector<uint8_t>& payload, BlockRect& rect);

// True when the body after the header holds exactly `planes` planes of the
// rectangle's size; otherwise `error` says what it holds instead.
bool CheckBlockBody(const std::vector<uint8_t>& payload, unsigned planes, std::string& error);

// Interleaves a four-plane body into RGBA; false (with `error`) when the body
// does not match its rectangle.
bool ImageFromBlock(const std::vector<uint8_t>& payload, RgbaImage& image, std::string& error);

}  // namespace qxpack
