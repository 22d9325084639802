#pragma once
#include <cstdint>

#include "foundation/framework.h"

class CQXF_Mem;

// All four coordinates of a rectangle set to this value mean the whole image
// (or window); in only some of them it is an ordinary coordinate.
inline constexpr int32_t kNoCoord = -32000;

// The framework's pixel container: 8 bits per channel, held as separate
// planes (red, green, blue and, for RGBA, alpha) one after the other in one
// buffer, each plane's rows top to bottom without padding. Planes are kept
// apart so that one row of one channel is a single memset or memcpy.
class CQXF_Image : public CQXF_FrameWork {
public:
  enum Format : uint8_t { kEmpty = 0, kRGB = 1, kRGBA = 2 };

  CQXF_Image() = default;
  ~CQXF_Image() override;
  CQXF_Image(const CQXF_Image&) = delete;
  CQXF_Image& operator=(const CQXF_Image&) = delete;

  // Replaces any previous pixels; the new pixels are not cleared.
  bool Create(uint16_t width, uint16_t height, uint8_t format);
  void Release();
  // Exchanges the pixels, format and size with other's.
  void Swap(CQXF_Image& other);
  // Writes byte k of colour into plane k for every plane whose bit k is set in
  // planeMask, over the rectangle clamped to the image.
  bool Fill(uint32_t colour, uint8_t planeMask, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool DropAlpha();

  uint8_t GetFormat() const { return m_format; }
  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  bool GetSize(uint16_t& width, uint16_t& height) const;
  CQXF_Mem* GetPixels() const { return m_pixels; }
  // Address of (x, y) in plane 0; plane k lies k * width * height further.
  uint8_t* GetPixelPtr(uint16_t x, uint16_t y);

  uint32_t GetPlaneCount() const;
  // Bytes of one plane (width * height).
  uint32_t GetPlaneSize() const { return uint32_t{m_width} * m_height; }
  // Start of plane k, or null when the image is empty or has no such plane.
  uint8_t* GetPlane(uint32_t k) const;

private:
  CQXF_Mem* m_pixels = nullptr;
  uint8_t m_format = kEmpty;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
};
