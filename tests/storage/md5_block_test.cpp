#include "storage/md5_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../foundation/failing_allocation.h"

namespace {

std::string Hex(const CQXF_Mem& digest) {
  std::string out;
  char two[3];
  for (uint32_t i = 0; i < digest.GetSize(); ++i) {
    std::snprintf(two, sizeof two, "%02x", digest.GetData()[i]);
    out += two;
  }
  return out;
}

std::string Md5Of(const std::string& text) {
  CQXF_MD5Block md5;
  CQXF_Mem digest;
  md5.SetInput(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  md5.SetOutput(&digest);
  EXPECT_TRUE(md5.Process());
  return Hex(digest);
}

// RFC 1321, appendix A.5. The empty message cannot be digested here: a
// processor refuses an empty input.
TEST(MD5Block, MatchesTheTestSuiteOfTheRfc) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Md5Of(c.text), c.digest) << c.text;
}

// Lengths around the padding boundary (55, 56, 63, 64, 65 bytes) and a long
// input, against digests computed by an independent MD5.
TEST(MD5Block, PadsAtEveryBoundary) {
  struct Case {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},
      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},
      {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
      {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const Case& c : cases) EXPECT_EQ(Md5Of(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(MD5Block, AStringInputIsDigestedWithoutItsNul) {
  CQXF_MD5Block md5;
  CQXF_Mem digest;
  md5.SetInput(CQXF_String("abc"));
  md5.SetOutput(&digest);
  ASSERT_TRUE(md5.Process());
  EXPECT_EQ(Hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Block, RefusesAnEmptyInput) {
  CQXF_MD5Block none;
  EXPECT_FALSE(none.Process());
  EXPECT_EQ(none.GetError(), qxerr::kDigestNoInput);

  const uint8_t byte = 0;
  CQXF_MD5Block empty;
  empty.SetInput(&byte, 0);
  EXPECT_FALSE(empty.Process());
  EXPECT_EQ(empty.GetError(), qxerr::kDigestNoInput);
}

TEST(MD5Block, AnOutputThatCannotGrowGivesOutOfMemory) {
  CQXF_MD5Block md5;
  CQXF_Mem digest;
  const uint8_t byte = 'a';
  md5.SetInput(&byte, 1);
  md5.SetOutput(&digest);
  {
    FailingAllocation fail;
    EXPECT_FALSE(md5.Process());
  }
  EXPECT_EQ(md5.GetError(), qxerr::kOutOfMemory);
}

}  // namespace
