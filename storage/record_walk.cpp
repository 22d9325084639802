#include "storage/record_walk.h"

#include <algorithm>
#include <cstring>

#include "foundation/stable_sort.h"
#include "storage/format.h"
#include "storage/index_order.h"
#include "storage/work_array.h"

namespace {

// Path text a walk may build. Paths grow with depth, so a deep chain of
// folders asks for memory quadratic in its length; no package comes near this.
constexpr uint64_t kMaxPathText = 64u << 20;

struct Record {
  uint32_t offset;
  uint32_t parent;
  uint32_t id;
  uint16_t nameLength;
  uint8_t kind;
};

struct Entry {
  uint32_t record;
  int32_t parentEntry;   // -1 for a top-level record
  uint32_t pathStart;    // into the path text
  uint32_t pathLength;
  uint32_t prefixLength; // the part of the path a child's path starts with
};

// A folder's children, found by parent id: one run of the records sorted by
// (parent id, file position).
struct Frame {
  uint32_t next;
  uint32_t end;
  uint32_t group;
  int32_t entry;
};

uint32_t UpToNul(const uint8_t* p, uint32_t n) {
  const void* nul = std::memchr(p, 0, n);
  return nul ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - p) : n;
}

// The working tables of one walk over a container's records, filled phase by
// phase: the records as read, the live ones by parent id, one entry per path
// found, and the path text those entries need. Every failure leaves its code
// in the status given.
class WalkTables {
public:
  WalkTables(const uint8_t* image, uint32_t end) : m_image(image), m_end(end) {}

  bool Alloc(uint32_t recordCount, CQXF_ErrorManager& status);
  // Checks every record against the records area, in file order, and sorts
  // the live ones by parent id.
  bool ReadRecords(uint32_t recordCount, CQXF_ErrorManager& status);
  // The run of children of parent id p: [first, last) of byParent; its first
  // index names the run for the walking flags.
  bool Children(uint32_t p, uint32_t& first, uint32_t& last);
  // Walks the folders depth first from the top-level run [first, last),
  // giving each path found an entry and its length.
  bool FindPaths(uint32_t first, uint32_t last, uint32_t recordCount, CQXF_ErrorManager& status);
  // Puts every path found into the index, in index order.
  bool FillIndex(CQXF_PathIndex& index, CQXF_ErrorManager& status);

private:
  const uint8_t* Name(const Record& rec) const { return m_image + rec.offset + qxfmt::kRecNameOffset; }
  bool AddByTree(const CQXF_IndexOrder::TreeEntry* tree, const uint32_t* order, CQXF_PathIndex& index,
                 CQXF_ErrorManager& status);
  bool AddBySortedPaths(CQXF_IndexOrder& sorter, uint32_t* order, CQXF_PathIndex& index,
                        CQXF_ErrorManager& status);

  const uint8_t* m_image;
  uint32_t m_end;
  CQXF_WorkArray<Record> m_records;
  CQXF_WorkArray<uint32_t> m_byParent;
  uint32_t m_live = 0;
  CQXF_WorkArray<Entry> m_entries;
  uint32_t m_count = 0;
  uint64_t m_text = 0;
  CQXF_WorkArray<Frame> m_stack;
  // One flag per run of children: set while that run is being walked.
  CQXF_WorkArray<bool> m_walking;
};

bool WalkTables::Alloc(uint32_t recordCount, CQXF_ErrorManager& status) {
  if (!m_records.Alloc(recordCount) || !m_byParent.Alloc(recordCount) || !m_entries.Alloc(recordCount) ||
      !m_stack.Alloc(recordCount + 1) || !m_walking.Alloc(recordCount, true)) {
    status.SetError(qxerr::kOutOfMemory);
    return false;
  }
  return true;
}

bool WalkTables::ReadRecords(uint32_t recordCount, CQXF_ErrorManager& status) {
  uint32_t offset = qxfmt::kRecordsOffset;
  for (uint32_t i = 0; i < recordCount; ++i) {
    const uint32_t length = CQXF_RecordWalk::CheckRecord(m_image, offset, m_end);
    if (length == 0) {
      status.SetError(qxerr::kNotContainer);
      return false;
    }
    const uint8_t* rec = m_image + offset;
    m_records[i] = {offset, qxfmt::GetU32(rec + qxfmt::kRecParentOffset), qxfmt::GetU32(rec + qxfmt::kRecIdOffset),
                    qxfmt::GetU16(rec + qxfmt::kRecNameLengthOffset), rec[qxfmt::kRecKindOffset]};
    if (m_records[i].kind != qxfmt::kKindDeleted) m_byParent[m_live++] = i;
    offset += qxfmt::kRecLengthFieldSize + length;
  }
  // byParent is in file order, so a stable sort by parent id alone keeps each
  // run of children in file order; it also runs in near-linear time on the
  // long sorted stretches that packages are made of.
  Record* records = m_records.Get();
  if (!qxf::StableSort(m_byParent.Get(), m_live,
                       [records](uint32_t a, uint32_t b) { return records[a].parent < records[b].parent; })) {
    status.SetError(qxerr::kOutOfMemory);
    return false;
  }
  return true;
}

bool WalkTables::Children(uint32_t p, uint32_t& first, uint32_t& last) {
  const Record* records = m_records.Get();
  const uint32_t* begin = m_byParent.Get();
  const uint32_t* lo = std::lower_bound(begin, begin + m_live, p,
                                        [records](uint32_t r, uint32_t v) { return records[r].parent < v; });
  const uint32_t* hi = std::upper_bound(lo, begin + m_live, p,
                                        [records](uint32_t v, uint32_t r) { return v < records[r].parent; });
  first = static_cast<uint32_t>(lo - begin);
  last = static_cast<uint32_t>(hi - begin);
  return first != last;
}

bool WalkTables::FindPaths(uint32_t first, uint32_t last, uint32_t recordCount, CQXF_ErrorManager& status) {
  // The walk visits folders depth first and children in file order, as the
  // rescanning walk does. Ids are meant to be unique; when they repeat, every
  // folder of an id lists every record that names it as parent, and a folder
  // whose id is already being walked above it would walk forever: it gets no
  // path, nor does anything below it through it.
  uint32_t depth = 0;
  m_stack[depth++] = {first, last, first, -1};
  m_walking[first] = true;
  while (depth > 0) {
    Frame& top = m_stack[depth - 1];
    if (top.next == top.end) {
      m_walking[top.group] = false;
      --depth;
      continue;
    }
    const uint32_t r = m_byParent[top.next++];
    const Record& rec = m_records[r];
    const bool folder = rec.kind == qxfmt::kKindFolder;
    const bool hasChildren = folder && Children(rec.id, first, last);
    if (hasChildren && m_walking[first]) continue;
    if (m_count == recordCount) {
      // More paths than records: only repeated ids can do this.
      status.SetError(qxerr::kNotContainer);
      return false;
    }
    const uint8_t* name = Name(rec);
    Entry& e = m_entries[m_count];
    e.record = r;
    e.parentEntry = top.entry;
    // Below an empty prefix (top level, or a folder with an empty name) the
    // path is the name itself.
    if (top.entry < 0 || m_entries[top.entry].pathLength == 0) {
      e.pathLength = rec.nameLength;
      e.prefixLength = UpToNul(name, rec.nameLength);
    } else {
      // Names are joined with the C runtime's "%s>%s", which ends each part
      // at its first NUL; kept so that such names resolve as they always did.
      e.pathLength = m_entries[top.entry].prefixLength + 1 + UpToNul(name, rec.nameLength);
      e.prefixLength = e.pathLength;
    }
    m_text += e.pathLength;
    if (m_text > kMaxPathText) {
      status.SetError(qxerr::kNotContainer);
      return false;
    }
    const int32_t self = static_cast<int32_t>(m_count++);
    if (hasChildren) {
      m_stack[depth++] = {first, last, first, self};
      m_walking[first] = true;
    }
  }
  return true;
}

bool WalkTables::FillIndex(CQXF_PathIndex& index, CQXF_ErrorManager& status) {
  CQXF_WorkArray<uint32_t> order;
  CQXF_WorkArray<CQXF_IndexOrder::TreeEntry> tree;
  if (!order.Alloc(m_count) || !tree.Alloc(m_count)) {
    status.SetError(qxerr::kOutOfMemory);
    return false;
  }
  for (uint32_t i = 0; i < m_count; ++i) {
    const Record& rec = m_records[m_entries[i].record];
    tree[i] = {m_entries[i].parentEntry, Name(rec), rec.nameLength};
  }
  CQXF_IndexOrder sorter;
  bool byTree = false;
  if (!sorter.ComputeFromTree(tree.Get(), m_count, order.Get(), byTree)) {
    status.CopyError(sorter);
    return false;
  }
  if (!index.Reserve(m_count, m_text)) {
    status.CopyError(index);
    return false;
  }
  return byTree ? AddByTree(tree.Get(), order.Get(), index, status)
                : AddBySortedPaths(sorter, order.Get(), index, status);
}

// Fills the index in the order found from the tree, each path made from its
// parent's; a failure leaves the index empty.
bool WalkTables::AddByTree(const CQXF_IndexOrder::TreeEntry* tree, const uint32_t* order, CQXF_PathIndex& index,
                           CQXF_ErrorManager& status) {
  // A folder comes before everything below it in index order, so each path
  // is its parent's indexed path, ">" and its name.
  CQXF_WorkArray<uint32_t> indexed;
  if (!indexed.Alloc(m_count)) {
    status.SetError(qxerr::kOutOfMemory);
    return false;
  }
  for (uint32_t k = 0; k < m_count; ++k) {
    const uint32_t e = order[k];
    const CQXF_IndexOrder::TreeEntry& t = tree[e];
    const bool hasParent = t.parent >= 0;
    const uint32_t parent = hasParent ? indexed[static_cast<uint32_t>(t.parent)] : 0;
    const uint32_t prefix = hasParent ? index.GetLength(parent) + 1 : 0;
    char* chars = nullptr;
    if (!index.Append(prefix + t.nameLength, m_records[m_entries[e].record].offset, chars)) {
      status.CopyError(index);
      index.Clear();
      return false;
    }
    // The parent's text is looked up after the append, which may move it.
    if (hasParent) {
      if (prefix > 1) std::memcpy(chars, index.GetText(parent), prefix - 1);
      chars[prefix - 1] = qxfmt::kPathSeparator;
    }
    if (t.nameLength) std::memcpy(chars + prefix, t.name, t.nameLength);
    indexed[e] = k;
  }
  return true;
}

// Where the tree cannot give the order, every path is written out whole and
// the paths themselves are sorted.
bool WalkTables::AddBySortedPaths(CQXF_IndexOrder& sorter, uint32_t* order, CQXF_PathIndex& index,
                                  CQXF_ErrorManager& status) {
  CQXF_WorkArray<uint8_t> paths;
  CQXF_WorkArray<CQXF_IndexOrder::Key> keys;
  if (!paths.Alloc(static_cast<uint32_t>(m_text)) || !keys.Alloc(m_count)) {
    status.SetError(qxerr::kOutOfMemory);
    return false;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < m_count; ++i) {
    Entry& e = m_entries[i];
    const Record& rec = m_records[e.record];
    const uint8_t* name = Name(rec);
    e.pathStart = at;
    uint8_t* out = paths.Get() + at;
    if (e.parentEntry < 0 || m_entries[e.parentEntry].pathLength == 0) {
      std::memcpy(out, name, rec.nameLength);
    } else {
      const Entry& parent = m_entries[e.parentEntry];
      std::memcpy(out, paths.Get() + parent.pathStart, parent.prefixLength);
      out[parent.prefixLength] = qxfmt::kPathSeparator;
      std::memcpy(out + parent.prefixLength + 1, name, e.pathLength - parent.prefixLength - 1);
    }
    at += e.pathLength;
    keys[i] = {paths.Get() + e.pathStart, e.pathLength};
  }
  if (!sorter.Compute(keys.Get(), m_count, order)) {
    status.CopyError(sorter);
    return false;
  }
  for (uint32_t k = 0; k < m_count; ++k) {
    const CQXF_IndexOrder::Key& key = keys[order[k]];
    if (!index.Add(reinterpret_cast<const char*>(key.data), key.size, m_records[m_entries[order[k]].record].offset)) {
      status.CopyError(index);
      index.Clear();
      return false;
    }
  }
  return true;
}

}  // namespace

uint32_t CQXF_RecordWalk::CheckRecord(const uint8_t* image, uint32_t offset, uint32_t end) {
  if (offset > end || end - offset < qxfmt::kRecHeaderSize) return 0;
  const uint8_t* rec = image + offset;
  const uint32_t length = qxfmt::GetU32(rec + qxfmt::kRecLengthOffset);
  if (length > end - offset - qxfmt::kRecLengthFieldSize) return 0;
  if (length < qxfmt::kRecFixedLength) return 0;
  const uint8_t kind = rec[qxfmt::kRecKindOffset];
  if (kind == qxfmt::kKindDeleted) return length;
  const uint32_t nameLength = qxfmt::GetU16(rec + qxfmt::kRecNameLengthOffset);
  if (nameLength > length - qxfmt::kRecFixedLength) return 0;
  const uint32_t area = length - qxfmt::kRecFixedLength - nameLength;
  const uint32_t fixed = qxfmt::FixedValueSize(kind);
  if (fixed > area) return 0;
  if (qxfmt::HasLengthField(kind)) {
    const uint32_t valueLength = qxfmt::GetU32(rec + qxfmt::kRecNameOffset + nameLength);
    if (valueLength > area - fixed) return 0;
  }
  return length;
}

bool CQXF_RecordWalk::Build(const uint8_t* image, uint32_t size, uint32_t recordCount,
                            CQXF_PathIndex& index) {
  ClearError();
  index.Clear();
  if (size < qxfmt::kEmptyContainerSize) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  const uint32_t end = size - qxfmt::kTailMagicSize;
  if (recordCount > (end - qxfmt::kRecordsOffset) / qxfmt::kRecHeaderSize) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  if (recordCount == 0) return true;

  WalkTables tables(image, end);
  if (!tables.Alloc(recordCount, *this) || !tables.ReadRecords(recordCount, *this)) return false;
  uint32_t first, last;
  if (!tables.Children(qxfmt::kTopLevelParent, first, last)) return true;
  return tables.FindPaths(first, last, recordCount, *this) && tables.FillIndex(index, *this);
}
