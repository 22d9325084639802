/*
 * Checks the mappings from Windows virtual keys to the framework's key codes and to accelerator
 * characters, and from mouse message flags to a Shift and Ctrl mask. A key that a mapping does not
 * cover gives 0, so letters and digits have a character but no key code, and Escape and F1 the
 * reverse.
 */
#include "window/input_keys.h"

#include <gtest/gtest.h>

#include "platform/win_messages.h"

namespace {

// Function keys count up from 220, so F5 is 220 + 4 = 224 and F12 is 231; VK_F12 + 1 checks that
// the range ends there.
TEST(InputKeys, FrameworkKeyCodes) {
  struct Case {
    int32_t virtualKey;
    uint8_t code;
  };
  const Case cases[] = {
      {qxw::VK_UP, 1},      {qxw::VK_DOWN, 2},     {qxw::VK_LEFT, 3},    {qxw::VK_RIGHT, 4},
      {qxw::VK_BACK, 5},    {qxw::VK_RETURN, 6},   {qxw::VK_ESCAPE, 7},  {qxw::VK_DELETE, 8},
      {qxw::VK_END, 9},     {qxw::VK_HOME, 10},    {qxw::VK_TAB, 11},    {qxw::VK_PRIOR, 12},
      {qxw::VK_NEXT, 13},   {qxw::VK_INSERT, 14},  {qxw::VK_F1, 220},    {qxw::VK_F1 + 4, 224},
      {qxw::VK_F10, 229},   {qxw::VK_F12, 231},    {'A', 0},             {'5', 0},
      {qxw::VK_SHIFT, 0},   {qxw::VK_SPACE, 0},    {qxw::VK_F12 + 1, 0}, {qxw::VK_OEM_1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qxwin::FrameworkKey(uint32_t(c.virtualKey)), c.code) << c.virtualKey;
}

// The input is a virtual key, not a character: 'a' is 0x61, the numeric pad's 1, and gives 0.
TEST(InputKeys, AcceleratorCharacters) {
  struct Case {
    int32_t virtualKey;
    char character;
  };
  const Case cases[] = {
      {'A', 'A'},           {'Z', 'Z'},           {'0', '0'},            {'9', '9'},
      {qxw::VK_ADD, '+'},   {qxw::VK_SUBTRACT, '_'}, {qxw::VK_OEM_1, ';'}, {qxw::VK_OEM_PLUS, '='},
      {qxw::VK_OEM_COMMA, ','}, {qxw::VK_OEM_MINUS, '-'}, {qxw::VK_OEM_PERIOD, '.'},
      {qxw::VK_OEM_2, '/'}, {qxw::VK_OEM_3, '`'},  {qxw::VK_OEM_4, '['},  {qxw::VK_OEM_5, '\\'},
      {qxw::VK_OEM_6, ']'}, {qxw::VK_OEM_7, '\''}, {qxw::VK_ESCAPE, 0},  {qxw::VK_F1, 0},
      {qxw::VK_SPACE, 0},   {'a', 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qxwin::AcceleratorChar(uint32_t(c.virtualKey)), uint8_t(c.character)) << c.virtualKey;
}

// The flags are translated, not passed through: Windows defines MK_SHIFT as 4 and MK_CONTROL as 8,
// which become 2 and 4.
TEST(InputKeys, MouseKeysReportShiftAndCtrlOnly) {
  EXPECT_EQ(qxwin::MouseKeys(qxw::MK_SHIFT), 2);
  EXPECT_EQ(qxwin::MouseKeys(qxw::MK_CONTROL), 4);
  EXPECT_EQ(qxwin::MouseKeys(qxw::MK_SHIFT | qxw::MK_CONTROL | qxw::MK_LBUTTON), 6);
  EXPECT_EQ(qxwin::MouseKeys(qxw::MK_LBUTTON | qxw::MK_RBUTTON), 0);
}

}  // namespace
