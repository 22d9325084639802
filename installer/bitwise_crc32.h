#pragma once
#include <cstddef>
#include <cstdint>

namespace qxsetup {

// CRC-32 as zlib's crc32 computes it (reflected polynomial 0xEDB88320,
// inverted before and after; a null block answers 0), a bit at a time. The
// shipped programs link it in place of zlib's table-driven one, 13 KB of
// tables and code that only gzip streams need, which they never read.
inline uint32_t BitwiseCrc32(uint32_t crc, const uint8_t* data, size_t size) {
  if (!data) return 0;
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace qxsetup
