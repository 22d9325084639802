#include "graphics/layer.h"

#include <cstring>
#include <utility>

#include "foundation/mem.h"
#include "graphics/display_scale.h"
#include "graphics/image_resample.h"
#include "graphics/scaled_look.h"
#include "foundation/string.h"
#include "storage/skin_format.h"
#include "storage/storage.h"

bool CQXF_Layer::Create(int16_t x, int16_t y, uint16_t width, uint16_t height) {
  m_x = x;
  m_y = y;
  return CQXF_Image::Create(width, height, kRGBA);
}

bool CQXF_Layer::SetPosition(int16_t x, int16_t y) {
  m_x = x;
  m_y = y;
  return true;
}

bool CQXF_Layer::GetPosition(int16_t& x, int16_t& y) const {
  x = m_x;
  y = m_y;
  return true;
}

bool CQXF_Layer::LoadImageBlock(const uint8_t* payload, uint32_t size) {
  using namespace qxskin;
  ClearError();
  // The body is checked against the rectangle before anything is allocated,
  // so a damaged header can neither leave a half-filled layer nor ask for a
  // huge buffer.
  ImageRect rect;
  if (!ReadImageRect(payload, size, kImagePlanes, rect) || rect.right <= rect.left ||
      rect.bottom <= rect.top ||
      uint64_t{size} - kImageHeaderSize !=
          uint64_t{kImagePlanes} * (rect.right - rect.left) * (rect.bottom - rect.top)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  const uint16_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  if (!Create(static_cast<int16_t>(left), static_cast<int16_t>(top),
              static_cast<uint16_t>(right - left), static_cast<uint16_t>(bottom - top))) {
    return false;
  }
  std::memcpy(GetPlane(0), payload + kImageHeaderSize, size - kImageHeaderSize);
  return true;
}

bool CQXF_Layer::LoadImageBlock(CQXF_Storage& storage, const CQXF_String& path, uint32_t dpi) {
  ClearError();
  CQXF_Mem payload;
  CQXF_ErrorManager failure;
  if (!qxgfx::UnpackLookAt(storage, path, qxschema::LookForm::kImage, dpi, payload, failure)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  return LoadImageBlock(payload.GetData(), payload.GetSize());
}

bool CQXF_Layer::ScaleTo(uint32_t dpi) {
  if (dpi == qxgfx::kBaseDpi || GetFormat() == kEmpty) return true;
  const int32_t x0 = qxgfx::ScaleCoord(m_x, dpi), y0 = qxgfx::ScaleCoord(m_y, dpi);
  const int32_t x1 = qxgfx::ScaleCoord(int32_t{m_x} + GetWidth(), dpi);
  const int32_t y1 = qxgfx::ScaleCoord(int32_t{m_y} + GetHeight(), dpi);
  if (dpi == 0 || x0 < INT16_MIN || y0 < INT16_MIN || x0 > INT16_MAX || y0 > INT16_MAX ||
      x1 - x0 > UINT16_MAX || y1 - y0 > UINT16_MAX || x1 <= x0 || y1 <= y0) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  CQXF_Image scaled;
  if (!ResampleImage(*this, scaled, static_cast<uint16_t>(x1 - x0),
                     static_cast<uint16_t>(y1 - y0))) {
    CopyError(scaled);
    return false;
  }
  if (!CQXF_Image::Create(scaled.GetWidth(), scaled.GetHeight(), scaled.GetFormat())) return false;
  std::memcpy(GetPlane(0), scaled.GetPlane(0), size_t{GetPlaneCount()} * GetPlaneSize());
  m_x = static_cast<int16_t>(x0);
  m_y = static_cast<int16_t>(y0);
  return true;
}

void CQXF_Layer::SwapPicture(CQXF_Layer& other) {
  Swap(other);
  std::swap(m_x, other.m_x);
  std::swap(m_y, other.m_y);
}
