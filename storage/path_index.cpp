#include "storage/path_index.h"

#include <cstring>

#include "foundation/error_manager.h"

void CQXF_PathIndex::Clear() {
  m_entries.Free();
  m_text.Free();
  m_count = 0;
  m_textSize = 0;
}

bool CQXF_PathIndex::Grow(CQXF_Mem& block, uint64_t wanted) {
  if (wanted <= block.GetSize()) return true;
  // Doubling keeps appends amortised constant; the limit is the block's own.
  uint64_t size = block.GetSize() < 64 ? 64 : block.GetSize();
  while (size < wanted) size *= 2;
  if (size > 0xFFFFFFFFu) size = wanted;
  if (size > 0xFFFFFFFFu || !block.Resize(static_cast<uint32_t>(size))) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  return true;
}

bool CQXF_PathIndex::Reserve(uint32_t entries, uint64_t text) {
  ClearError();
  return Grow(m_entries, uint64_t{entries} * sizeof(Entry)) && Grow(m_text, text);
}

CQXF_String CQXF_PathIndex::GetString(uint32_t i) const {
  if (i >= m_count) return CQXF_String();
  CQXF_String path;
  const uint32_t length = GetLength(i);
  char* chars = path.SetLength(length);
  if (chars && length) std::memcpy(chars, GetText(i), length);
  path.SetTag(GetOffset(i));
  return path;
}

bool CQXF_PathIndex::Append(uint32_t length, uint32_t offset, char*& text) {
  ClearError();
  if (!Grow(m_entries, (uint64_t{m_count} + 1) * sizeof(Entry)) ||
      !Grow(m_text, uint64_t{m_textSize} + length)) {
    return false;
  }
  Entries()[m_count++] = {offset, m_textSize, length};
  text = reinterpret_cast<char*>(m_text.GetData()) + m_textSize;
  m_textSize += length;
  return true;
}

bool CQXF_PathIndex::Add(const char* path, uint32_t length, uint32_t offset) {
  char* text = nullptr;
  if (!Append(length, offset, text)) return false;
  if (length) std::memcpy(text, path, length);
  return true;
}

uint32_t CQXF_PathIndex::LowerBound(const CQXF_IndexOrder::Key& key, uint32_t end) const {
  uint32_t lo = 0, hi = end;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (CQXF_IndexOrder::CompareKeys(GetKey(mid), key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

int32_t CQXF_PathIndex::Find(const char* path, uint32_t length) const {
  const CQXF_IndexOrder::Key key{reinterpret_cast<const uint8_t*>(path), length};
  const uint32_t at = LowerBound(key, m_count);
  return at < m_count && CQXF_IndexOrder::CompareKeys(GetKey(at), key) == 0 ? static_cast<int32_t>(at) : -1;
}

void CQXF_PathIndex::MoveLastTo(uint32_t at) {
  if (at + 1 >= m_count) return;
  Entry* e = Entries();
  const Entry last = e[m_count - 1];
  std::memmove(e + at + 1, e + at, (m_count - 1 - at) * sizeof(Entry));
  e[at] = last;
}

bool CQXF_PathIndex::Reorder(const uint32_t* order) {
  ClearError();
  if (m_count == 0) return true;
  CQXF_Mem moved;
  if (!moved.Alloc(m_entries.GetSize())) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  auto* out = reinterpret_cast<Entry*>(static_cast<void*>(moved.GetData()));
  for (uint32_t k = 0; k < m_count; ++k) out[k] = EntryAt(order[k]);
  m_entries.Swap(moved);
  return true;
}
