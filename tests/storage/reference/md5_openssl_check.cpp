#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <vector>

#include "storage/md5_block.h"

namespace {

// Every length from 1 to 300 (all padding cases several times over), then
// random lengths up to 1 MB; the seed of each input is its index, so a
// failing input can be rebuilt alone.
TEST(MD5BlockAgainstOpenSSL, AgreesOnRandomInputsOfManyLengths) {
  std::vector<uint32_t> lengths;
  for (uint32_t n = 1; n <= 300; ++n) lengths.push_back(n);
  std::mt19937 pick(12345);
  for (int i = 0; i < 200; ++i) lengths.push_back(1 + pick() % (1u << (4 + i % 17)));
  for (size_t i = 0; i < lengths.size(); ++i) {
    std::mt19937 rng(static_cast<unsigned>(i));
    std::vector<uint8_t> data(lengths[i]);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());

    unsigned char expected[EVP_MAX_MD_SIZE];
    unsigned int expectedSize = 0;
    ASSERT_EQ(EVP_Digest(data.data(), data.size(), expected, &expectedSize, EVP_md5(), nullptr), 1);
    ASSERT_EQ(expectedSize, 16u);

    CQXF_MD5Block md5;
    CQXF_Mem digest;
    md5.SetInput(data.data(), static_cast<uint32_t>(data.size()));
    md5.SetOutput(&digest);
    ASSERT_TRUE(md5.Process());
    ASSERT_EQ(digest.GetSize(), 16u);
    EXPECT_EQ(std::memcmp(digest.GetData(), expected, 16), 0) << "input " << i << ", " << lengths[i] << " bytes";
  }
}

}  // namespace
