#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"

namespace qxwin {

// The weights of the drop shadow's blur: a Gaussian of the blur radius r
// scaled to 640 · r and cut to integers, at most 255 each, over an odd number
// of taps (2 + 3.3 · r, made odd, at least 3). The scale makes the centre
// weight of radius 4 exactly 255.
class ShadowKernel : public CQXF_FrameWork {
public:
  // Radius 0 is a single tap of 255 with two zero taps beside it: no blur.
  bool Build(uint16_t radius);

  uint32_t GetLength() const { return m_length; }
  uint32_t GetWeight(uint32_t tap) const;
  uint32_t GetSum() const { return m_sum; }

private:
  CQXF_Mem m_weights;  // 32-bit weights
  uint32_t m_length = 0;
  uint32_t m_sum = 0;
};

// The two passes of the separable blur over a 32-bit section (bytes blue,
// green, red, alpha; any row order, since the kernel is symmetric): the
// horizontal pass blurs the blue bytes into the green ones, the vertical pass
// the green bytes into the alpha ones, pixels outside the section counting as
// 0; then the colour bytes are cleared, leaving a black shadow whose alpha is
// the blurred outline.
void BlurShadow(uint8_t* bits, int32_t width, int32_t height, uint32_t stride,
                const ShadowKernel& kernel);

}  // namespace qxwin
