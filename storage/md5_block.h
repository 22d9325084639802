#pragma once
#include <cstdint>
#include <cstring>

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

  // The whole context between Updates, so that a digest can be carried on
  // from where an earlier computation over the same leading bytes stood.
  struct State {
    uint32_t words[4];
    uint32_t count[2];   // bits fed so far, low word first
    uint8_t buffer[64];  // the first (count / 8) % 64 bytes are the block not yet transformed
  };
  State GetState() const {
    State state;
    std::memcpy(state.words, m_state, sizeof m_state);
    std::memcpy(state.count, m_count, sizeof m_count);
    std::memcpy(state.buffer, m_buffer, sizeof m_buffer);
    return state;
  }
  void SetState(const State& state) {
    std::memcpy(m_state, state.words, sizeof m_state);
    std::memcpy(m_count, state.count, sizeof m_count);
    std::memcpy(m_buffer, state.buffer, sizeof m_buffer);
  }

private:
  void Transform(const uint8_t block[64]);

  uint32_t m_state[4];
  uint32_t m_count[2];   // bits fed so far, low word first
  uint8_t m_buffer[64];
  uint8_t m_padding[64];
};
