#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"

// A growable array of fixed-size elements in one CQXF_Mem. Slots not yet
// written, and slots an element left, are zero. Growing reallocates the
// storage, so element pointers obtained earlier become invalid.
class CQXF_Array : public CQXF_FrameWork {
public:
  CQXF_Array() : CQXF_Array(1) {}
  ~CQXF_Array() override;

  CQXF_Array(const CQXF_Array&) = delete;
  CQXF_Array& operator=(const CQXF_Array&) = delete;

  // Releases the storage; count and capacity 0.
  virtual void Clear();
  // Compare(a, b) > 0 means a sorts after b. The base array is not sorted: it
  // answers 1 for the same address, else 0.
  virtual int Compare(const void* a, const void* b) const;

  uint32_t GetCount() const { return m_count; }
  uint32_t GetCapacity() const { return m_capacity; }
  uint8_t GetElementSize() const { return m_elementSize; }

  // Existing elements are kept and new slots are zero. Shrinking below the
  // count drops the elements beyond it.
  bool SetCapacity(uint32_t capacity);
  // Copies one element from the pointer; grows by 10 slots when full.
  int32_t Add(const void* element);
  // Grows to index + 10 slots when the index is beyond the capacity; the count
  // becomes index + 1 if it was smaller.
  bool SetAt(uint32_t index, const void* element);
  // Null at or beyond the capacity; between count and capacity a zero slot.
  void* GetAt(uint32_t index) { return index < m_capacity ? Slot(index) : nullptr; }
  const void* GetAt(uint32_t index) const { return const_cast<CQXF_Array*>(this)->GetAt(index); }
  // An index at or beyond the count is ignored: there is nothing to remove.
  void RemoveAt(uint32_t index);
  // Exchange sort, ascending by Compare; equal elements may change order.
  bool Sort();

protected:
  explicit CQXF_Array(uint8_t elementSize);

  // Called with each element the array stops holding (removed, replaced or cut
  // off by a smaller capacity), so that an owning array can release it.
  virtual void DropElement(void* element) {}

private:
  uint8_t* Slot(uint32_t index) { return m_storage.GetData() + uint64_t{index} * m_elementSize; }
  bool GrowTo(uint64_t capacity);

  uint32_t m_capacity = 0;
  uint32_t m_count = 0;
  uint8_t m_elementSize;
  CQXF_Mem m_storage;
};
