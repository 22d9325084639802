#include "tools/qxpack/lib/fingerprint.h"

#include <bit>
#include <cstring>

namespace qxpack {
namespace {

// Odd 64-bit constants with well-spread bits; a multiplication by an odd
// number is a bijection, so no step below ever merges two lane values.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// For a fixed lane value a bijection of the input word, and for a fixed
// word a bijection of the lane: a lane that once differs keeps differing
// whatever follows, unless a later difference cancels it by chance.
inline uint64_t Round(uint64_t lane, uint64_t word) {
  lane += word * kPrime2;
  lane = std::rotl(lane, 31);
  return lane * kPrime1;
}

inline uint64_t ReadWord(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

inline uint64_t Avalanche(uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

void PutWord(uint8_t* out, uint64_t word) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
}

}  // namespace

bool Fingerprint::operator==(const Fingerprint& other) const {
  return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
}

Fingerprinter::Fingerprinter()
    : m_lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1}, m_pending{} {}

void Fingerprinter::Stripe(uint64_t lanes[4], const uint8_t* stripe) const {
  lanes[0] = Round(lanes[0], ReadWord(stripe));
  lanes[1] = Round(lanes[1], ReadWord(stripe + 8));
  lanes[2] = Round(lanes[2], ReadWord(stripe + 16));
  lanes[3] = Round(lanes[3], ReadWord(stripe + 24));
}

void Fingerprinter::Add(const void* data, size_t size) {
  if (size == 0) return;  // an empty value may come without bytes (data null)
  const auto* p = static_cast<const uint8_t*>(data);
  m_total += size;
  if (m_pendingSize > 0) {
    const size_t n = size < kStripe - m_pendingSize ? size : kStripe - m_pendingSize;
    std::memcpy(m_pending + m_pendingSize, p, n);
    m_pendingSize += n;
    p += n;
    size -= n;
    if (m_pendingSize < kStripe) return;
    Stripe(m_lanes, m_pending);
    m_pendingSize = 0;
  }
  // Four lanes side by side: their rounds do not wait for one another.
  for (; size >= kStripe; p += kStripe, size -= kStripe) Stripe(m_lanes, p);
  std::memcpy(m_pending, p, size);
  m_pendingSize = size;
}

void Fingerprinter::AddNumber(uint64_t number) {
  uint8_t bytes[8];
  PutWord(bytes, number);
  Add(bytes, sizeof bytes);
}

Fingerprint Fingerprinter::Finish() const {
  uint64_t lanes[4] = {m_lanes[0], m_lanes[1], m_lanes[2], m_lanes[3]};
  if (m_pendingSize > 0) {
    // Padded with zeros: the total length, mixed in below, tells the padding
    // from bytes that were added.
    uint8_t last[kStripe] = {};
    std::memcpy(last, m_pending, m_pendingSize);
    Stripe(lanes, last);
  }
  // Two halves from every lane, each combined its own way.
  uint64_t high = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
  uint64_t low = std::rotl(lanes[0], 46) + std::rotl(lanes[1], 35) + std::rotl(lanes[2], 27) + std::rotl(lanes[3], 5);
  for (int i = 0; i < 4; ++i) {
    high = (high ^ Round(0, lanes[i])) * kPrime1 + kPrime4;
    low = (low ^ Round(kPrime5, lanes[3 - i])) * kPrime2 + kPrime3;
  }
  high = Avalanche(high ^ m_total);
  low = Avalanche(low + m_total * kPrime5);
  Fingerprint fingerprint;
  PutWord(fingerprint.bytes, high);
  PutWord(fingerprint.bytes + 8, low);
  return fingerprint;
}

}  // namespace qxpack
