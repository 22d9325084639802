#pragma once
#include <cstdint>

#include "foundation/mem.h"

// A fixed number of plain elements in a CQXF_Mem, for the working tables of
// the index builder: allocation goes through the framework's allocator and a
// failure is an answer (false), never an exception.
template <class T>
class CQXF_WorkArray {
public:
  bool Alloc(uint32_t count, bool zero = false) {
    const uint64_t bytes = uint64_t{count} * sizeof(T);
    if (bytes > 0xFFFFFFFFu) return false;
    const uint32_t n = static_cast<uint32_t>(bytes ? bytes : 1);
    return (zero ? m_mem.AllocZero(n) : m_mem.Alloc(n)) != nullptr;
  }
  T* Get() { return reinterpret_cast<T*>(m_mem.GetData()); }
  T& operator[](uint32_t i) { return Get()[i]; }

private:
  CQXF_Mem m_mem;
};
