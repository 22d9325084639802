#include "window/shadow_blur.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> Weights(const qxwin::ShadowKernel& kernel) {
  std::vector<uint32_t> weights;
  for (uint32_t i = 0; i < kernel.GetLength(); ++i) weights.push_back(kernel.GetWeight(i));
  return weights;
}

TEST(ShadowKernel, RadiusFourHasTheFifteenDocumentedWeights) {
  qxwin::ShadowKernel kernel;
  ASSERT_TRUE(kernel.Build(4));
  EXPECT_EQ(Weights(kernel), (std::vector<uint32_t>{55, 82, 116, 154, 192, 225, 247, 255, 247,
                                                    225, 192, 154, 116, 82, 55}));
  EXPECT_EQ(kernel.GetSum(), 2397u);
}

TEST(ShadowKernel, LengthIsOddAndAtLeastThree) {
  struct Case {
    uint16_t radius;
    uint32_t length;
  };
  // 2 + trunc(3.3 r): 2 for r 0 (raised to 3), 5 for 1, 8 for 2 (made 9), 11 for 3.
  for (const Case c : {Case{0, 3}, Case{1, 5}, Case{2, 9}, Case{3, 11}, Case{10, 35}}) {
    qxwin::ShadowKernel kernel;
    ASSERT_TRUE(kernel.Build(c.radius));
    EXPECT_EQ(kernel.GetLength(), c.length) << "radius " << c.radius;
  }
}

TEST(ShadowKernel, RadiusZeroLeavesThePictureUnblurred) {
  qxwin::ShadowKernel kernel;
  ASSERT_TRUE(kernel.Build(0));
  EXPECT_EQ(Weights(kernel), (std::vector<uint32_t>{0, 255, 0}));
}

// A 32-bit section whose blue bytes are 200 (the filled outline) from column
// edge on, on every row.
struct Section {
  int32_t width, height;
  uint32_t stride;
  std::vector<uint8_t> bits;
  Section(int32_t w, int32_t h) : width(w), height(h), stride(w * 4), bits(stride * h) {}
  uint8_t* At(int32_t x, int32_t y) { return &bits[y * stride + x * 4]; }
};

TEST(BlurShadow, AStraightEdgeFadesOverTheKernelAndColoursBecomeBlack) {
  qxwin::ShadowKernel kernel;
  ASSERT_TRUE(kernel.Build(4));
  Section s(40, 30);
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 20; x < s.width; ++x) s.At(x, y)[0] = 200;
  qxwin::BlurShadow(s.bits.data(), s.width, s.height, s.stride, kernel);

  // Mid-height, the vertical pass sees a constant column: the edge profile is
  // the horizontal one. x = 20 takes the taps 7..14 (1326 of 2397), x = 19 the
  // taps 8..14 (1071), x = 12 none.
  const int32_t y = 15;
  EXPECT_EQ(s.At(12, y)[3], 0);
  EXPECT_EQ(s.At(13, y)[3], 200 * 55 / 2397);
  EXPECT_EQ(s.At(19, y)[3], 200 * 1071 / 2397);
  EXPECT_EQ(s.At(20, y)[3], 200 * 1326 / 2397);
  EXPECT_EQ(s.At(30, y)[3], 200);
  // The top row loses the taps above the section: 1326 of 2397 again.
  EXPECT_EQ(s.At(30, 0)[3], 200 * 1326 / 2397);
  for (int32_t x = 0; x < s.width; ++x)
    for (int32_t yy = 0; yy < s.height; ++yy)
      for (int b = 0; b < 3; ++b) ASSERT_EQ(s.At(x, yy)[b], 0) << x << "," << yy;
}

TEST(BlurShadow, AnEmptySectionStaysTransparent) {
  qxwin::ShadowKernel kernel;
  ASSERT_TRUE(kernel.Build(4));
  Section s(8, 8);
  qxwin::BlurShadow(s.bits.data(), s.width, s.height, s.stride, kernel);
  for (uint8_t b : s.bits) ASSERT_EQ(b, 0);
}

}  // namespace
