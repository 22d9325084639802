#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace qxpack {

// One entry of the package's accelerator table ("UIResources>Accelerators").
struct Accelerator {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  uint8_t key = 0;  // accelerator character or framework key code
  uint16_t command = 0;
};

// Record of the decoded table, 108 bytes, records back to back:
//   0 u8 Ctrl down (1) or up (0)   1 u8 Alt   2 u8 Shift   3 unused
//   4 u8 key                        5 unused   6 u16 LE command id
//   8 100 unused bytes (written as zeros)
inline constexpr size_t kAcceleratorRecordSize = 108;
inline constexpr size_t kAcceleratorCtrlOffset = 0;
inline constexpr size_t kAcceleratorAltOffset = 1;
inline constexpr size_t kAcceleratorShiftOffset = 2;
inline constexpr size_t kAcceleratorKeyOffset = 4;
inline constexpr size_t kAcceleratorCommandOffset = 6;

// The key byte for a manifest's key name: a letter or digit (letters in upper
// case, as the window reports them), one of the punctuation characters the
// window maps ("+", "_", ";", "=", ",", "-", ".", "/", "`", "[", "\", "]",
// "'"), or "F1" to "F12" (framework codes 220 to 231).
bool AcceleratorKeyFromName(std::string_view name, uint8_t& key);

std::vector<uint8_t> EncodeAcceleratorTable(const std::vector<Accelerator>& accelerators);

}  // namespace qxpack
