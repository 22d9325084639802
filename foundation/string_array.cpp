#include "foundation/string_array.h"

#include <cstring>

namespace {
const CQXF_String* Entry(const void* slot) {
  const CQXF_String* string;
  std::memcpy(&string, slot, sizeof string);
  return string;
}
}  // namespace

void CQXF_StringArray::Clear() {
  for (uint32_t i = 0; i < GetCount(); ++i) DropElement(CQXF_Array::GetAt(i));
  CQXF_Array::Clear();
}

void CQXF_StringArray::DropElement(void* element) {
  delete Entry(element);
  std::memset(element, 0, sizeof(CQXF_String*));
}

int CQXF_StringArray::Compare(const void* a, const void* b) const {
  const CQXF_String* x = Entry(a);
  const CQXF_String* y = Entry(b);
  // An empty slot counts as the empty string; the order is antisymmetric.
  if (y) return x ? y->Compare(*x) : y->Compare("");
  return x ? -x->Compare("") : 0;
}

int32_t CQXF_StringArray::Add(const CQXF_String& string, uint32_t tag) {
  // A string without a buffer is one whose construction ran out of memory;
  // storing it would turn that failure into an empty entry.
  if (string.GetCapacity() == 0) {
    SetError(string.HasError() ? string.GetError() : qxerr::kOutOfMemory);
    return -1;
  }
  return Adopt(new CQXF_String(string), tag);
}

int32_t CQXF_StringArray::Add(const char* text, uint32_t tag) {
  return Adopt(new CQXF_String(text), tag);
}

int32_t CQXF_StringArray::Adopt(CQXF_String* copy, uint32_t tag) {
  ClearError();
  if (!copy) {
    SetError(qxerr::kOutOfMemory);
    return -1;
  }
  if (copy->HasError()) {
    CopyError(*copy);
    delete copy;
    return -1;
  }
  copy->SetTag(tag);
  int32_t index = CQXF_Array::Add(&copy);
  if (index < 0) delete copy;
  return index;
}

CQXF_String* CQXF_StringArray::GetAt(uint32_t index) const {
  const void* slot = CQXF_Array::GetAt(index);
  return slot ? const_cast<CQXF_String*>(Entry(slot)) : nullptr;
}

CQXF_String CQXF_StringArray::GetString(uint32_t index) const {
  const CQXF_String* entry = index < GetCount() ? GetAt(index) : nullptr;
  return entry ? CQXF_String(*entry) : CQXF_String();
}

int32_t CQXF_StringArray::Find(const CQXF_String& key, bool caseSensitive) const {
  // Compare answers +1 when the entry sorts before the key.
  auto order = [&](const CQXF_String& entry) {
    return caseSensitive ? entry.Compare(key) : entry.CompareNoCase(key);
  };
  int64_t lo = 0;
  int64_t hi = int64_t{GetCount()} - 1;
  while (lo < hi) {
    int64_t mid = (lo + hi) / 2;
    const CQXF_String* entry = GetAt(static_cast<uint32_t>(mid));
    if (!entry) return -1;
    if (order(*entry) > 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (hi < lo) return -1;
  const CQXF_String* entry = GetAt(static_cast<uint32_t>(lo));
  return entry && order(*entry) == 0 ? static_cast<int32_t>(lo) : -1;
}
