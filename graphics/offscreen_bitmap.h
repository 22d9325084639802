#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "graphics/rect.h"
#include "platform/gui.h"

class CQXF_Image;

// The bridge from the composed planar frame to the screen: one DIB section of
// the window's size in the screen's packed 24-bit format (blue, green, red;
// rows bottom-up, each padded to 4 bytes). Only dirty rectangles are
// converted and blitted; the section is made once and reused for every paint.
class CQXF_OffscreenBitmap : public CQXF_FrameWork {
public:
  ~CQXF_OffscreenBitmap() override;

  bool Create(uint16_t width, uint16_t height);
  void Release();
  // Converts the image's colour planes over (x0, y0, x1, y1) of the bitmap;
  // (sx, sy) is the image pixel that belongs at (x0, y0). Both rectangles are
  // clamped; the alpha plane is ignored.
  bool CopyFrom(const CQXF_Image& image, int32_t sx, int32_t sy, int32_t x0, int32_t y0,
                int32_t x1, int32_t y1);
  // Copies (x0, y0, x1, y1) of the bitmap, clamped, to (dx, dy) of the device
  // context, shifted by what the clamping cut off.
  bool Blit(qxp::DcHandle dc, int32_t dx, int32_t dy, int32_t x0, int32_t y0, int32_t x1,
            int32_t y1);

  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  uint32_t GetStride() const { return m_stride; }
  uint32_t GetRowPadding() const { return m_rowPadding; }
  const uint8_t* GetBits() const { return m_bits; }
  qxp::BitmapHandle GetHandle() const { return m_bitmap; }

  // Bytes per row of a 24-bit DIB of that width.
  static uint32_t StrideFor(uint16_t width) { return ((uint32_t{width} * 24 + 31) / 32) * 4; }

private:
  QXRect Clamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

  uint16_t m_width = 0;
  uint16_t m_height = 0;
  uint8_t* m_bits = nullptr;
  uint32_t m_rowPadding = 0;
  uint32_t m_stride = 0;
  qxp::BitmapHandle m_bitmap = nullptr;
};
