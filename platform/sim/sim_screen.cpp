/*
 * Holds a picture as rows of three bytes per pixel, red first, and can write all or part of it as
 * a PNG. Colours pass in and out as 0xRRGGBB numbers, and the pixel methods ignore positions
 * outside the picture.
 */
#include "platform/sim/sim_screen.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace qxsim {

// Sizes below 1 are raised to 1, so there is always a pixel. The buffer size uses the members,
// which must therefore be declared before m_pixels.
SimScreen::SimScreen(int32_t width, int32_t height)
    : m_width(std::max(width, 1)),
      m_height(std::max(height, 1)),
      m_pixels(static_cast<size_t>(m_width) * m_height * 3, 0) {}

uint32_t SimScreen::Pixel(int32_t x, int32_t y) const {
  // Outside the picture the result is 0, the same as black.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  const uint8_t* p = Row(y) + x * 3;
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// The top byte of the colour is ignored.
void SimScreen::SetPixel(int32_t x, int32_t y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  uint8_t* p = Row(y) + x * 3;
  p[0] = static_cast<uint8_t>(rgb >> 16);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb);
}

void SimScreen::Fill(uint32_t rgb) {
  for (size_t i = 0; i < m_pixels.size(); i += 3) {
    m_pixels[i] = static_cast<uint8_t>(rgb >> 16);
    m_pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
    m_pixels[i + 2] = static_cast<uint8_t>(rgb);
  }
}

// Clips the area to the picture; a null area means all of it. Returns false, without creating a
// file, when nothing remains.
bool SimScreen::SavePng(const char* path, const qxp::Rect* area) const {
  qxp::Rect r{0, 0, m_width, m_height};
  if (area) {
    r.left = std::max(area->left, 0);
    r.top = std::max(area->top, 0);
    r.right = std::min(area->right, m_width);
    r.bottom = std::min(area->bottom, m_height);
  }
  if (r.right <= r.left || r.bottom <= r.top) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value, which skips the writing and
  // leaves ok false.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(r.right - r.left),
                 static_cast<png_uint_32>(r.bottom - r.top), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = r.top; y < r.bottom; ++y) {
      png_write_row(png, const_cast<png_bytep>(Row(y) + r.left * 3));
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // The file is closed first whatever ok says, and a failed close counts as failure because
  // buffered data may be written only then.
  return std::fclose(file) == 0 && ok;
}

}  // namespace qxsim
