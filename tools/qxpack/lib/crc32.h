#pragma once
#include <cstddef>
#include <cstdint>

namespace qxpack {

// The CRC-32 zlib's crc32 computes, continued from `crc` (0 to start), of
// any length. On x86-64 processors with a carry-less multiply, all but the
// last few bytes are folded with it 16 bytes at a time, at more than twice
// zlib's speed over the megabytes of cache entries a rebuild checks; `fast`
// false takes zlib's path alone, which gives the same value.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size, bool fast = true);

}  // namespace qxpack
