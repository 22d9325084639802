#include "graphics/layer_set.h"

#include <algorithm>

#include "graphics/layer.h"
#include "graphics/span_blend.h"

bool CQXF_LayerSet::Create(uint16_t width, uint16_t height) {
  Reset();
  if (!m_target.Create(width, height, CQXF_Image::kRGB)) {
    CopyError(m_target);
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

bool CQXF_LayerSet::Resize(uint16_t width, uint16_t height) {
  CQXF_Image target;
  if (!target.Create(width, height, CQXF_Image::kRGB)) {
    CopyError(target);
    return false;
  }
  m_target.Swap(target);
  m_width = width;
  m_height = height;
  return true;
}

void CQXF_LayerSet::Reset() {
  m_width = 0;
  m_height = 0;
  m_layers.Clear();
  m_drawCount = 0;
  m_target.Release();
  m_spans.Free();
}

int32_t CQXF_LayerSet::AddLayer(CQXF_Layer* layer) {
  // Composing never allocates: room for one span per layer is made here, and
  // made aside, so that a layer that cannot get it leaves the set as it was.
  CQXF_Mem spans;
  if (!spans.Alloc((m_layers.GetCount() + 1) * sizeof(LayerRun))) {
    CopyError(spans);
    return -1;
  }
  const int32_t index = m_layers.Add(layer);
  if (index < 0) {
    CopyError(m_layers);
    return -1;
  }
  m_spans.Swap(spans);
  return index;
}

CQXF_Layer* CQXF_LayerSet::GetLayer(uint32_t index) const {
  if (index >= m_layers.GetCount()) return nullptr;
  return static_cast<CQXF_Layer*>(m_layers.GetAt(index));
}

uint32_t CQXF_LayerSet::GetLayerCount() const { return m_layers.GetCount(); }

bool CQXF_LayerSet::ComposeLayer(uint32_t index) {
  const CQXF_Layer* layer = GetLayer(index);
  if (!layer) return false;
  const QXRect b = layer->GetBounds();
  return Compose(b.x0, b.y0, b.x1, b.y1);
}

bool CQXF_LayerSet::Compose(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ClearError();
  if (!m_target.GetPixels() || m_target.GetPlaneCount() < 3) {
    SetError(qxerr::kEmptyBuffer);
    return false;
  }
  if (m_layers.GetCount() == 0) return true;
  // The target's own size bounds every write, whatever was done to it
  // through GetImage.
  const int32_t width = m_target.GetWidth();
  const int32_t height = m_target.GetHeight();
  if (x0 == kNoCoord && y0 == kNoCoord && x1 == kNoCoord && y1 == kNoCoord) {
    x0 = 0;
    y0 = 0;
    x1 = width;
    y1 = height;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  if (x0 >= x1 || y0 >= y1) return true;

  // The draw list keeps stack order; each drawn layer's part of the area is
  // worked out once here, so that a row only offsets its pointers. All of it
  // in 32 bits: a layer placed near the 16-bit limits never wraps into the
  // frame.
  auto* runs = static_cast<LayerRun*>(static_cast<void*>(m_spans.GetData()));
  m_drawCount = 0;
  for (uint32_t i = 0; i < m_layers.GetCount(); ++i) {
    CQXF_Layer* layer = GetLayer(i);
    if (!layer || !layer->IsVisible() || layer->GetOpacity() == 0 || !layer->GetPixels()) continue;
    const QXRect b = layer->GetBounds();
    const int32_t cx0 = std::max(x0, b.x0), cx1 = std::min(x1, b.x1);
    const int32_t cy0 = std::max(y0, b.y0), cy1 = std::min(y1, b.y1);
    if (cx0 >= cx1 || cy0 >= cy1) continue;
    LayerRun& run = runs[m_drawCount++];
    const auto column = static_cast<uint32_t>(cx0 - b.x0);
    for (uint32_t k = 0; k < 4; ++k) {
      const uint8_t* plane = layer->GetPlane(k);
      run.planes[k] = plane ? plane + column : nullptr;
    }
    run.stride = layer->GetWidth();
    run.top = b.y0;
    run.rowFirst = cy0;
    run.rowEnd = cy1;
    run.start = cx0 - x0;
    run.end = cx1 - x0;
    run.opacity = layer->GetOpacity();
  }
  if (m_drawCount == 0) return true;
  // The area goes by bands of rows that the same layers reach, a few rows
  // at a time: each blending call then covers all of them, and the frame's
  // rows stay in the cache from one layer to the next.
  const uint32_t frameWidth = m_target.GetWidth();
  const auto rowsAtOnce = static_cast<int32_t>(std::max<uint32_t>(1, kBlockPixels / uint32_t(x1 - x0)));
  uint8_t* frame[3];
  for (uint32_t k = 0; k < 3; ++k) frame[k] = m_target.GetPlane(k);
  for (int32_t y = y0; y < y1;) {
    int32_t bandEnd = y1;
    for (uint32_t i = 0; i < m_drawCount; ++i) {
      const LayerRun& run = runs[i];
      if (run.rowFirst > y) {
        bandEnd = std::min(bandEnd, run.rowFirst);
      } else if (run.rowEnd > y) {
        bandEnd = std::min(bandEnd, run.rowEnd);
      }
    }
    for (; y < bandEnd; y += rowsAtOnce) {
      const uint32_t at = static_cast<uint32_t>(y) * frameWidth + static_cast<uint32_t>(x0);
      const qxblend::DestRows dst{{frame[0] + at, frame[1] + at, frame[2] + at},
                                  frameWidth,
                                  static_cast<uint32_t>(std::min(rowsAtOnce, bandEnd - y))};
      ComposeRows(dst, y, runs);
    }
    y = bandEnd;
  }
  return true;
}

inline qxblend::Span CQXF_LayerSet::SpanOf(const LayerRun& run, int32_t y) {
  const uint32_t offset = static_cast<uint32_t>(y - run.top) * run.stride;
  return qxblend::Span{{run.planes[0] + offset, run.planes[1] + offset, run.planes[2] + offset},
                       run.planes[3] ? run.planes[3] + offset : nullptr,
                       run.stride,
                       run.start,
                       run.end,
                       run.opacity};
}

// Blends the drawn layers that reach rows y onwards bottom to top; the
// lowest of them is copied as it is, together with the one above it where
// BlendOverCopy can take both in one pass.
void CQXF_LayerSet::ComposeRows(const qxblend::DestRows& dst, int32_t y, const LayerRun* runs) {
  const LayerRun* lowest = nullptr;
  bool lowestPending = false;
  for (uint32_t i = 0; i < m_drawCount; ++i) {
    const LayerRun& run = runs[i];
    if (y < run.rowFirst || y >= run.rowEnd) continue;
    if (!lowest) {
      lowest = &run;
      lowestPending = true;
      continue;
    }
    if (lowestPending) {
      lowestPending = false;
      if (m_fastPaths && qxblend::BlendOverCopy(dst, SpanOf(*lowest, y), SpanOf(run, y))) continue;
      qxblend::CopySpan(dst, SpanOf(*lowest, y));
    }
    qxblend::BlendSpan(dst, SpanOf(run, y), m_fastPaths);
  }
  if (lowestPending) qxblend::CopySpan(dst, SpanOf(*lowest, y));
}
