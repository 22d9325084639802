// Drawing through GDI: device contexts, DIB sections, regions, brushes, fonts
// and the layered window.
#include <cstring>
#include <vector>

#include "platform/win32/win32_gui.h"
#include "platform/win32/win32_gui_handles.h"

namespace qxwin32 {
namespace {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                            BLENDFUNCTION*, DWORD);

// A memory DC compatible with the screen with a bitmap selected into it;
// everything is put back and freed when it goes.
class MemoryDc {
public:
  MemoryDc(HDC like, HBITMAP bitmap) {
    m_dc = CreateCompatibleDC(like);
    if (!m_dc) return;
    m_previous = SelectObject(m_dc, bitmap);
    if (!m_previous || m_previous == HGDI_ERROR) {
      DeleteDC(m_dc);
      m_dc = nullptr;
    }
  }
  ~MemoryDc() {
    if (!m_dc) return;
    SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return m_dc; }

private:
  HDC m_dc = nullptr;
  HGDIOBJ m_previous = nullptr;
};

}  // namespace

qxp::DcHandle Win32Gui::GetDC(qxp::WindowHandle window) { return FromHdc(::GetDC(ToHwnd(window))); }

void Win32Gui::ReleaseDC(qxp::WindowHandle window, qxp::DcHandle dc) {
  ::ReleaseDC(ToHwnd(window), ToHdc(dc));
}

qxp::GdiResult Win32Gui::CreateDib(int32_t width, int32_t height, int32_t bitsPerPixel,
                                   qxp::Dib& dib) {
  if (width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    return qxp::GdiResult::kFailed;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  if (!screen) return qxp::GdiResult::kNoDeviceContext;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return qxp::GdiResult::kFailed;
  }
  dib.handle = FromHbitmap(bitmap);
  dib.bits = static_cast<uint8_t*>(bits);
  dib.width = width;
  dib.height = height;
  dib.bitsPerPixel = bitsPerPixel;
  dib.stride = ((static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
  return qxp::GdiResult::kOk;
}

void Win32Gui::FreeDib(qxp::BitmapHandle bitmap) { DeleteObject(ToHbitmap(bitmap)); }

qxp::GdiResult Win32Gui::BlitDib(qxp::DcHandle dc, int32_t dx, int32_t dy, int32_t width,
                                 int32_t height, qxp::BitmapHandle bitmap, int32_t sx, int32_t sy) {
  if (!dc) return qxp::GdiResult::kNoDeviceContext;
  MemoryDc memory(ToHdc(dc), ToHbitmap(bitmap));
  if (!memory.Get()) return qxp::GdiResult::kNoDeviceContext;
  // The processor's writes into the section must be complete before GDI reads it.
  GdiFlush();
  const BOOL ok = BitBlt(ToHdc(dc), dx, dy, width, height, memory.Get(), sx, sy, SRCCOPY);
  return ok ? qxp::GdiResult::kOk : qxp::GdiResult::kFailed;
}

bool Win32Gui::SelectClipRegion(qxp::DcHandle dc, qxp::RegionHandle region) {
  return SelectClipRgn(ToHdc(dc), ToHrgn(region)) != ERROR;
}

bool Win32Gui::FillDibRegion(qxp::BitmapHandle bitmap, qxp::RegionHandle region, uint32_t colour) {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  bool ok = false;
  {
    MemoryDc memory(screen, ToHbitmap(bitmap));
    HBRUSH brush = ::CreateSolidBrush(colour);
    if (memory.Get() && brush) ok = FillRgn(memory.Get(), ToHrgn(region), brush) != 0;
    if (brush) DeleteObject(brush);
    GdiFlush();
  }
  ::ReleaseDC(nullptr, screen);
  return ok;
}

bool Win32Gui::UpdateLayered(qxp::WindowHandle window, qxp::BitmapHandle bitmap) {
  const auto update = reinterpret_cast<UpdateLayeredWindowFn>(m_updateLayered);
  RECT r;
  if (!update || !::GetWindowRect(ToHwnd(window), &r)) return false;
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  bool ok = false;
  {
    MemoryDc memory(screen, ToHbitmap(bitmap));
    if (memory.Get()) {
      POINT destination{r.left, r.top};
      SIZE size{r.right - r.left, r.bottom - r.top};
      POINT source{0, 0};
      BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      ok = update(ToHwnd(window), screen, &destination, &size, memory.Get(), &source, 0, &blend,
                  ULW_ALPHA) != 0;
    }
  }
  ::ReleaseDC(nullptr, screen);
  return ok;
}

// Wine draws a layered window as an opaque box of its colour bytes when no
// compositor applies the alpha, so there a shadow would hide the window it
// belongs to; it counts as a system without layered windows.
bool Win32Gui::LayeredWindowsAvailable() { return m_updateLayered && !m_underWine; }

void Win32Gui::SetDcColours(qxp::DcHandle dc, uint32_t background, uint32_t text) {
  SetBkColor(ToHdc(dc), background);
  SetTextColor(ToHdc(dc), text);
}

qxp::RegionHandle Win32Gui::CreateRectRegion(int32_t left, int32_t top, int32_t right,
                                             int32_t bottom) {
  return FromHrgn(CreateRectRgn(left, top, right, bottom));
}

qxp::RegionHandle Win32Gui::CreateRectListRegion(const qxp::Rect* rects, uint32_t count,
                                                 const qxp::Rect& bounds) {
  if (!rects && count) return nullptr;
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + static_cast<size_t>(count) * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = count;
  header->nRgnSize = 0;
  header->rcBound = ToRECT(bounds);
  for (uint32_t i = 0; i < count; ++i) {
    const RECT r = ToRECT(rects[i]);
    std::memcpy(data.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), &r, sizeof r);
  }
  return FromHrgn(ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                  reinterpret_cast<const RGNDATA*>(data.data())));
}

int32_t Win32Gui::CombineRegion(qxp::RegionHandle destination, qxp::RegionHandle a,
                                qxp::RegionHandle b, int32_t mode) {
  return CombineRgn(ToHrgn(destination), ToHrgn(a), ToHrgn(b), mode);
}

int32_t Win32Gui::OffsetRegion(qxp::RegionHandle region, int32_t dx, int32_t dy) {
  return OffsetRgn(ToHrgn(region), dx, dy);
}

void Win32Gui::FreeRegion(qxp::RegionHandle region) { DeleteObject(ToHrgn(region)); }

qxp::BrushHandle Win32Gui::CreateSolidBrush(uint32_t colour) {
  return reinterpret_cast<qxp::BrushHandle>(::CreateSolidBrush(colour));
}

void Win32Gui::FreeBrush(qxp::BrushHandle brush) { DeleteObject(reinterpret_cast<HBRUSH>(brush)); }

qxp::FontHandle Win32Gui::MakeFont(const qxp::FontParams& desc) {
  return reinterpret_cast<qxp::FontHandle>(
      CreateFontA(desc.height, desc.width, desc.escapement, desc.orientation, desc.weight,
                  desc.italic, desc.underline, desc.strikeOut, desc.charSet, desc.outPrecision,
                  desc.clipPrecision, desc.quality, desc.pitchAndFamily, desc.faceName));
}

void Win32Gui::FreeFont(qxp::FontHandle font) { DeleteObject(reinterpret_cast<HFONT>(font)); }

}  // namespace qxwin32
