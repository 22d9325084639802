#include "installer/bitwise_crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(BitwiseCrc32, AnswersAsZlibDoes) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(qxsetup::BitwiseCrc32(0, check, sizeof check), 0xCBF43926u);
  EXPECT_EQ(qxsetup::BitwiseCrc32(0x12345678u, nullptr, 5), 0u);
  EXPECT_EQ(qxsetup::BitwiseCrc32(0, check, 0), 0u);

  std::mt19937 random(19);
  std::vector<uint8_t> data(4099);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  // Whole, and continued across pieces of every length from a running value.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{64}, data.size()}) {
    uint32_t ours = 0;
    uLong theirs = crc32(0, nullptr, 0);
    for (size_t at = 0; at < data.size(); at += piece) {
      const size_t n = std::min(piece, data.size() - at);
      ours = qxsetup::BitwiseCrc32(ours, data.data() + at, n);
      theirs = crc32(theirs, data.data() + at, static_cast<uInt>(n));
    }
    EXPECT_EQ(ours, theirs) << "pieces of " << piece;
  }
}

}  // namespace
