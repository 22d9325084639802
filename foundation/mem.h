#pragma once
#include <cstdint>

#include "foundation/framework.h"

// An owned byte block of exactly the size asked for: no spare capacity, no
// sharing. Growth policies belong to the classes built on it (strings, arrays).
class CQXF_Mem : public CQXF_FrameWork {
public:
  CQXF_Mem() = default;
  // Allocates like Alloc; a failure leaves code 17 in the new buffer.
  explicit CQXF_Mem(uint32_t size);
  ~CQXF_Mem() override;

  CQXF_Mem(const CQXF_Mem&) = delete;
  CQXF_Mem& operator=(const CQXF_Mem&) = delete;

  // Both release the current block first. A request for 0 bytes leaves the
  // buffer empty and answers null without an error code.
  uint8_t* Alloc(uint32_t size);
  uint8_t* AllocZero(uint32_t size);
  void Free();
  // Keeps the first min(old, new) bytes and zero-fills the rest; on failure the
  // old block stays as it was.
  bool Resize(uint32_t size);

  uint32_t GetSize() const { return m_size; }
  uint8_t* GetData() { return m_data; }
  const uint8_t* GetData() const { return m_data; }

  bool Fill(uint8_t value);
  bool FillRange(uint32_t pos, uint32_t count, uint8_t value);
  bool Zero() { return Fill(0); }

  // A count of 0 copies as much as fits. A source position beyond the source's
  // size, or a destination position beyond this size, copies nothing and fails
  // with code 2 (the caller's position was wrong; reading past the block would
  // be worse). The source may be this buffer itself.
  uint32_t CopyFrom(const CQXF_Mem& source, uint32_t sourcePos, uint32_t count);
  uint32_t CopyFrom(const CQXF_Mem& source, uint32_t sourcePos, uint32_t destPos, uint32_t count);
  // Here a count of 0 copies nothing; a position beyond the size fails with 2.
  uint32_t WriteAt(uint32_t pos, const void* data, uint32_t count);

  // Exchanges the blocks (not the error codes): how an owner replaces its
  // block by one it prepared aside, keeping the old one until that succeeded.
  void Swap(CQXF_Mem& other);

private:
  uint8_t* AllocateBlock(uint32_t size, bool zero);

  uint32_t m_size = 0;
  uint8_t* m_data = nullptr;
};
