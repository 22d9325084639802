#include "tools/qxpack/lib/accelerator.h"

namespace qxpack {
namespace {

constexpr uint8_t kFirstFunctionKeyCode = 220;  // F1; F12 is 231

}  // namespace

bool AcceleratorKeyFromName(std::string_view name, uint8_t& key) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') {
      key = static_cast<uint8_t>(c - 'a' + 'A');
      return true;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("+_;=,-./`[\\]'").find(c) != std::string_view::npos) {
      key = static_cast<uint8_t>(c);
      return true;
    }
    return false;
  }
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + (c - '0');
    }
    if (name[1] == '0' || number < 1 || number > 12) return false;
    key = static_cast<uint8_t>(kFirstFunctionKeyCode + number - 1);
    return true;
  }
  return false;
}

std::vector<uint8_t> EncodeAcceleratorTable(const std::vector<Accelerator>& accelerators) {
  std::vector<uint8_t> table(accelerators.size() * kAcceleratorRecordSize, 0);
  for (size_t i = 0; i < accelerators.size(); ++i) {
    uint8_t* record = &table[i * kAcceleratorRecordSize];
    const Accelerator& a = accelerators[i];
    record[kAcceleratorCtrlOffset] = a.ctrl ? 1 : 0;
    record[kAcceleratorAltOffset] = a.alt ? 1 : 0;
    record[kAcceleratorShiftOffset] = a.shift ? 1 : 0;
    record[kAcceleratorKeyOffset] = a.key;
    record[kAcceleratorCommandOffset] = static_cast<uint8_t>(a.command);
    record[kAcceleratorCommandOffset + 1] = static_cast<uint8_t>(a.command >> 8);
  }
  return table;
}

}  // namespace qxpack
