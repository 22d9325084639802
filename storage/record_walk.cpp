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

// Fills the index in the order found from the tree, each path made from its
// parent's; a failure leaves its code in `error` and the index empty.
bool AddByTree(const CQXF_IndexOrder::TreeEntry* tree, const uint32_t* order, uint32_t count,
               const Record* records, const Entry* entries, CQXF_PathIndex& index, uint16_t& error) {
  // A folder comes before everything below it in index order, so each path
  // is its parent's indexed path, ">" and its name.
  CQXF_WorkArray<uint32_t> indexed;
  if (!indexed.Alloc(count)) {
    error = qxerr::kOutOfMemory;
    return false;
  }
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t e = order[k];
    const CQXF_IndexOrder::TreeEntry& t = tree[e];
    const bool hasParent = t.parent >= 0;
    const uint32_t parent = hasParent ? indexed[static_cast<uint32_t>(t.parent)] : 0;
    const uint32_t prefix = hasParent ? index.GetLength(parent) + 1 : 0;
    char* chars = nullptr;
    if (!index.Append(prefix + t.nameLength, records[entries[e].record].offset, chars)) {
      error = index.GetError();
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

  CQXF_WorkArray<Record> records;
  CQXF_WorkArray<uint32_t> byParent;
  CQXF_WorkArray<Entry> entries;
  CQXF_WorkArray<Frame> stack;
  // One flag per run of children: set while that run is being walked.
  CQXF_WorkArray<bool> walking;
  if (!records.Alloc(recordCount) || !byParent.Alloc(recordCount) || !entries.Alloc(recordCount) ||
      !stack.Alloc(recordCount + 1) || !walking.Alloc(recordCount, true)) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }

  uint32_t live = 0;
  uint32_t offset = qxfmt::kRecordsOffset;
  for (uint32_t i = 0; i < recordCount; ++i) {
    const uint32_t length = CheckRecord(image, offset, end);
    if (length == 0) {
      SetError(qxerr::kNotContainer);
      return false;
    }
    const uint8_t* rec = image + offset;
    records[i] = {offset, qxfmt::GetU32(rec + qxfmt::kRecParentOffset), qxfmt::GetU32(rec + qxfmt::kRecIdOffset),
                  qxfmt::GetU16(rec + qxfmt::kRecNameLengthOffset), rec[qxfmt::kRecKindOffset]};
    if (records[i].kind != qxfmt::kKindDeleted) byParent[live++] = i;
    offset += qxfmt::kRecLengthFieldSize + length;
  }
  // byParent is in file order, so a stable sort by parent id alone keeps each
  // run of children in file order; it also runs in near-linear time on the
  // long sorted stretches that packages are made of.
  if (!qxf::StableSort(byParent.Get(), live,
                       [&records](uint32_t a, uint32_t b) { return records[a].parent < records[b].parent; })) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  // The run of children of parent id p: [first, end) of byParent; its first
  // index names the run for the walking flags.
  auto run = [&](uint32_t p, uint32_t& first, uint32_t& last) {
    const uint32_t* begin = byParent.Get();
    const uint32_t* lo = std::lower_bound(begin, begin + live, p,
                                          [&records](uint32_t r, uint32_t v) { return records[r].parent < v; });
    const uint32_t* hi = std::upper_bound(lo, begin + live, p,
                                          [&records](uint32_t v, uint32_t r) { return v < records[r].parent; });
    first = static_cast<uint32_t>(lo - begin);
    last = static_cast<uint32_t>(hi - begin);
    return first != last;
  };

  // The walk visits folders depth first and children in file order, as the
  // rescanning walk does. Ids are meant to be unique; when they repeat, every
  // folder of an id lists every record that names it as parent, and a folder
  // whose id is already being walked above it would walk forever: it gets no
  // path, nor does anything below it through it.
  uint32_t count = 0;
  uint64_t text = 0;
  uint32_t depth = 0;
  uint32_t first, last;
  if (!run(qxfmt::kTopLevelParent, first, last)) return true;
  stack[depth++] = {first, last, first, -1};
  walking[first] = true;
  while (depth > 0) {
    Frame& top = stack[depth - 1];
    if (top.next == top.end) {
      walking[top.group] = false;
      --depth;
      continue;
    }
    const uint32_t r = byParent[top.next++];
    const Record& rec = records[r];
    const bool folder = rec.kind == qxfmt::kKindFolder;
    const bool hasChildren = folder && run(rec.id, first, last);
    if (hasChildren && walking[first]) continue;
    if (count == recordCount) {
      // More paths than records: only repeated ids can do this.
      SetError(qxerr::kNotContainer);
      return false;
    }
    const uint8_t* name = image + rec.offset + qxfmt::kRecNameOffset;
    Entry& e = entries[count];
    e.record = r;
    e.parentEntry = top.entry;
    // Below an empty prefix (top level, or a folder with an empty name) the
    // path is the name itself.
    if (top.entry < 0 || entries[top.entry].pathLength == 0) {
      e.pathLength = rec.nameLength;
      e.prefixLength = UpToNul(name, rec.nameLength);
    } else {
      // Names are joined with the C runtime's "%s>%s", which ends each part
      // at its first NUL; kept so that such names resolve as they always did.
      e.pathLength = entries[top.entry].prefixLength + 1 + UpToNul(name, rec.nameLength);
      e.prefixLength = e.pathLength;
    }
    text += e.pathLength;
    if (text > kMaxPathText) {
      SetError(qxerr::kNotContainer);
      return false;
    }
    const int32_t self = static_cast<int32_t>(count++);
    if (hasChildren) {
      stack[depth++] = {first, last, first, self};
      walking[first] = true;
    }
  }

  CQXF_WorkArray<uint32_t> order;
  CQXF_WorkArray<CQXF_IndexOrder::TreeEntry> tree;
  if (!order.Alloc(count) || !tree.Alloc(count)) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const Record& rec = records[entries[i].record];
    tree[i] = {entries[i].parentEntry, image + rec.offset + qxfmt::kRecNameOffset, rec.nameLength};
  }
  CQXF_IndexOrder sorter;
  bool byTree = false;
  if (!sorter.ComputeFromTree(tree.Get(), count, order.Get(), byTree)) {
    CopyError(sorter);
    return false;
  }
  if (!index.Reserve(count, text)) {
    CopyError(index);
    return false;
  }
  if (byTree) {
    uint16_t error = qxerr::kNone;
    if (AddByTree(tree.Get(), order.Get(), count, records.Get(), entries.Get(), index, error)) return true;
    SetError(error);
    return false;
  }

  CQXF_WorkArray<uint8_t> paths;
  CQXF_WorkArray<CQXF_IndexOrder::Key> keys;
  if (!paths.Alloc(static_cast<uint32_t>(text)) || !keys.Alloc(count)) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Entry& e = entries[i];
    const Record& rec = records[e.record];
    const uint8_t* name = image + rec.offset + qxfmt::kRecNameOffset;
    e.pathStart = at;
    uint8_t* out = paths.Get() + at;
    if (e.parentEntry < 0 || entries[e.parentEntry].pathLength == 0) {
      std::memcpy(out, name, rec.nameLength);
    } else {
      const Entry& parent = entries[e.parentEntry];
      std::memcpy(out, paths.Get() + parent.pathStart, parent.prefixLength);
      out[parent.prefixLength] = qxfmt::kPathSeparator;
      std::memcpy(out + parent.prefixLength + 1, name, e.pathLength - parent.prefixLength - 1);
    }
    at += e.pathLength;
    keys[i] = {paths.Get() + e.pathStart, e.pathLength};
  }
  if (!sorter.Compute(keys.Get(), count, order.Get())) {
    CopyError(sorter);
    return false;
  }
  for (uint32_t k = 0; k < count; ++k) {
    const CQXF_IndexOrder::Key& key = keys[order[k]];
    if (!index.Add(reinterpret_cast<const char*>(key.data), key.size, records[entries[order[k]].record].offset)) {
      CopyError(index);
      index.Clear();
      return false;
    }
  }
  return true;
}

