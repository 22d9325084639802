#include "foundation/mem.h"

#include <algorithm>
#include <cstring>
#include <utility>

CQXF_Mem::CQXF_Mem(uint32_t size) { Alloc(size); }

CQXF_Mem::~CQXF_Mem() { Free(); }

uint8_t* CQXF_Mem::AllocateBlock(uint32_t size, bool zero) {
  Free();
  ClearError();
  if (size == 0) return nullptr;
  auto* block = static_cast<uint8_t*>(qxf::Allocate(size));
  if (!block) {
    SetError(qxerr::kOutOfMemory);
    return nullptr;
  }
  if (zero) std::memset(block, 0, size);
  m_data = block;
  m_size = size;
  return m_data;
}

uint8_t* CQXF_Mem::Alloc(uint32_t size) { return AllocateBlock(size, false); }

uint8_t* CQXF_Mem::AllocZero(uint32_t size) { return AllocateBlock(size, true); }

void CQXF_Mem::Free() {
  qxf::Release(m_data);
  m_data = nullptr;
  m_size = 0;
}

bool CQXF_Mem::Resize(uint32_t size) {
  ClearError();
  if (size == m_size) return true;
  if (size == 0) {
    Free();
    return true;
  }
  auto* block = static_cast<uint8_t*>(qxf::Allocate(size));
  if (!block) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  uint32_t kept = std::min(m_size, size);
  if (kept != 0) std::memcpy(block, m_data, kept);
  std::memset(block + kept, 0, size - kept);
  qxf::Release(m_data);
  m_data = block;
  m_size = size;
  return true;
}

bool CQXF_Mem::Fill(uint8_t value) {
  if (m_size == 0) {
    SetError(qxerr::kEmptyBuffer);
    return false;
  }
  std::memset(m_data, value, m_size);
  ClearError();
  return true;
}

bool CQXF_Mem::FillRange(uint32_t pos, uint32_t count, uint8_t value) {
  if (m_size == 0 || pos >= m_size) {
    SetError(qxerr::kEmptyBuffer);
    return false;
  }
  std::memset(m_data + pos, value, std::min(count, m_size - pos));
  ClearError();
  return true;
}

uint32_t CQXF_Mem::CopyFrom(const CQXF_Mem& source, uint32_t sourcePos, uint32_t count) {
  return CopyFrom(source, sourcePos, 0, count);
}

uint32_t CQXF_Mem::CopyFrom(const CQXF_Mem& source, uint32_t sourcePos, uint32_t destPos,
                            uint32_t count) {
  if (m_size == 0 || sourcePos > source.m_size || destPos > m_size) {
    SetError(qxerr::kEmptyBuffer);
    return 0;
  }
  uint32_t n = std::min(source.m_size - sourcePos, m_size - destPos);
  if (count != 0 && count < n) n = count;
  ClearError();
  if (n == 0) return 0;
  std::memmove(m_data + destPos, source.m_data + sourcePos, n);
  return n;
}

uint32_t CQXF_Mem::WriteAt(uint32_t pos, const void* data, uint32_t count) {
  if (m_size == 0 || pos > m_size) {
    SetError(qxerr::kEmptyBuffer);
    return 0;
  }
  uint32_t n = std::min(count, m_size - pos);
  ClearError();
  if (n == 0) return 0;
  std::memmove(m_data + pos, data, n);
  return n;
}

void CQXF_Mem::Swap(CQXF_Mem& other) {
  std::swap(m_data, other.m_data);
  std::swap(m_size, other.m_size);
}
