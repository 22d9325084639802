#pragma once
#include <cstdint>

#include "foundation/string.h"

// The destination page's space line: what the package needs and what the
// chosen drive offers, freeMB being -1 when the drive is unknown.
CQXF_String FormatSpaceText(uint32_t requiredKB, int32_t freeMB);

// Whether the drive is known and has room for requiredKB.
bool SpaceSuffices(uint32_t requiredKB, int32_t freeMB);

// The kilobytes a plan of totalBytes needs, rounded down (and held to what
// the space line counts in).
uint32_t RequiredKB(uint64_t totalBytes);
