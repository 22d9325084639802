#pragma once
#include <cstdint>

#include "foundation/mem.h"
#include "graphics/rect.h"

class CQXF_Control;
class CQXF_Layer;

namespace qxctl {

// One skin picture as a control read it: its window rectangle, the unpacked
// block and its pixels inside it (null when the picture was not found).
struct SkinPicture {
  QXRect rect{};
  CQXF_Mem buffer;
  const uint8_t* pixels = nullptr;
};

// Creates layer at bounds and registers it in the control's window, above
// the layers already there. On failure the control takes the layer's or the
// window's code.
bool CreateControlLayer(CQXF_Control& control, CQXF_Layer& layer, const QXRect& bounds);

}  // namespace qxctl
