#include "tools/qxpack/lib/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace qxpack {
namespace {

TEST(Crc32, TheCheckValueInPiecesOrWhole) {
  const char* text = "123456789";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  EXPECT_EQ(Crc32(0, bytes, 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(Crc32(0, bytes, 4), bytes + 4, 5), 0xCBF43926u);
  EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
}

// The folded path gives zlib's value for every length around its limits
// (64 bytes, multiples of 16, the lanes of 64), at every alignment and from
// any starting value; each case has a seed of its own, to be run alone.
TEST(Crc32, TheFoldedPathGivesZlibsValue) {
  std::vector<uint8_t> bytes(300000 + 64);
  std::mt19937 fill(7);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(fill());
  for (unsigned seed = 0; seed < 3000; ++seed) {
    std::mt19937 rng(seed);
    const size_t size = seed < 400 ? seed : seed < 2900 ? rng() % 5000 : rng() % 300000;
    const size_t offset = rng() % 64;
    const uint32_t start = seed % 3 == 0 ? 0 : static_cast<uint32_t>(rng());
    ASSERT_EQ(Crc32(start, bytes.data() + offset, size), Crc32(start, bytes.data() + offset, size, false))
        << "seed " << seed << ": " << size << " bytes at " << offset;
  }
  // One flipped bit anywhere changes it.
  std::vector<uint8_t> flipped(bytes.begin(), bytes.begin() + 4096);
  const uint32_t whole = Crc32(0, flipped.data(), flipped.size());
  for (size_t bit = 0; bit < flipped.size() * 8; bit += 61) {
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    EXPECT_NE(Crc32(0, flipped.data(), flipped.size()), whole) << bit;
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  }
}

}  // namespace
}  // namespace qxpack
