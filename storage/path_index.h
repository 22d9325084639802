#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"
#include "foundation/string.h"
#include "storage/index_order.h"

// The storage's path index: every path with its record's offset, in index
// order. The paths live side by side in one text block and the entries in
// another, rather than as a string object and a buffer per record, so that
// opening a large container makes two allocations instead of two per record
// and hands back as little memory as that to the system on close.
class CQXF_PathIndex : public CQXF_FrameWork {
public:
  void Clear();
  // Room for `entries` entries and `text` bytes of paths; only a hint, the
  // blocks grow past it as paths are added.
  bool Reserve(uint32_t entries, uint64_t text);

  uint32_t GetCount() const { return m_count; }
  uint32_t GetOffset(uint32_t i) const { return EntryAt(i).offset; }
  uint32_t GetLength(uint32_t i) const { return EntryAt(i).length; }
  const char* GetText(uint32_t i) const {
    return reinterpret_cast<const char*>(m_text.GetData()) + EntryAt(i).start;
  }
  CQXF_IndexOrder::Key GetKey(uint32_t i) const {
    const Entry& e = EntryAt(i);
    return {m_text.GetData() + e.start, e.length};
  }
  // A copy of the path with the offset as its tag; empty beyond the count.
  CQXF_String GetString(uint32_t i) const;

  // Appends an entry of `length` bytes; `text` is where its text goes, to be
  // filled by the caller before the next change. False when memory runs out
  // (code 17).
  bool Append(uint32_t length, uint32_t offset, char*& text);
  bool Add(const char* path, uint32_t length, uint32_t offset);
  // The first entry equal to the path, by binary search in index order; -1
  // when there is none.
  int32_t Find(const char* path, uint32_t length) const;
  // The first of entries [0, end) that does not sort before the key.
  uint32_t LowerBound(const CQXF_IndexOrder::Key& key, uint32_t end) const;
  // Moves the last entry to position `at`, the ones from there up by one.
  void MoveLastTo(uint32_t at);
  // order[k] is the position of the entry that goes to k; a permutation.
  bool Reorder(const uint32_t* order);

private:
  struct Entry {
    uint32_t offset;
    uint32_t start;
    uint32_t length;
  };
  Entry* Entries() { return reinterpret_cast<Entry*>(static_cast<void*>(m_entries.GetData())); }
  const Entry& EntryAt(uint32_t i) const {
    return reinterpret_cast<const Entry*>(static_cast<const void*>(m_entries.GetData()))[i];
  }
  bool Grow(CQXF_Mem& block, uint64_t wanted);

  CQXF_Mem m_entries;
  CQXF_Mem m_text;
  uint32_t m_count = 0;
  uint32_t m_textSize = 0;
};
