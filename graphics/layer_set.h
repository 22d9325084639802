#pragma once
#include <cstdint>

#include "foundation/ptr_array.h"
#include "foundation/framework.h"
#include "foundation/mem.h"
#include "graphics/image.h"
#include "graphics/span_blend.h"

class CQXF_Layer;

// A window's stack of layers, index 0 at the bottom, composed rectangle by
// rectangle into one RGB frame of the window's size. The set does not own
// its layers; they must outlive their membership.
class CQXF_LayerSet : public CQXF_FrameWork {
public:
  bool Create(uint16_t width, uint16_t height);
  void Reset();
  // A frame of the new size with the same layers in it; its pixels are
  // composed anew. The set stays as it was when the frame cannot be made.
  bool Resize(uint16_t width, uint16_t height);

  // Index of the new layer, or -1.
  int32_t AddLayer(CQXF_Layer* layer);
  CQXF_Layer* GetLayer(uint32_t index) const;
  uint32_t GetLayerCount() const;

  // Blends the stack over (x0, y0, x1, y1), clamped to the frame; the lowest
  // layer reaching a row is copied as it is. Pixels that no layer covers keep
  // their previous content.
  bool Compose(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool ComposeLayer(uint32_t index);
  CQXF_Image* GetImage() { return &m_target; }

  // Off: every span goes through the plain per-pixel rules. Only a test that
  // checks the fast loops against them switches this off.
  void SetFastPaths(bool on) { m_fastPaths = on; }

private:
  // One drawn layer's part of the area being composed: plane pointers at its
  // first column in the layer's row 0, the rows and columns it covers.
  struct LayerRun {
    const uint8_t* planes[4];  // alpha null for an RGB layer
    uint32_t stride;
    int32_t top;
    int32_t rowFirst, rowEnd;
    int32_t start, end;  // relative to the area's left edge
    uint8_t opacity;
  };

  // Pixels blended at a time: a block of the frame's rows this large and the
  // layers' rows over it stay in the first-level cache.
  static constexpr uint32_t kBlockPixels = 4096;

  static qxblend::Span SpanOf(const LayerRun& run, int32_t y);
  void ComposeRows(const qxblend::DestRows& dst, int32_t y, const LayerRun* runs);

  CQXF_Image m_target;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
  CQXF_PtrArray m_layers;
  uint32_t m_drawCount = 0;
  CQXF_Mem m_spans;
  bool m_fastPaths = true;
};
