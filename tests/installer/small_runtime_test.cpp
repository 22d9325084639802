// The shipped Windows programs' small runtime, linked as they link it: printf
// through Windows' C runtime with C99's answers, zlib's crc32 a bit at a
// time, no packer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(SmallRuntime, FormattingAnswersAsC99) {
  struct Case {
    size_t size;            // of the buffer handed over
    const char* contents;   // what it holds afterwards
  };
  // "abc-42" is 6 characters; every call answers 6, whatever fits.
  const Case cases[] = {
      {16, "abc-42"}, {7, "abc-42"}, {6, "abc-4"}, {4, "abc"}, {1, ""},
  };
  for (const Case& c : cases) {
    char buffer[20];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(std::snprintf(buffer, c.size, "%s-%d", "abc", 42), 6) << c.size;
    EXPECT_STREQ(buffer, c.contents) << c.size;
    EXPECT_EQ(buffer[c.size], 'x') << "written past the buffer of " << c.size;
  }
  char untouched[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(std::snprintf(untouched, 0, "%d", 12345), 5);
  EXPECT_EQ(untouched[0], 'x');

  char text[64];
  std::snprintf(text, sizeof text, "%ld|%u|%.1f GB|%.0f|%.2f|%s", -7L, 4294967295u, 1.4, 2.0, 0.07, "x");
  EXPECT_STREQ(text, "-7|4294967295|1.4 GB|2|0.07|x");
}

TEST(SmallRuntime, ZlibsCrc32IsComputedBitwise) {
  const Bytef check[] = "123456789";
  EXPECT_EQ(crc32(0, check, 9), 0xCBF43926u);
  EXPECT_EQ(crc32(crc32(0, check, 4), check + 4, 5), 0xCBF43926u);
}

TEST(SmallRuntime, PackingFailsAndUnpackingWorks) {
  Bytef packed[64];
  uLongf packedSize = sizeof packed;
  const Bytef data[] = "data";
  EXPECT_EQ(compress2(packed, &packedSize, data, 4, 9), Z_STREAM_ERROR);
  // "data", packed by zlib elsewhere.
  const Bytef stream[] = {0x78, 0xDA, 0x4B, 0x49, 0x2C, 0x49, 0x04, 0x00, 0x04, 0x00, 0x01, 0x9B};
  Bytef out[8];
  uLongf outSize = sizeof out;
  ASSERT_EQ(uncompress(out, &outSize, stream, sizeof stream), Z_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outSize), "data");
}

}  // namespace
