#pragma once
#include <cstdint>

#include "foundation/array.h"
#include "foundation/string.h"

// An array of owned strings, each with a 32-bit tag (the storage's path index
// keeps a record offset in it). Sorted by Sort, it answers Find by binary
// search. Empty slots read as the empty string.
class CQXF_StringArray : public CQXF_Array {
public:
  CQXF_StringArray() : CQXF_Array(sizeof(CQXF_String*)) {}
  ~CQXF_StringArray() override { Clear(); }

  // Deletes every string, then releases the storage.
  void Clear() override;
  // The string order with its sign turned round, so that > 0 means a sorts
  // after b, as for every array.
  int Compare(const void* a, const void* b) const override;

  // Stores a new copy of the string with the given tag.
  int32_t Add(const CQXF_String& string, uint32_t tag);
  int32_t Add(const char* text, uint32_t tag);
  // A copy of the entry, tag included; the empty string for an empty slot or
  // an index at or beyond the count.
  CQXF_String GetString(uint32_t index) const;
  // The entry itself, owned by the array; null for an empty slot.
  CQXF_String* GetAt(uint32_t index) const;
  // Binary search on an array sorted by Sort; with equal keys the first of them.
  int32_t Find(const CQXF_String& key, bool caseSensitive) const;

protected:
  void DropElement(void* element) override;

private:
  int32_t Adopt(CQXF_String* copy, uint32_t tag);
};
