// Image blocks come from the package: any bytes must load or fail cleanly,
// and a loaded layer must compose anywhere in a frame, and convert into the
// offscreen bitmap from anywhere, without reading or writing outside its
// planes.
#include <cstddef>
#include <cstdint>

#include "graphics/layer.h"
#include "graphics/layer_set.h"
#include "graphics/offscreen_bitmap.h"
#include "platform/platform.h"
#include "platform/sim/clock.h"
#include "platform/sim/sim_gui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQXF_Layer layer;
  if (!layer.LoadImageBlock(data, static_cast<uint32_t>(size))) return 0;
  CQXF_LayerSet set;
  if (!set.Create(64, 48)) return 0;
  CQXF_Layer under;
  if (!under.Create(-3, -2, 70, 30)) return 0;
  under.Fill(0x80402010, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  set.AddLayer(&under);
  set.AddLayer(&layer);
  // The body's first byte picks the opacity, so every blending rule runs.
  layer.SetOpacity(size > 8 ? data[8] : 255);
  set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  set.ComposeLayer(1);
  layer.DropAlpha();
  set.Compose(-5, -5, 40, 40);

  static qxsim::VirtualClock clock;
  static qxsim::SimGui gui(clock);
  qxp::SetGui(&gui);
  CQXF_OffscreenBitmap bitmap;
  if (bitmap.Create(40, 30)) {
    // The layer's own position as the source corner: anywhere in 16 bits.
    const QXRect b = layer.GetBounds();
    bitmap.CopyFrom(layer, b.x0, b.y0, -b.x0 / 4, -b.y0 / 4, 50, 40);
    bitmap.CopyFrom(*set.GetImage(), kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  }
  bitmap.Release();
  qxp::SetGui(nullptr);
  return 0;
}
