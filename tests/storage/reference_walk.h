#pragma once
#include <cstdint>
#include <vector>
#include <algorithm>
#include <cstring>

#include "foundation/string.h"
#include "foundation/string_array.h"
#include "storage/format.h"

// The path index built the straightforward way: one rescan of every record
// per folder, paths joined with "%s>%s", then the array's own exchange sort.
// Only for small images of known-good shape (tests compare the storage's index
// with it). A folder whose id is already being walked is left out, which is
// the rule that keeps repeated ids from recursing for ever.
class ReferenceWalk {
public:
  ReferenceWalk(const uint8_t* image, uint32_t count) : m_image(image), m_count(count) {}

  void Build(CQXF_StringArray& index) {
    index.Clear();
    std::vector<uint32_t> walking{qxfmt::kTopLevelParent};
    Walk(CQXF_String(), qxfmt::kTopLevelParent, walking, index);
    index.Sort();
  }

private:
  void Walk(const CQXF_String& prefix, uint32_t parent, std::vector<uint32_t>& walking, CQXF_StringArray& index) {
    uint32_t offset = qxfmt::kRecordsOffset;
    for (uint32_t i = 0; i < m_count; ++i) {
      const uint8_t* rec = m_image + offset;
      const uint8_t kind = rec[qxfmt::kRecKindOffset];
      const uint32_t id = qxfmt::GetU32(rec + qxfmt::kRecIdOffset);
      if (qxfmt::GetU32(rec + qxfmt::kRecParentOffset) == parent && kind != qxfmt::kKindDeleted) {
        const bool loops = kind == qxfmt::kKindFolder &&
                           std::find(walking.begin(), walking.end(), id) != walking.end();
        if (!loops) {
          const uint16_t n = qxfmt::GetU16(rec + qxfmt::kRecNameLengthOffset);
          CQXF_String name;
          std::memcpy(name.SetLength(n), rec + qxfmt::kRecNameOffset, n);
          CQXF_String path;
          if (prefix.IsEmpty()) path = name;
          else path.Format("%s>%s", prefix.GetBuffer(), name.GetBuffer());
          index.Add(path, offset);
          if (kind == qxfmt::kKindFolder) {
            walking.push_back(id);
            Walk(path, id, walking, index);
            walking.pop_back();
          }
        }
      }
      offset += qxfmt::kRecLengthFieldSize + qxfmt::GetU32(rec);
    }
  }

  const uint8_t* m_image;
  uint32_t m_count;
};
