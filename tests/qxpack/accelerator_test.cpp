/*
 * Checks how key names become accelerator key codes and how accelerators are laid out as
 * fixed-size records in a table.
 */
#include "tools/qxpack/lib/accelerator.h"

#include <gtest/gtest.h>

namespace qxpack {
namespace {

TEST(Accelerator, KeyNames) {
  struct Case {
    const char* name;
    bool valid;
    uint8_t key;
  };
  // F1 to F12 map to consecutive codes from 220, so F10 gives 220 + 9 = 229. Letters are folded to
  // upper case, and numbers outside 1 to 12 or with a leading zero are refused.
  const Case cases[] = {
      {"Q", true, 'Q'},   {"q", true, 'Q'},   {"7", true, '7'},    {"+", true, '+'},
      {"'", true, '\''},  {"\\", true, '\\'}, {"F1", true, 220},   {"f12", true, 231},
      {"F10", true, 229}, {"F13", false, 0},  {"F0", false, 0},    {"F01", false, 0},
      {"", false, 0},     {"QQ", false, 0},   {"*", false, 0},     {"\xC3\xA9", false, 0},
  };
  for (const Case& c : cases) {
    uint8_t key = 0;
    EXPECT_EQ(AcceleratorKeyFromName(c.name, key), c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(key, c.key) << c.name;
    }
  }
}

TEST(Accelerator, RecordsAre108BytesWithALittleEndianCommand) {
  const std::vector<uint8_t> table =
      EncodeAcceleratorTable({{true, false, true, 'Q', 0x1234}, {false, true, false, 224, 7}});
  // Two records of 108 bytes each. The command 0x1234 is stored low byte first, as 0x34 at offset
  // 6 and 0x12 at offset 7.
  ASSERT_EQ(table.size(), 216u);
  EXPECT_EQ(table[0], 1);  // Ctrl
  EXPECT_EQ(table[1], 0);  // Alt
  EXPECT_EQ(table[2], 1);  // Shift
  EXPECT_EQ(table[4], 'Q');
  EXPECT_EQ(table[6], 0x34);
  EXPECT_EQ(table[7], 0x12);
  for (size_t i = 8; i < 108; ++i) EXPECT_EQ(table[i], 0) << i;
  EXPECT_EQ(table[108 + 1], 1);
  EXPECT_EQ(table[108 + 4], 224);
  EXPECT_EQ(table[108 + 6], 7);
}

}  // namespace
}  // namespace qxpack
