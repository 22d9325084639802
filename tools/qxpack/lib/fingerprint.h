#pragma once
#include <cstddef>
#include <cstdint>

namespace qxpack {

struct Fingerprint {
  uint8_t bytes[16] = {};
  bool operator==(const Fingerprint& other) const;
  bool operator!=(const Fingerprint& other) const { return !(*this == other); }
};

// A 128-bit fingerprint of bytes given in pieces, for telling whether bytes
// are the ones a build saw before. It runs some twenty times faster than
// MD5, so that looking at a whole package costs little against the digest
// it can spare. It is no digest: it catches accidental change (any change
// of the bytes or of their length gives another fingerprint but with a
// chance of 2^-64 or less), not bytes made on purpose to collide, which
// nobody gains from in a cache of one's own.
class Fingerprinter {
public:
  Fingerprinter();
  void Add(const void* data, size_t size);
  // The number as 8 bytes, most significant first.
  void AddNumber(uint64_t number);
  // What was added so far; adding may go on after.
  Fingerprint Finish() const;

private:
  static constexpr size_t kStripe = 32;
  void Stripe(uint64_t lanes[4], const uint8_t* stripe) const;

  uint64_t m_lanes[4];
  uint8_t m_pending[kStripe];
  size_t m_pendingSize = 0;
  uint64_t m_total = 0;
};

}  // namespace qxpack
