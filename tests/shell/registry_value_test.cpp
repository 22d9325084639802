#include "shell/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct SplitCase {
  std::string path;
  bool ok;
  std::string key;
  std::string value;
};

class RegistryPathSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(RegistryPathSplit, CutsAtTheLastBackslash) {
  const SplitCase& c = GetParam();
  char key[kRegistryNameBuffer], value[kRegistryNameBuffer];
  ASSERT_EQ(SplitRegistryPath(c.path.c_str(), key, value), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(key, c.key);
  EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RegistryPathSplit,
    testing::Values(
        SplitCase{"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir", true,
                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"},
        SplitCase{"SOFTWARE\\Adobe\\Photoshop\\7.0\\PluginPath\\", true,
                  "SOFTWARE\\Adobe\\Photoshop\\7.0\\PluginPath", ""},
        SplitCase{"Value", true, "", "Value"}, SplitCase{"\\Value", true, "", "Value"},
        SplitCase{std::string(999, 'k') + "\\v", true, std::string(999, 'k'), "v"},
        SplitCase{std::string(1000, 'k') + "\\v", false, "", ""},
        SplitCase{"k\\" + std::string(1000, 'v'), false, "", ""}));

struct ValueCase {
  uint32_t type;
  std::vector<uint8_t> data;
  uint32_t outSize;
  bool ok;
  std::string text;
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class RegistryValueText : public testing::TestWithParam<ValueCase> {};

TEST_P(RegistryValueText, ConvertsByType) {
  const ValueCase& c = GetParam();
  char out[300];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(RegistryValueToString(c.type, c.data.data(), static_cast<uint32_t>(c.data.size()),
                                  out, c.outSize),
            c.ok);
  EXPECT_EQ(out, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueText,
    testing::Values(
        ValueCase{1, Bytes(std::string("C:\\Plugins\0", 11)), 260, true, "C:\\Plugins"},
        // A stored string without its terminating zero.
        ValueCase{1, Bytes("C:\\Plugins"), 260, true, "C:\\Plugins"},
        ValueCase{2, Bytes(std::string("%ProgramFiles%\0", 15)), 260, true, "%ProgramFiles%"},
        ValueCase{1, Bytes("abcdef"), 4, true, "abc"},
        ValueCase{4, {7, 0, 0, 0}, 260, true, "7"},
        ValueCase{4, {0x40, 0xE2, 0x01, 0x00}, 260, true, "123456"},
        ValueCase{4, {0xFF, 0xFF, 0xFF, 0xFF}, 260, true, "-1"},
        ValueCase{4, {7, 0}, 260, false, "Can't convert to string"},
        ValueCase{3, {1, 2, 3}, 260, false, "Binary data"},
        ValueCase{3, {1, 2, 3}, 7, false, "Binary"},
        ValueCase{7, Bytes(std::string("a\0b\0\0", 5)), 260, false, "Can't convert to string"}));

}  // namespace
