#include "window/input_keys.h"

#include "controls/control.h"
#include "platform/win_messages.h"

namespace qxwin {

namespace {

struct KeyPair {
  int32_t virtualKey;
  uint8_t value;
};

constexpr KeyPair kFrameworkKeys[] = {
    {qxw::VK_UP, qxctl::kKeyUp},         {qxw::VK_DOWN, qxctl::kKeyDown},
    {qxw::VK_LEFT, qxctl::kKeyLeft},     {qxw::VK_RIGHT, qxctl::kKeyRight},
    {qxw::VK_BACK, qxctl::kKeyBackspace}, {qxw::VK_RETURN, qxctl::kKeyEnter},
    {qxw::VK_ESCAPE, qxctl::kKeyEscape}, {qxw::VK_DELETE, qxctl::kKeyDelete},
    {qxw::VK_END, qxctl::kKeyEnd},       {qxw::VK_HOME, qxctl::kKeyHome},
    {qxw::VK_TAB, qxctl::kKeyTab},       {qxw::VK_PRIOR, qxctl::kKeyPageUp},
    {qxw::VK_NEXT, qxctl::kKeyPageDown}, {qxw::VK_INSERT, qxctl::kKeyInsert},
};

constexpr KeyPair kAcceleratorKeys[] = {
    {qxw::VK_ADD, '+'},        {qxw::VK_SUBTRACT, '_'},  {qxw::VK_OEM_1, ';'},
    {qxw::VK_OEM_PLUS, '='},   {qxw::VK_OEM_COMMA, ','}, {qxw::VK_OEM_MINUS, '-'},
    {qxw::VK_OEM_PERIOD, '.'}, {qxw::VK_OEM_2, '/'},     {qxw::VK_OEM_3, '`'},
    {qxw::VK_OEM_4, '['},      {qxw::VK_OEM_5, '\\'},    {qxw::VK_OEM_6, ']'},
    {qxw::VK_OEM_7, '\''},
};

// F1 to F12 are the virtual keys 0x70 to 0x7B; their codes add 108.
constexpr uint32_t kFunctionKeyOffset = 108;

uint8_t Lookup(const KeyPair* pairs, uint32_t count, uint32_t virtualKey) {
  for (uint32_t i = 0; i < count; ++i)
    if (static_cast<uint32_t>(pairs[i].virtualKey) == virtualKey) return pairs[i].value;
  return 0;
}

}  // namespace

uint8_t FrameworkKey(uint32_t virtualKey) {
  if (virtualKey >= uint32_t(qxw::VK_F1) && virtualKey <= uint32_t(qxw::VK_F12))
    return static_cast<uint8_t>(virtualKey + kFunctionKeyOffset);
  return Lookup(kFrameworkKeys, sizeof kFrameworkKeys / sizeof *kFrameworkKeys, virtualKey);
}

uint8_t AcceleratorChar(uint32_t virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
    return static_cast<uint8_t>(virtualKey);
  return Lookup(kAcceleratorKeys, sizeof kAcceleratorKeys / sizeof *kAcceleratorKeys, virtualKey);
}

uint8_t MouseKeys(uintptr_t wParam) {
  return static_cast<uint8_t>(((wParam & qxw::MK_SHIFT) ? qxctl::kMouseShift : 0) |
                              ((wParam & qxw::MK_CONTROL) ? qxctl::kMouseCtrl : 0));
}

}  // namespace qxwin
