#pragma once
#include <cstdint>

#include "foundation/mem.h"
#include "graphics/rect.h"

namespace qxctl {

// One skin picture as a control read it: its window rectangle, the unpacked
// block and its pixels inside it (null when the picture was not found).
struct SkinPicture {
  QXRect rect{};
  CQXF_Mem buffer;
  const uint8_t* pixels = nullptr;
};

}  // namespace qxctl
