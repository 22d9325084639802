#include "window/shadow_blur.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace qxwin {

namespace {

constexpr uint32_t kBlue = 0;
constexpr uint32_t kGreen = 1;
constexpr uint32_t kRed = 2;
constexpr uint32_t kAlpha = 3;
constexpr uint32_t kPixelBytes = 4;

// One pass along a line of count pixels that are step bytes apart: the
// blurred from-bytes go into the to-bytes. The sums are 64-bit: a large
// radius has many taps of up to 255 each.
void BlurLine(uint8_t* first, int32_t count, int32_t step, uint32_t from, uint32_t to,
              const ShadowKernel& kernel) {
  const int32_t taps = static_cast<int32_t>(kernel.GetLength());
  const int32_t half = taps / 2;
  const uint64_t sum = kernel.GetSum();
  for (int32_t i = 0; i < count; ++i) {
    uint64_t total = 0;
    for (int32_t t = 0; t < taps; ++t) {
      const int32_t j = i - half + t;
      if (j < 0 || j >= count) continue;
      total += uint64_t{kernel.GetWeight(static_cast<uint32_t>(t))} *
               first[static_cast<intptr_t>(j) * step + from];
    }
    first[static_cast<intptr_t>(i) * step + to] = static_cast<uint8_t>(sum ? total / sum : 0);
  }
}

}  // namespace

bool ShadowKernel::Build(uint16_t radius) {
  ClearError();
  uint32_t length = 2 + static_cast<uint32_t>(std::trunc(3.3 * radius));
  if (length % 2 == 0) ++length;
  if (length < 3) length = 3;
  if (!m_weights.Alloc(length * 4)) {
    CopyError(m_weights);
    m_length = 0;
    m_sum = 0;
    return false;
  }
  const int32_t centre = static_cast<int32_t>(length - 1) / 2;
  const double r = radius;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const int32_t d = static_cast<int32_t>(i) - centre;
    uint32_t weight = 0;
    if (radius == 0) {
      weight = d == 0 ? 255 : 0;
    } else {
      const double gauss = std::exp(-(double(d) * d) / (2 * r * r)) / std::sqrt(2 * std::numbers::pi * r * r);
      const double scaled = std::trunc(gauss * 640 * r);
      weight = scaled >= 255 ? 255 : static_cast<uint32_t>(scaled);
    }
    std::memcpy(m_weights.GetData() + i * 4, &weight, 4);
    sum += weight;
  }
  m_length = length;
  m_sum = sum;
  return true;
}

uint32_t ShadowKernel::GetWeight(uint32_t tap) const {
  if (tap >= m_length) return 0;
  uint32_t weight;
  std::memcpy(&weight, m_weights.GetData() + tap * 4, 4);
  return weight;
}

void BlurShadow(uint8_t* bits, int32_t width, int32_t height, uint32_t stride,
                const ShadowKernel& kernel) {
  if (!bits || width <= 0 || height <= 0 || kernel.GetLength() == 0) return;
  for (int32_t y = 0; y < height; ++y)
    BlurLine(bits + static_cast<size_t>(y) * stride, width, kPixelBytes, kBlue, kGreen, kernel);
  for (int32_t x = 0; x < width; ++x)
    BlurLine(bits + static_cast<size_t>(x) * kPixelBytes, height, static_cast<int32_t>(stride),
             kGreen, kAlpha, kernel);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = bits + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x, pixel += kPixelBytes)
      pixel[kBlue] = pixel[kGreen] = pixel[kRed] = 0;
  }
}

}  // namespace qxwin
