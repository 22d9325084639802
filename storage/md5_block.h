#pragma once
#include <cstdint>

#include "storage/block_processor.h"

// MD5 (RFC 1321) of the whole input; the output receives the 16 digest bytes.
// The context is set up only at construction, so one processor computes one
// digest.
class CQXF_MD5Block : public CQXF_BlockProcessor {
public:
  static constexpr uint32_t kDigestSize = 16;

  CQXF_MD5Block();
  bool Process() override;

  // The digest of input given in pieces, for data too large to hold at once:
  // Update for each piece in order, then Final once.
  void Update(const uint8_t* data, uint32_t size);
  void Final(uint8_t digest[kDigestSize]);

private:
  void Transform(const uint8_t block[64]);

  uint32_t m_state[4];
  uint32_t m_count[2];   // bits fed so far, low word first
  uint8_t m_buffer[64];
  uint8_t m_padding[64];
};
