#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

// A minimal PE32 image built in memory: headers in 0x400 bytes, a .text
// section, optionally a .rsrc section that is not the last one (to make the
// editor append a new section), and an optional overlay.
namespace pefixture {

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

constexpr uint32_t kPe = 0x80;
constexpr uint32_t kOpt = kPe + 24;
constexpr uint32_t kSections = kOpt + 224;

struct Options {
  uint16_t machine = 0x14C;
  uint16_t magic = 0x10B;
  bool trailingSection = false;  // a .data section after everything else
  std::vector<uint8_t> overlay;
};

inline void AddSection(std::vector<uint8_t>& b, int index, const char* name, uint32_t rva,
                       uint32_t raw, uint32_t size) {
  const size_t at = kSections + index * 40;
  std::memcpy(&b[at], name, std::strlen(name));
  Put32(b, at + 8, size);
  Put32(b, at + 12, rva);
  Put32(b, at + 16, 0x200);
  Put32(b, at + 20, raw);
  Put32(b, at + 36, 0x60000020);
  if (b.size() < raw + 0x200) b.resize(raw + 0x200, 0);
  for (uint32_t i = 0; i < size; ++i) b[raw + i] = static_cast<uint8_t>(0xC3 ^ i ^ index);
}

inline std::vector<uint8_t> Make(const Options& o = {}) {
  std::vector<uint8_t> b(0x400, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPe);
  std::memcpy(&b[kPe], "PE\0\0", 4);
  Put16(b, kPe + 4, o.machine);
  Put16(b, kPe + 6, o.trailingSection ? 2 : 1);
  Put16(b, kPe + 20, 224);
  Put16(b, kPe + 22, 0x0102);
  Put16(b, kOpt, o.magic);
  Put32(b, kOpt + 16, 0x1000);      // entry point
  Put32(b, kOpt + 28, 0x400000);    // image base
  Put32(b, kOpt + 32, 0x1000);      // section alignment
  Put32(b, kOpt + 36, 0x200);       // file alignment
  Put32(b, kOpt + 60, 0x400);       // size of headers
  Put16(b, kOpt + 68, 2);           // GUI subsystem
  Put32(b, kOpt + 92, 16);
  AddSection(b, 0, ".text", 0x1000, 0x400, 0x100);
  uint32_t end = 0x2000;
  if (o.trailingSection) {
    AddSection(b, 1, ".data", 0x2000, 0x600, 0x80);
    end = 0x3000;
  }
  Put32(b, kOpt + 56, end);
  b.insert(b.end(), o.overlay.begin(), o.overlay.end());
  return b;
}

}  // namespace pefixture
