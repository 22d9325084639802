#include "storage/md5_block.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kInit[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// Per-step shift amounts and the sine-derived constants of RFC 1321, step by step.
constexpr uint8_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// The message word each step reads: in order, then 5i+1, 3i+5 and 7i (mod 16).
constexpr unsigned WordIndex(unsigned step) {
  switch (step / 16) {
    case 0: return step;
    case 1: return (5 * step + 1) % 16;
    case 2: return (3 * step + 5) % 16;
    default: return (7 * step) % 16;
  }
}

// The four auxiliary functions, each written so that its longest chain through
// b (the register just computed) is one operation: the rest of the step can
// start while b is still being computed. G in particular is a sum of two
// disjoint masks, so its halves are added separately.
template <unsigned Step>
inline void Round(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, const uint32_t* x) {
  a += x[WordIndex(Step)] + kSine[Step];
  if constexpr (Step < 16) {
    a += ((c ^ d) & b) ^ d;
  } else if constexpr (Step < 32) {
    a += ~d & c;
    a += d & b;
  } else if constexpr (Step < 48) {
    a += (c ^ d) ^ b;
  } else {
    a += (~d | b) ^ c;
  }
  a = b + Rotl(a, kShift[Step]);
}

// Four steps with the registers renamed in turn, as RFC 1321 writes them.
template <unsigned Step>
inline void Quad(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* x) {
  Round<Step>(a, b, c, d, x);
  Round<Step + 1>(d, a, b, c, x);
  Round<Step + 2>(c, d, a, b, x);
  Round<Step + 3>(b, c, d, a, x);
}

template <unsigned... Quads>
inline void AllSteps(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* x,
                     std::integer_sequence<unsigned, Quads...>) {
  (Quad<Quads * 4>(a, b, c, d, x), ...);
}

void EncodeLittleEndian(uint8_t* out, const uint32_t* in, unsigned words) {
  for (unsigned i = 0; i < words; ++i) {
    out[4 * i] = static_cast<uint8_t>(in[i]);
    out[4 * i + 1] = static_cast<uint8_t>(in[i] >> 8);
    out[4 * i + 2] = static_cast<uint8_t>(in[i] >> 16);
    out[4 * i + 3] = static_cast<uint8_t>(in[i] >> 24);
  }
}

}  // namespace

CQXF_MD5Block::CQXF_MD5Block() {
  std::memcpy(m_state, kInit, sizeof m_state);
  m_count[0] = m_count[1] = 0;
  std::memset(m_buffer, 0, sizeof m_buffer);
  std::memset(m_padding, 0, sizeof m_padding);
  m_padding[0] = 0x80;
}

void CQXF_MD5Block::Transform(const uint8_t block[64]) {
  uint32_t x[16];
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(x, block, sizeof x);
#else
  for (unsigned i = 0; i < 16; ++i) {
    x[i] = uint32_t{block[4 * i]} | (uint32_t{block[4 * i + 1]} << 8) |
           (uint32_t{block[4 * i + 2]} << 16) | (uint32_t{block[4 * i + 3]} << 24);
  }
#endif
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
#ifdef __OPTIMIZE_SIZE__
  // Built for size (the shipped Windows programs), the 64 steps run as one
  // loop that renames the registers after each step: a fifth of the code.
  for (unsigned step = 0; step < 64; ++step) {
    uint32_t mix;
    switch (step / 16) {
      case 0: mix = ((c ^ d) & b) ^ d; break;
      case 1: mix = (~d & c) + (d & b); break;
      case 2: mix = (c ^ d) ^ b; break;
      default: mix = (~d | b) ^ c; break;
    }
    const uint32_t next = b + Rotl(a + mix + x[WordIndex(step)] + kSine[step], kShift[step]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
#else
  AllSteps(a, b, c, d, x, std::make_integer_sequence<unsigned, 16>{});
#endif
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

void CQXF_MD5Block::Update(const uint8_t* data, uint32_t size) {
  uint32_t used = (m_count[0] >> 3) & 63;
  const uint32_t bitsLow = size << 3;
  m_count[0] += bitsLow;
  if (m_count[0] < bitsLow) ++m_count[1];
  m_count[1] += size >> 29;

  uint32_t i = 0;
  const uint32_t room = 64 - used;
  if (size >= room) {
    std::memcpy(m_buffer + used, data, room);
    Transform(m_buffer);
    for (i = room; i + 63 < size; i += 64) Transform(data + i);
    used = 0;
  }
  std::memcpy(m_buffer + used, data + i, size - i);
}

void CQXF_MD5Block::Final(uint8_t digest[kDigestSize]) {
  uint8_t bits[8];
  EncodeLittleEndian(bits, m_count, 2);
  const uint32_t used = (m_count[0] >> 3) & 63;
  Update(m_padding, used < 56 ? 56 - used : 120 - used);
  Update(bits, 8);
  EncodeLittleEndian(digest, m_state, 4);
}

bool CQXF_MD5Block::Process() {
  if (!Input() || InputSize() == 0) {
    SetError(qxerr::kDigestNoInput);
    return false;
  }
  if (!Output()) UseOwnOutput();
  if (!Output()) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  if (!ResizeOutput(kDigestSize)) return false;
  Update(Input(), InputSize());
  Final(Output()->GetData());
  return true;
}
