#include "graphics/image_resample.h"

#include <vector>

#include "graphics/image.h"

namespace {

// The source pixels one target pixel of an axis covers, with integer
// weights: target pixel i spans [i * from, (i + 1) * from) and source pixel j
// spans [j * to, (j + 1) * to) in units of 1 / (from * to) of a pixel, so
// that the weights of one target pixel always sum to from.
struct Tap {
  uint32_t source;
  uint32_t weight;
};

std::vector<std::vector<Tap>> Taps(uint32_t from, uint32_t to) {
  std::vector<std::vector<Tap>> taps(to);
  for (uint32_t i = 0; i < to; ++i) {
    const uint64_t start = uint64_t{i} * from, end = start + from;
    for (uint64_t j = start / to; j * to < end; ++j) {
      const uint64_t left = std::max(start, j * to), right = std::min(end, (j + 1) * to);
      if (right > left) taps[i].push_back({static_cast<uint32_t>(j), static_cast<uint32_t>(right - left)});
    }
  }
  return taps;
}

}  // namespace

bool ResampleImage(const CQXF_Image& source, CQXF_Image& target, uint16_t width,
                   uint16_t height) {
  const uint16_t sw = source.GetWidth(), sh = source.GetHeight();
  if (source.GetFormat() == CQXF_Image::kEmpty || width == 0 || height == 0) {
    target.Release();
    target.SetError(qxerr::kInvalidArgument);
    return false;
  }
  if (!target.Create(width, height, source.GetFormat())) return false;
  const bool alpha = source.GetFormat() == CQXF_Image::kRGBA;
  const std::vector<std::vector<Tap>> across = Taps(sw, width), down = Taps(sh, height);
  const uint8_t* a = alpha ? source.GetPlane(3) : nullptr;
  const uint64_t area = uint64_t{sw} * sh;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint64_t sums[3] = {0, 0, 0};
      uint64_t coverage = 0;  // sum of weight × alpha
      for (const Tap& ty : down[y]) {
        for (const Tap& tx : across[x]) {
          const uint32_t at = ty.source * sw + tx.source;
          const uint64_t w = uint64_t{ty.weight} * tx.weight * (a ? a[at] : 255u);
          coverage += w;
          for (uint32_t k = 0; k < 3; ++k) sums[k] += w * source.GetPlane(k)[at];
        }
      }
      const uint32_t out = y * width + x;
      for (uint32_t k = 0; k < 3; ++k) {
        target.GetPlane(k)[out] =
            coverage ? static_cast<uint8_t>((sums[k] + coverage / 2) / coverage) : 0;
      }
      if (alpha) {
        // The weights of one pixel sum to sw × sh, and alpha was counted in
        // coverage once: the mean alpha is coverage / area.
        target.GetPlane(3)[out] = static_cast<uint8_t>((coverage + area / 2) / area);
      }
    }
  }
  return true;
}
