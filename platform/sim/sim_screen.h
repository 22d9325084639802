#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gui.h"

namespace qxsim {

// The simulated Windows' framebuffer: packed 8-bit RGB, rows top-down. The
// desktop is one; the picture of the whole screen that a test reads is
// another, composed from the desktop and the visible windows.
class SimScreen {
public:
  SimScreen(int32_t width, int32_t height);

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  // 0xRRGGBB; 0 outside the screen.
  uint32_t Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t rgb);
  void Fill(uint32_t rgb);
  uint8_t* Row(int32_t y) { return m_pixels.data() + static_cast<size_t>(y) * m_width * 3; }
  const uint8_t* Row(int32_t y) const {
    return m_pixels.data() + static_cast<size_t>(y) * m_width * 3;
  }

  // Writes the screen, or the part of it inside area (clamped to the screen),
  // as an 8-bit RGB PNG. False when the file cannot be written or the area
  // is empty.
  bool SavePng(const char* path, const qxp::Rect* area = nullptr) const;

private:
  int32_t m_width;
  int32_t m_height;
  std::vector<uint8_t> m_pixels;
};

}  // namespace qxsim
