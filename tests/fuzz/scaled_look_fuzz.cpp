// A look block from the package taken to a display scale: any bytes must
// scale or fail cleanly, and what scales must be a block that fits its own
// layout, so that the controls and the window can read it as they read a 1×
// one. The first byte picks the form, whether the block is a double one, and
// the scale.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/mem.h"
#include "graphics/display_scale.h"
#include "graphics/scaled_look.h"
#include "storage/skin_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  const auto form = static_cast<qxschema::LookForm>(pick % 3);
  const bool isDouble = (pick / 3) % 2 != 0;
  const uint32_t dpi = qxgfx::kSupportedDpis[(pick / 6) % std::size(qxgfx::kSupportedDpis)];
  CQXF_Mem out;
  CQXF_ErrorManager failure;
  if (!qxgfx::ScaleLookBlock(data + 1, static_cast<uint32_t>(size - 1), form, isDouble, dpi, out,
                             failure)) {
    return 0;
  }
  const unsigned planes =
      form == qxschema::LookForm::kImage ? qxskin::kImagePlanes : qxskin::kMaskPlanes;
  qxskin::ImageRect rect;
  if (!qxskin::ReadImageRect(out.GetData(), out.GetSize(), planes, rect) ||
      out.GetSize() != qxskin::kImageHeaderSize + uint64_t{planes} * (rect.right - rect.left) *
                                                      (rect.bottom - rect.top)) {
    std::abort();
  }
  return 0;
}
