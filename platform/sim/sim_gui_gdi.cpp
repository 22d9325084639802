// GDI of the simulated Windows: device contexts, DIB sections, regions,
// brushes and fonts, and the screen composed from the desktop and the
// visible windows.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"

namespace qxsim {
namespace {

// A DIB section no larger than this; a request beyond it fails as an
// allocation would.
constexpr uint64_t kMaxDibBytes = 256u << 20;

template <class Handle>
Handle MakeHandle(uint32_t id) {
  return qxp::HandleFrom<Handle>(static_cast<intptr_t>(id));
}

std::string HandleText(const void* handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%#lx",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
  return text;
}

qxp::Rect Intersect(const qxp::Rect& a, const qxp::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

template <class T>
T* SimGui::FindObject(std::map<uint32_t, std::unique_ptr<T>>& objects, const void* handle,
                      const char* what) {
  if (!handle) return nullptr;
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value <= UINT32_MAX) {
    auto it = objects.find(static_cast<uint32_t>(value));
    if (it != objects.end()) return it->second.get();
    auto given = m_givenAway.find(static_cast<uint32_t>(value));
    if (given != m_givenAway.end()) {
      Record(std::string(what) + ": region " + HandleText(handle) +
             " belongs to the system since " + given->second);
      return nullptr;
    }
  }
  Record(std::string(what) + ": unknown or freed handle " + HandleText(handle));
  return nullptr;
}

size_t SimGui::LiveGdiObjects() const {
  return m_regions.size() + m_brushes.size() + m_fonts.size() + m_bitmaps.size() + m_dcs.size();
}

// --- Device contexts -------------------------------------------------------------

qxp::DcHandle SimGui::GetDC(qxp::WindowHandle window) {
  uint32_t target = 0;
  if (window) {
    const Window* w = Find(window);
    if (!w) return nullptr;
    target = w->id;
  }
  auto dc = std::make_unique<Dc>();
  dc->window = target;
  const uint32_t id = m_nextObject++;
  m_dcs[id] = std::move(dc);
  return MakeHandle<qxp::DcHandle>(id);
}

void SimGui::ReleaseDC(qxp::WindowHandle window, qxp::DcHandle dc) {
  if (!FindObject(m_dcs, dc, "ReleaseDC")) return;
  m_dcs.erase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dc)));
}

void SimGui::SetDcColours(qxp::DcHandle dc, uint32_t background, uint32_t text) {
  if (Dc* d = FindObject(m_dcs, dc, "SetBkColor")) {
    d->background = background;
    d->text = text;
  }
}

bool SimGui::SelectClipRegion(qxp::DcHandle dc, qxp::RegionHandle region) {
  Dc* d = FindObject(m_dcs, dc, "SelectClipRgn");
  if (!d) return false;
  if (!region) {
    d->hasClip = false;
    return true;
  }
  const SimRegion* r = FindObject(m_regions, region, "SelectClipRgn");
  if (!r) return false;
  d->clip = *r;
  d->hasClip = true;
  return true;
}

// --- DIB sections ------------------------------------------------------------------

qxp::GdiResult SimGui::CreateDib(int32_t width, int32_t height, int32_t bitsPerPixel,
                                 qxp::Dib& dib) {
  if (width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    return qxp::GdiResult::kFailed;
  }
  const uint64_t stride = ((static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32) * 4;
  if (stride * static_cast<uint64_t>(height) > kMaxDibBytes) return qxp::GdiResult::kFailed;
  auto bitmap = std::make_unique<Bitmap>();
  // A section's memory starts out zeroed.
  bitmap->bits.assign(static_cast<size_t>(stride * height), 0);
  const uint32_t id = m_nextObject++;
  bitmap->dib.handle = MakeHandle<qxp::BitmapHandle>(id);
  bitmap->dib.bits = bitmap->bits.data();
  bitmap->dib.width = width;
  bitmap->dib.height = height;
  bitmap->dib.bitsPerPixel = bitsPerPixel;
  bitmap->dib.stride = static_cast<uint32_t>(stride);
  dib = bitmap->dib;
  m_bitmaps[id] = std::move(bitmap);
  return qxp::GdiResult::kOk;
}

void SimGui::FreeDib(qxp::BitmapHandle bitmap) {
  if (!FindObject(m_bitmaps, bitmap, "DeleteObject(bitmap)")) return;
  m_bitmaps.erase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bitmap)));
}

qxp::GdiResult SimGui::BlitDib(qxp::DcHandle dc, int32_t dx, int32_t dy, int32_t width,
                               int32_t height, qxp::BitmapHandle bitmap, int32_t sx, int32_t sy) {
  const Dc* d = FindObject(m_dcs, dc, "BitBlt");
  if (!d) return qxp::GdiResult::kNoDeviceContext;
  const Bitmap* b = FindObject(m_bitmaps, bitmap, "SelectObject(bitmap)");
  if (!b) return qxp::GdiResult::kNoDeviceContext;
  uint8_t* target = nullptr;
  int32_t targetWidth = 0, targetHeight = 0;
  if (d->window) {
    Window* w = FindById(d->window);
    if (!w) return qxp::GdiResult::kFailed;
    target = w->surface.data();
    targetWidth = w->rect.right - w->rect.left;
    targetHeight = w->rect.bottom - w->rect.top;
  } else {
    target = m_desktop.Row(0);
    targetWidth = m_desktop.Width();
    targetHeight = m_desktop.Height();
  }
  const qxp::Dib& dib = b->dib;
  const int32_t bytes = dib.bitsPerPixel / 8;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t srcY = sy + row, dstY = dy + row;
    if (srcY < 0 || srcY >= dib.height || dstY < 0 || dstY >= targetHeight) continue;
    const uint8_t* src = dib.bits + static_cast<size_t>(dib.height - 1 - srcY) * dib.stride;
    uint8_t* dst = target + static_cast<size_t>(dstY) * targetWidth * 3;
    for (int32_t col = 0; col < width; ++col) {
      const int32_t srcX = sx + col, dstX = dx + col;
      if (srcX < 0 || srcX >= dib.width || dstX < 0 || dstX >= targetWidth) continue;
      if (d->hasClip && !d->clip.Contains(dstX, dstY)) continue;
      const uint8_t* s = src + static_cast<size_t>(srcX) * bytes;
      uint8_t* p = dst + static_cast<size_t>(dstX) * 3;
      p[0] = s[2];
      p[1] = s[1];
      p[2] = s[0];
    }
  }
  m_screenDirty = true;
  return qxp::GdiResult::kOk;
}

bool SimGui::FillDibRegion(qxp::BitmapHandle bitmap, qxp::RegionHandle region, uint32_t colour) {
  Bitmap* b = FindObject(m_bitmaps, bitmap, "FillRgn(bitmap)");
  const SimRegion* r = FindObject(m_regions, region, "FillRgn");
  if (!b || !r) return false;
  qxp::Dib& dib = b->dib;
  const int32_t bytes = dib.bitsPerPixel / 8;
  for (const qxp::Rect& rect : r->Rects()) {
    const qxp::Rect c = Intersect(rect, {0, 0, dib.width, dib.height});
    for (int32_t y = c.top; y < c.bottom; ++y) {
      uint8_t* row = dib.bits + static_cast<size_t>(dib.height - 1 - y) * dib.stride;
      for (int32_t x = c.left; x < c.right; ++x) {
        uint8_t* p = row + static_cast<size_t>(x) * bytes;
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
        // GDI leaves 0 in the fourth byte of the pixels it draws.
        if (bytes == 4) p[3] = 0;
      }
    }
  }
  return true;
}

bool SimGui::UpdateLayered(qxp::WindowHandle window, qxp::BitmapHandle bitmap) {
  Window* w = Find(window);
  if (!w || !m_layeredAvailable || !(w->exStyle & qxw::WS_EX_LAYERED)) return false;
  const Bitmap* b = FindObject(m_bitmaps, bitmap, "UpdateLayeredWindow");
  if (!b || b->dib.bitsPerPixel != 32) return false;
  const int32_t width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (b->dib.width != width || b->dib.height != height) return false;
  w->layered.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = b->dib.bits + static_cast<size_t>(height - 1 - y) * b->dib.stride;
    uint8_t* dst = w->layered.data() + static_cast<size_t>(y) * width * 4;
    for (int32_t x = 0; x < width; ++x) {
      dst[x * 4 + 0] = src[x * 4 + 2];
      dst[x * 4 + 1] = src[x * 4 + 1];
      dst[x * 4 + 2] = src[x * 4 + 0];
      dst[x * 4 + 3] = src[x * 4 + 3];
    }
  }
  w->hasLayered = true;
  m_screenDirty = true;
  return true;
}

// --- Regions, brushes, fonts ---------------------------------------------------------

qxp::RegionHandle SimGui::CreateRectRegion(int32_t left, int32_t top, int32_t right,
                                           int32_t bottom) {
  const qxp::Rect r{std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom)};
  const uint32_t id = m_nextObject++;
  m_regions[id] = std::make_unique<SimRegion>(SimRegion::FromRect(r));
  return MakeHandle<qxp::RegionHandle>(id);
}

qxp::RegionHandle SimGui::CreateRectListRegion(const qxp::Rect* rects, uint32_t count,
                                               const qxp::Rect& bounds) {
  if (!rects && count) return nullptr;
  const uint32_t id = m_nextObject++;
  m_regions[id] = std::make_unique<SimRegion>(SimRegion::FromRects(rects, count));
  return MakeHandle<qxp::RegionHandle>(id);
}

int32_t SimGui::CombineRegion(qxp::RegionHandle destination, qxp::RegionHandle a,
                              qxp::RegionHandle b, int32_t mode) {
  if (mode < qxw::RGN_AND || mode > qxw::RGN_COPY) return qxw::RGN_ERROR;
  SimRegion* d = FindObject(m_regions, destination, "CombineRgn");
  const SimRegion* ra = FindObject(m_regions, a, "CombineRgn");
  const SimRegion* rb = mode == qxw::RGN_COPY ? ra : FindObject(m_regions, b, "CombineRgn");
  if (!d || !ra || !rb) return qxw::RGN_ERROR;
  *d = SimRegion::Combine(*ra, *rb, mode);
  return d->Kind();
}

int32_t SimGui::OffsetRegion(qxp::RegionHandle region, int32_t dx, int32_t dy) {
  SimRegion* r = FindObject(m_regions, region, "OffsetRgn");
  if (!r) return qxw::RGN_ERROR;
  r->Offset(dx, dy);
  return r->Kind();
}

void SimGui::FreeRegion(qxp::RegionHandle region) {
  if (!FindObject(m_regions, region, "DeleteObject(region)")) return;
  m_regions.erase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(region)));
}

bool SimGui::SetWindowRegion(qxp::WindowHandle window, qxp::RegionHandle region, bool redraw) {
  Window* w = Find(window);
  if (!w) return false;
  if (!region) {
    w->hasRegion = false;
    m_screenDirty = true;
    return true;
  }
  SimRegion* r = FindObject(m_regions, region, "SetWindowRgn");
  if (!r) return false;
  w->region = *r;
  w->hasRegion = true;
  const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(region));
  m_regions.erase(id);
  m_givenAway[id] = "SetWindowRgn";
  m_screenDirty = true;
  return true;
}

qxp::BrushHandle SimGui::CreateSolidBrush(uint32_t colour) {
  const uint32_t id = m_nextObject++;
  m_brushes[id] = std::make_unique<uint32_t>(colour);
  return MakeHandle<qxp::BrushHandle>(id);
}

void SimGui::FreeBrush(qxp::BrushHandle brush) {
  if (!FindObject(m_brushes, brush, "DeleteObject(brush)")) return;
  m_brushes.erase(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(brush)));
}

qxp::FontHandle SimGui::MakeFont(const qxp::FontParams& desc) {
  auto font = std::make_unique<Font>();
  font->desc = desc;
  font->faceName = desc.faceName ? desc.faceName : "";
  font->desc.faceName = nullptr;
  const uint32_t id = m_nextObject++;
  m_fonts[id] = std::move(font);
  return MakeHandle<qxp::FontHandle>(id);
}

void SimGui::FreeFont(qxp::FontHandle font) {
  if (!FindObject(m_fonts, font, "DeleteObject(font)")) return;
  const uintptr_t value = reinterpret_cast<uintptr_t>(font);
  for (const auto& [id, w] : m_windows) {
    if (w->isEdit && w->editFont == value) {
      Record("DeleteObject(font): " + HandleText(font) + " is still the font of edit field " +
             HandleText(HandleOfId(id)));
    }
  }
  m_fonts.erase(static_cast<uint32_t>(value));
}

// --- The screen -----------------------------------------------------------------------

void SimGui::SetDesktopColour(uint32_t rgb) {
  m_desktop.Fill(rgb);
  m_screenDirty = true;
}

const SimScreen& SimGui::Screen() {
  Compose();
  return m_screen;
}

SimRegion SimGui::ScreenRegionOf(const Window& window) const {
  const qxp::Rect r = ScreenRectOf(window);
  if (!window.hasRegion) return SimRegion::FromRect(r);
  SimRegion region = window.region;
  region.Offset(r.left, r.top);
  return SimRegion::Combine(region, SimRegion::FromRect(r), qxw::RGN_AND);
}

void SimGui::Compose() {
  if (!m_screenDirty) return;
  for (int32_t y = 0; y < m_screen.Height(); ++y) {
    std::memcpy(m_screen.Row(y), m_desktop.Row(y), static_cast<size_t>(m_screen.Width()) * 3);
  }
  const SimRegion screen = SimRegion::FromRect({0, 0, m_screen.Width(), m_screen.Height()});
  for (uint32_t id : m_topLevel) {
    const Window* w = FindById(id);
    if (w && w->visible)
      ComposeWindow(*w, SimRegion::Combine(ScreenRegionOf(*w), screen, qxw::RGN_AND));
  }
  m_screenDirty = false;
}

// A layered window is blended with its premultiplied alpha (what
// UpdateLayeredWindow with ULW_ALPHA shows); until it has been given its
// pixels it shows nothing. Children are drawn over their parent, inside it.
void SimGui::ComposeWindow(const Window& window, const SimRegion& clip) {
  const qxp::Rect origin = ScreenRectOf(window);
  const int32_t width = origin.right - origin.left;
  const bool layered = (window.exStyle & qxw::WS_EX_LAYERED) != 0;
  if (!layered || window.hasLayered) {
    for (const qxp::Rect& r : clip.Rects()) {
      for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* dst = m_screen.Row(y);
        const size_t rowStart = static_cast<size_t>(y - origin.top) * width;
        for (int32_t x = r.left; x < r.right; ++x) {
          uint8_t* p = dst + static_cast<size_t>(x) * 3;
          const size_t at = rowStart + static_cast<size_t>(x - origin.left);
          if (layered) {
            const uint8_t* s = window.layered.data() + at * 4;
            const uint32_t keep = 255u - s[3];
            for (int c = 0; c < 3; ++c) {
              p[c] = static_cast<uint8_t>(std::min(255u, s[c] + (p[c] * keep + 127) / 255));
            }
          } else {
            std::memcpy(p, window.surface.data() + at * 3, 3);
          }
        }
      }
    }
  }
  for (uint32_t c : window.children) {
    const Window* child = FindById(c);
    if (child && child->visible) {
      ComposeWindow(*child, SimRegion::Combine(ScreenRegionOf(*child), clip, qxw::RGN_AND));
    }
  }
}

}  // namespace qxsim
