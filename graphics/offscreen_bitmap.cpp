#include "graphics/offscreen_bitmap.h"

#include <algorithm>
#include <cstddef>

#include "graphics/image.h"
#include "platform/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One row of planar colour into packed blue, green, red.
void PackRow(uint8_t* __restrict dst, const uint8_t* __restrict r, const uint8_t* __restrict g,
             const uint8_t* __restrict b, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time: interleave to blue-green-red-zero words, then
  // squeeze each pair of words into six bytes. Each 8-byte store writes two
  // bytes beyond its six, which the next store (or the scalar tail, for
  // which at least one pixel is always left) overwrites, so nothing outside
  // the row's pixels is ever touched.
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowPixel = _mm_set1_epi64x(0x0000000000FFFFFFll);
  const __m128i highPixel = _mm_set1_epi64x(0x0000FFFFFF000000ll);
  for (; i + 16 < n; i += 16, dst += 48) {
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
    const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
    const __m128i bgLow = _mm_unpacklo_epi8(vb, vg);
    const __m128i bgHigh = _mm_unpackhi_epi8(vb, vg);
    const __m128i r0Low = _mm_unpacklo_epi8(vr, zero);
    const __m128i r0High = _mm_unpackhi_epi8(vr, zero);
    const __m128i words[4] = {
        _mm_unpacklo_epi16(bgLow, r0Low), _mm_unpackhi_epi16(bgLow, r0Low),
        _mm_unpacklo_epi16(bgHigh, r0High), _mm_unpackhi_epi16(bgHigh, r0High)};
    for (int k = 0; k < 4; ++k) {
      const __m128i packed = _mm_or_si128(_mm_and_si128(words[k], lowPixel),
                                          _mm_and_si128(_mm_srli_epi64(words[k], 8), highPixel));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 12 * k), packed);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 12 * k + 6), _mm_srli_si128(packed, 8));
    }
  }
#endif
  for (; i < n; ++i, dst += 3) {
    dst[0] = b[i];
    dst[1] = g[i];
    dst[2] = r[i];
  }
}

}  // namespace

CQXF_OffscreenBitmap::~CQXF_OffscreenBitmap() { Release(); }

bool CQXF_OffscreenBitmap::Create(uint16_t width, uint16_t height) {
  ClearError();
  if (width == 0 || height == 0) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  Release();
  qxp::Dib dib;
  switch (qxp::Gui().CreateDib(width, height, 24, dib)) {
    case qxp::GdiResult::kOk: break;
    case qxp::GdiResult::kNoDeviceContext: SetError(qxerr::kNoDeviceContext); return false;
    case qxp::GdiResult::kFailed: SetError(qxerr::kOutOfMemory); return false;
  }
  const uint32_t stride = StrideFor(width);
  // Every write is bounded by the stride and height worked out here, so a
  // section that is not the one asked for is not used at all.
  if (!dib.bits || !dib.handle || dib.width != width || dib.height != height ||
      dib.stride != stride) {
    if (dib.handle) qxp::Gui().FreeDib(dib.handle);
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  m_bitmap = dib.handle;
  m_bits = dib.bits;
  m_width = width;
  m_height = height;
  m_stride = stride;
  m_rowPadding = stride - 3u * width;
  return true;
}

void CQXF_OffscreenBitmap::Release() {
  if (m_bits && m_bitmap) qxp::Gui().FreeDib(m_bitmap);
  m_bits = nullptr;
  m_bitmap = nullptr;
  m_rowPadding = 0;
  m_stride = 0;
  m_width = 0;
  m_height = 0;
}

QXRect CQXF_OffscreenBitmap::Clamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  return QXRect{std::max(x0, 0), std::max(y0, 0), std::min<int32_t>(x1, m_width),
                std::min<int32_t>(y1, m_height)};
}

bool CQXF_OffscreenBitmap::CopyFrom(const CQXF_Image& image, int32_t sx, int32_t sy, int32_t x0,
                                    int32_t y0, int32_t x1, int32_t y1) {
  if (x0 == kNoCoord && y0 == kNoCoord && x1 == kNoCoord && y1 == kNoCoord) {
    // A caller that passes its rectangle's corner as the source, as the
    // window does, passes the marker there too: that is the image's origin,
    // not a point 32000 pixels outside it.
    if (sx == kNoCoord && sy == kNoCoord) {
      sx = 0;
      sy = 0;
    }
    x0 = 0;
    y0 = 0;
    x1 = m_width;
    y1 = m_height;
  }
  const QXRect dst = Clamp(x0, y0, x1, y1);
  if (!m_bits || dst.IsEmpty() || image.GetPlaneCount() < 3) return true;
  // The source moves by what the clamping cut off the destination.
  const int64_t sx0 = int64_t{sx} + (dst.x0 - x0);
  const int64_t sy0 = int64_t{sy} + (dst.y0 - y0);
  const int64_t csx0 = std::max<int64_t>(sx0, 0);
  const int64_t csy0 = std::max<int64_t>(sy0, 0);
  const int64_t csx1 = std::min<int64_t>(sx0 + (dst.x1 - dst.x0), image.GetWidth());
  const int64_t csy1 = std::min<int64_t>(sy0 + (dst.y1 - dst.y0), image.GetHeight());
  if (csx0 >= csx1 || csy0 >= csy1) return true;
  const auto columns = static_cast<size_t>(std::min<int64_t>(dst.x1 - dst.x0, csx1 - csx0));
  const auto rows = static_cast<uint32_t>(std::min<int64_t>(dst.y1 - dst.y0, csy1 - csy0));
  const uint32_t imageWidth = image.GetWidth();
  const uint8_t* planes[3] = {image.GetPlane(0), image.GetPlane(1), image.GetPlane(2)};
  for (uint32_t row = 0; row < rows; ++row) {
    // Bottom-up: the picture's top row is the last row in memory.
    const uint32_t bitmapRow = m_height - 1u - (static_cast<uint32_t>(dst.y0) + row);
    uint8_t* out = m_bits + size_t{bitmapRow} * m_stride + 3u * static_cast<uint32_t>(dst.x0);
    const size_t offset =
        (static_cast<size_t>(csy0) + row) * imageWidth + static_cast<size_t>(csx0);
    PackRow(out, planes[0] + offset, planes[1] + offset, planes[2] + offset, columns);
  }
  return true;
}

bool CQXF_OffscreenBitmap::Blit(qxp::DcHandle dc, int32_t dx, int32_t dy, int32_t x0, int32_t y0,
                                int32_t x1, int32_t y1) {
  if (x0 == kNoCoord && y0 == kNoCoord && x1 == kNoCoord && y1 == kNoCoord) {
    x0 = 0;
    y0 = 0;
    x1 = m_width;
    y1 = m_height;
  }
  const QXRect area = Clamp(x0, y0, x1, y1);
  if (area.IsEmpty()) return true;
  if (!dc) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  switch (qxp::Gui().BlitDib(dc, dx + (area.x0 - x0), dy + (area.y0 - y0), area.x1 - area.x0,
                             area.y1 - area.y0, m_bitmap, area.x0, area.y0)) {
    case qxp::GdiResult::kOk: return true;
    case qxp::GdiResult::kNoDeviceContext: SetError(qxerr::kNoDeviceContext); return false;
    case qxp::GdiResult::kFailed: SetError(qxerr::kBlitFailed); return false;
  }
  return false;
}
