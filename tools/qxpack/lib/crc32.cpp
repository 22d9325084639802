#include "tools/qxpack/lib/crc32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QXPACK_FOLDED_CRC 1
#endif

namespace qxpack {
namespace {

#ifdef QXPACK_FOLDED_CRC
// Folding by carry-less multiplication, after Gopal, Ozturk et al., "Fast
// CRC Computation for Generic Polynomials Using PCLMULQDQ Instruction"
// (Intel, 2009), for the bit-reflected polynomial 0x04C11DB7. The constants
// are x^k mod P for the distances folded over (four lanes of 128 bits, then
// one), the last 64 and 32 bits, and Barrett's reduction (P and x^64 / P).
#define QXPACK_CLMUL __attribute__((target("pclmul,sse4.1")))

QXPACK_CLMUL inline __m128i Load(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// x moved forward over the distance whose constants `k` holds.
QXPACK_CLMUL inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

// The CRC register after `size` bytes (at least 64, a multiple of 16) from
// the register `state`, without zlib's inversions.
QXPACK_CLMUL uint32_t FoldedCrc(uint32_t state, const uint8_t* data, size_t size) {
  __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i x2 = Load(data + 16), x3 = Load(data + 32), x4 = Load(data + 48);
  data += 64;
  size -= 64;
  const __m128i by4 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  for (; size >= 64; data += 64, size -= 64) {
    x1 = _mm_xor_si128(Fold(x1, by4), Load(data));
    x2 = _mm_xor_si128(Fold(x2, by4), Load(data + 16));
    x3 = _mm_xor_si128(Fold(x3, by4), Load(data + 32));
    x4 = _mm_xor_si128(Fold(x4, by4), Load(data + 48));
  }
  const __m128i by1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  x1 = _mm_xor_si128(Fold(x1, by1), x2);
  x1 = _mm_xor_si128(Fold(x1, by1), x3);
  x1 = _mm_xor_si128(Fold(x1, by1), x4);
  for (; size >= 16; data += 16, size -= 16) x1 = _mm_xor_si128(Fold(x1, by1), Load(data));
  // 128 bits to 64, then to 32 with 32 zero bits appended, then Barrett's reduction.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(by1, x1, 0x01));
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  const __m128i last = _mm_set_epi64x(0, 0x163cd6124);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), last, 0x00));
  const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}
#endif

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size, bool fast) {
#ifdef QXPACK_FOLDED_CRC
  if (fast && size >= 64 && CanFold()) {
    const size_t folded = size & ~size_t{15};
    crc = ~FoldedCrc(~crc, data, folded);
    data += folded;
    size -= folded;
  }
#else
  (void)fast;
#endif
  uLong value = crc;
  // zlib counts in 32 bits.
  for (size_t at = 0; at < size;) {
    const size_t n = std::min<size_t>(size - at, 1u << 30);
    value = crc32(value, data + at, static_cast<uInt>(n));
    at += n;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace qxpack
