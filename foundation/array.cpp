#include "foundation/array.h"

#include <cstring>

namespace {
// Slots added at a time, so that filling an array element by element costs few
// reallocations.
constexpr uint32_t kGrowStep = 10;
}  // namespace

CQXF_Array::CQXF_Array(uint8_t elementSize) : m_elementSize(elementSize) {}

// The destructor runs after a derived array is gone, so an owning array
// releases its elements in its own destructor; this one only frees the storage.
CQXF_Array::~CQXF_Array() { CQXF_Array::Clear(); }

void CQXF_Array::Clear() {
  m_storage.Free();
  m_count = 0;
  m_capacity = 0;
}

int CQXF_Array::Compare(const void* a, const void* b) const { return a == b ? 1 : 0; }

bool CQXF_Array::GrowTo(uint64_t capacity) {
  if (capacity > UINT32_MAX) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  return SetCapacity(static_cast<uint32_t>(capacity));
}

bool CQXF_Array::SetCapacity(uint32_t capacity) {
  ClearError();
  uint64_t bytes = uint64_t{capacity} * m_elementSize;
  if (bytes > UINT32_MAX) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  // Elements cut off are dropped first, and their slots zeroed, so that a
  // failed resize leaves a consistent array.
  for (uint32_t i = capacity; i < m_count; ++i) {
    DropElement(Slot(i));
    std::memset(Slot(i), 0, m_elementSize);
  }
  if (capacity < m_count) m_count = capacity;
  if (!m_storage.Resize(static_cast<uint32_t>(bytes))) {
    CopyError(m_storage);
    return false;
  }
  m_capacity = capacity;
  return true;
}

int32_t CQXF_Array::Add(const void* element) {
  ClearError();
  if (m_count + uint64_t{1} > m_capacity && !GrowTo(uint64_t{m_capacity} + kGrowStep)) return -1;
  std::memcpy(Slot(m_count), element, m_elementSize);
  return static_cast<int32_t>(m_count++);
}

bool CQXF_Array::SetAt(uint32_t index, const void* element) {
  ClearError();
  if (index >= m_capacity && !GrowTo(uint64_t{index} + kGrowStep)) return false;
  uint8_t* slot = Slot(index);
  if (index < m_count && std::memcmp(slot, element, m_elementSize) != 0) DropElement(slot);
  std::memcpy(slot, element, m_elementSize);
  if (m_count < index + 1) m_count = index + 1;
  return true;
}

void CQXF_Array::RemoveAt(uint32_t index) {
  if (index >= m_count) return;
  DropElement(Slot(index));
  std::memmove(Slot(index), Slot(index + 1), uint64_t{m_count - index - 1} * m_elementSize);
  --m_count;
  std::memset(Slot(m_count), 0, m_elementSize);
}

bool CQXF_Array::Sort() {
  ClearError();
  if (m_count < 2) return true;
  CQXF_Mem temporary(m_elementSize);
  if (temporary.HasError()) {
    CopyError(temporary);
    return false;
  }
  uint8_t* swap = temporary.GetData();
  for (uint32_t a = 0; a + 1 < m_count; ++a) {
    for (uint32_t j = a + 1; j < m_count; ++j) {
      if (Compare(Slot(a), Slot(j)) > 0) {
        std::memcpy(swap, Slot(a), m_elementSize);
        std::memcpy(Slot(a), Slot(j), m_elementSize);
        std::memcpy(Slot(j), swap, m_elementSize);
      }
    }
  }
  return true;
}
