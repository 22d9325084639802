#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "storage/path_index.h"

// Builds the path index of a container image: every reachable record's full
// path with the record's offset, in the order the array Sort leaves them. Every record is checked against the image first, so the
// readers that use the index never leave the image.
class CQXF_RecordWalk : public CQXF_FrameWork {
public:
  // image holds the whole container (head magic to tail magic) and size is
  // its length; recordCount comes from its header. Fails with code 113 when a
  // record, name or value runs past the records area, and with 17 when memory
  // runs out. The index is cleared first and holds the result on success.
  bool Build(const uint8_t* image, uint32_t size, uint32_t recordCount, CQXF_PathIndex& index);

  // Checks one record at offset against the records area [0, end): header,
  // name and (for kinds that carry one) value inside the record, the record
  // inside the area. Answers the record length or 0 when it does not fit.
  static uint32_t CheckRecord(const uint8_t* image, uint32_t offset, uint32_t end);
};
