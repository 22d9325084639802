#pragma once
#include <cstring>

#include "foundation/array.h"

namespace qxf {

// The value arrays of the framework: one element of type T per slot, ordered
// by T's own comparison (unsigned for bytes and words, signed for signed
// values).
template <typename T>
class ValueArray : public CQXF_Array {
public:
  ValueArray() : CQXF_Array(sizeof(T)) {}

  int32_t Add(T value) { return CQXF_Array::Add(&value); }
  bool SetAt(uint32_t index, T value) { return CQXF_Array::SetAt(index, &value); }
  // False when the slot does not exist (at or beyond the capacity).
  bool GetAt(uint32_t index, T& value) const {
    const void* slot = CQXF_Array::GetAt(index);
    if (!slot) return false;
    std::memcpy(&value, slot, sizeof(T));
    return true;
  }
  T GetAt(uint32_t index) const {
    T value{};
    GetAt(index, value);
    return value;
  }

  int Compare(const void* a, const void* b) const override {
    T x, y;
    std::memcpy(&x, a, sizeof(T));
    std::memcpy(&y, b, sizeof(T));
    return (x > y) - (x < y);
  }
};

}  // namespace qxf
