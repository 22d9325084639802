#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/qxpack/lib/rgba_image.h"

namespace qxpack {

// A PNG as the skin reader needs it: the pixels as RGBA whatever the file's
// colour type, and what the file itself held, because masks and maps take
// their values from the alpha channel or the grey level.
struct PngPicture {
  RgbaImage image;
  bool hasAlpha = false;  // an alpha channel or a tRNS chunk
  bool isGrey = false;    // a grey colour type
};

// Largest picture accepted; image blocks cannot place anything beyond 65535.
inline constexpr uint32_t kMaxPngSide = 65535;
inline constexpr uint64_t kMaxPngPixels = 64ull << 20;

// Decodes a PNG held in memory; on failure `error` says why.
bool DecodePng(const uint8_t* data, size_t size, PngPicture& picture, std::string& error);
bool ReadPng(const std::filesystem::path& file, PngPicture& picture, std::string& error);

// Writes 8-bit RGBA, or one grey plane of width * height bytes.
bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string& error);
bool WriteGreyPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                  const uint8_t* plane, std::string& error);

}  // namespace qxpack
