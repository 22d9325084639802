#include "graphics/image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/mem.h"

CQXF_Image::~CQXF_Image() { Release(); }

bool CQXF_Image::Create(uint16_t width, uint16_t height, uint8_t format) {
  Release();
  const uint64_t n = uint64_t{width} * height;
  if (n == 0) return false;
  uint64_t size;
  if (format == kRGB) {
    size = 3 * n;
  } else if (format == kRGBA) {
    size = 4 * n;
  } else {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  // Buffer sizes are 32-bit; a larger image would wrap to a short buffer.
  if (size > UINT32_MAX) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  auto* mem = new CQXF_Mem();
  if (!mem) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  if (!mem->Alloc(static_cast<uint32_t>(size))) {
    CopyError(*mem);
    delete mem;
    return false;
  }
  m_pixels = mem;
  m_height = height;
  m_format = format;
  m_width = width;
  return true;
}

void CQXF_Image::Release() {
  delete m_pixels;
  m_pixels = nullptr;
  m_format = kEmpty;
  m_width = 0;
  m_height = 0;
  ClearError();
}

void CQXF_Image::Swap(CQXF_Image& other) {
  std::swap(m_pixels, other.m_pixels);
  std::swap(m_format, other.m_format);
  std::swap(m_width, other.m_width);
  std::swap(m_height, other.m_height);
}

uint32_t CQXF_Image::GetPlaneCount() const {
  switch (m_format) {
    case kRGB: return 3;
    case kRGBA: return 4;
    default: return 0;
  }
}

uint8_t* CQXF_Image::GetPlane(uint32_t k) const {
  if (!m_pixels || k >= GetPlaneCount()) return nullptr;
  return static_cast<uint8_t*>(m_pixels->GetData()) + k * GetPlaneSize();
}

bool CQXF_Image::Fill(uint32_t colour, uint8_t planeMask, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1) {
  if (!m_pixels) {
    SetError(qxerr::kEmptyBuffer);
    return false;
  }
  const uint32_t planes = m_format == kRGBA ? 4 : 3;
  const uint32_t planeSize = GetPlaneSize();
  auto* base = static_cast<uint8_t*>(m_pixels->GetData());
  const bool whole = x0 == kNoCoord && y0 == kNoCoord && x1 == kNoCoord && y1 == kNoCoord;
  if (!whole) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min<int32_t>(x1, m_width);
    y1 = std::min<int32_t>(y1, m_height);
    if (x0 >= x1 || y0 >= y1) return true;
  }
  for (uint32_t k = 0; k < planes; ++k) {
    if (!(planeMask & (1u << k))) continue;
    const auto value = static_cast<uint8_t>(colour >> (8 * k));
    uint8_t* plane = base + k * planeSize;
    if (whole) {
      std::memset(plane, value, planeSize);
      continue;
    }
    const auto count = static_cast<size_t>(x1 - x0);
    for (int32_t y = y0; y < y1; ++y) {
      std::memset(plane + static_cast<uint32_t>(y) * m_width + x0, value, count);
    }
  }
  return true;
}

bool CQXF_Image::DropAlpha() {
  ClearError();
  if (!m_pixels) {
    SetError(qxerr::kEmptyBuffer);
    return false;
  }
  if (m_format == kRGB) return true;
  if (m_format != kRGBA) return false;
  if (!m_pixels->Resize(3 * GetPlaneSize())) {
    CopyError(*m_pixels);
    return false;
  }
  m_format = kRGB;
  return true;
}

bool CQXF_Image::GetSize(uint16_t& width, uint16_t& height) const {
  width = m_width;
  height = m_height;
  return true;
}

uint8_t* CQXF_Image::GetPixelPtr(uint16_t x, uint16_t y) {
  ClearError();
  if (!m_pixels) {
    SetError(qxerr::kEmptyBuffer);
    return nullptr;
  }
  if (x >= m_width || y >= m_height) {
    SetError(qxerr::kInvalidArgument);
    return nullptr;
  }
  return static_cast<uint8_t*>(m_pixels->GetData()) + uint32_t{y} * m_width + x;
}
