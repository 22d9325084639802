#include "window/window.h"

#include <cstring>

#include "controls/control.h"
#include "graphics/display_scale.h"
#include "graphics/font.h"
#include "graphics/scaled_look.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/win_messages.h"
#include "storage/format.h"
#include "storage/package_schema.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "window/control_kinds.h"
#include "window/outline.h"
#include "window/placement.h"
#include "window/shadow_blur.h"
#include "window/window_app.h"

namespace {

constexpr uint32_t kShadowGrey = 0xC8C8C8;  // grey 200: the shadow's darkest alpha
constexpr int32_t kWholeArea = -32000;
// The shadow at 100 %: its blur radius and how far it lies from the window.
constexpr int32_t kBlurRadius = 4;
constexpr int32_t kShadowOffset = 8;

bool IsWholeArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return x0 == kWholeArea && y0 == kWholeArea && x1 == kWholeArea && y1 == kWholeArea;
}

CQXF_Storage* AppStorage() {
  qxwin::IWindowApp* app = qxwin::WindowApp();
  return app ? app->GetStorage() : nullptr;
}

}  // namespace

CQXF_Window::CQXF_Window() = default;

CQXF_Window::~CQXF_Window() {
  // From here on the native window's messages get the default handling: the
  // controls and their layers are going away.
  m_destroying = true;
  for (uint32_t i = 0; i < m_controls.GetCount(); ++i) {
    CQXF_Control* control = GetControl(static_cast<int32_t>(i));
    if (control && !control->IsExternallyOwned()) delete control;
  }
  m_controls.Clear();
  for (uint32_t i = 0; i < m_fonts.GetCount(); ++i) delete GetFont(static_cast<int32_t>(i));
  m_fonts.Clear();
  for (uint32_t i = 0; i < m_baseFonts.GetCount(); ++i)
    delete static_cast<CQXF_Font*>(m_baseFonts.GetAt(i));
  m_baseFonts.Clear();
  if (!m_nativeTried) return;
  qxp::IGui& gui = qxp::Gui();
  if (m_native && gui.IsWindow(m_native)) gui.DestroyWindow(m_native);
  m_native = nullptr;
  m_shadowWindow = nullptr;
  if (m_windowRegion) gui.FreeRegion(m_windowRegion);
  if (m_shadowRegion) gui.FreeRegion(m_shadowRegion);
  gui.UnregisterWindowClass(kWindowClass);
  gui.UnregisterWindowClass(kShadowClass);
}

// --- Virtual interface --------------------------------------------------------

void CQXF_Window::Close() {
  OnClosing();
  if (m_native) qxp::Gui().DestroyWindow(m_native);
  m_native = nullptr;
}

void CQXF_Window::OnClosing() {
  m_closing = true;
  if (qxwin::IWindowApp* app = qxwin::WindowApp()) app->OnWindowClosing(this);
}

bool CQXF_Window::IsDragPoint(int32_t x, int32_t y) {
  if (m_dragLayer >= 0) {
    CQXF_Layer* layer = m_layers.GetLayer(static_cast<uint32_t>(m_dragLayer));
    if (layer && layer->GetFormat() == CQXF_Image::kRGBA) {
      const QXRect b = layer->GetBounds();
      // A transparent caption pixel still drags where the drag mask covers it.
      if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1 &&
          layer->GetPlane(3)[uint32_t(y - b.y0) * layer->GetWidth() + uint32_t(x - b.x0)] >
              qxskin::kSolidThreshold) {
        return true;
      }
    }
  }
  if (m_dragMask && x >= m_dragLeft && x < m_dragRight && y >= m_dragTop && y < m_dragBottom) {
    return m_dragMask[uint32_t(y - m_dragTop) * uint32_t(m_dragRight - m_dragLeft) +
                      uint32_t(x - m_dragLeft)] > qxskin::kSolidThreshold;
  }
  return false;
}

bool CQXF_Window::IsDragPointScreen(int32_t x, int32_t y) {
  qxp::Rect frame;
  GetWindowRect(frame);
  return IsDragPoint(x - frame.left, y - frame.top);
}

bool CQXF_Window::OnCreated(CQXF_LayerSet* layers, uint16_t width, uint16_t height) {
  return true;
}

bool CQXF_Window::Paint(qxp::DcHandle dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (IsWholeArea(x0, y0, x1, y1)) {
    x0 = 0;
    y0 = 0;
    x1 = m_width;
    y1 = m_height;
  }
  if (CQXF_Image* frame = m_layers.GetImage()) m_offscreen.CopyFrom(*frame, x0, y0, x0, y0, x1, y1);
  if (!m_offscreen.Blit(dc, x0, y0, x0, y0, x1, y1)) {
    CopyError(m_offscreen);
    return false;
  }
  return true;
}

bool CQXF_Window::OnTimer(uint32_t id) { return true; }
bool CQXF_Window::OnMouseMove(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnMouseDown(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnMouseUp(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnRightMouseDown(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnRightMouseUp(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnRightClick(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) {
  return true;
}
bool CQXF_Window::OnKeyDown(uint8_t key, uint8_t modifiers) { return false; }
bool CQXF_Window::OnKeyUp(uint8_t key, uint8_t modifiers) { return false; }
bool CQXF_Window::OnChar(uint8_t character, uint8_t modifiers) { return false; }
bool CQXF_Window::OnDoubleClick(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnTripleClick(int32_t x, int32_t y, uint8_t keys) { return false; }
bool CQXF_Window::OnHoverChanged(int32_t index) { return true; }
bool CQXF_Window::OnControlNotify(uint32_t code, int32_t index, const char* name, uint8_t kind,
                                  void* data) {
  return true;
}

void CQXF_Window::SetFocusControl(int32_t index) {
  if (index == m_focusControl) return;
  if (const CQXF_Control* control = GetControl(index); control && !control->CanTakeFocus()) return;
  for (uint32_t i = 0; i < m_controls.GetCount(); ++i)
    if (CQXF_Control* control = GetControl(static_cast<int32_t>(i))) control->SetFocused(false);
  m_focusControl = index;
}

void CQXF_Window::PassFocusOn(int32_t index) {
  if (index != m_focusControl || index < 0) return;
  const int32_t count = static_cast<int32_t>(m_controls.GetCount());
  for (int32_t step = 1; step < count; ++step) {
    CQXF_Control* next = GetControl((index + step) % count);
    if (next && !next->GetParent() && next->TakesKeys() && next->CanTakeFocus() &&
        next->SetFocused(true))
      return;
  }
  SetFocusControl(-1);
}

int32_t CQXF_Window::ReleaseFocusControl(int32_t index) {
  const int32_t before = m_focusControl;
  if (index == m_focusControl) m_focusControl = -1;
  return before;
}

void CQXF_Window::ReleasePressedControl(int32_t index) {
  if (index == m_pressedControl) m_pressedControl = -1;
}

bool CQXF_Window::OnDpiChanged(uint32_t previousDpi) { return true; }

void CQXF_Window::ClearRadioGroup(int32_t index, uint8_t group) {
  for (uint32_t i = 0; i < m_controls.GetCount(); ++i) {
    CQXF_Control* control = GetControl(static_cast<int32_t>(i));
    if (control && static_cast<int32_t>(i) != index && control->GetGroup() == group)
      control->SetChecked(false, false);
  }
}

// --- Creation -----------------------------------------------------------------

bool CQXF_Window::LoadLayer(const CQXF_String& path, CQXF_Layer& layer, uint32_t dpi) {
  CQXF_Storage* storage = AppStorage();
  if (!storage) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  if (!layer.LoadImageBlock(*storage, path, dpi)) {
    CopyError(layer);
    return false;
  }
  return true;
}

// A mask shorter than its rectangle, or one without area, is no drag area.
bool CQXF_Window::LoadDragArea(uint32_t dpi, CQXF_Mem& data) {
  CQXF_Storage* storage = AppStorage();
  CQXF_ErrorManager failure;
  qxskin::ImageRect area;
  return storage &&
         qxgfx::UnpackLookAt(*storage, SkinPath(qxschema::kDragArea), qxschema::LookForm::kMask,
                             dpi, data, failure) &&
         qxskin::ReadImageRect(data.GetData(), data.GetSize(), qxskin::kMaskPlanes, area) &&
         area.right > area.left && area.bottom > area.top;
}

void CQXF_Window::TakeDragArea(CQXF_Mem& data) {
  m_dragData.Swap(data);
  qxskin::ImageRect area{};
  // LoadDragArea has checked the block; one that does not read gives no drag area.
  if (!qxskin::ReadImageRect(m_dragData.GetData(), m_dragData.GetSize(), qxskin::kMaskPlanes, area)) {
    m_dragMask = nullptr;
    return;
  }
  m_dragLeft = area.left;
  m_dragTop = area.top;
  m_dragRight = area.right;
  m_dragBottom = area.bottom;
  m_dragMask = m_dragData.GetData() + qxskin::kImageHeaderSize;
}

CQXF_String CQXF_Window::SkinPath(const char* value) const {
  return CQXF_String(qxschema::kWindowsPath) + qxf::kSeparator + m_skinName + qxf::kSeparator +
         value;
}

bool CQXF_Window::CreateFromResources(int32_t x, int32_t y, CQXF_Window* parent,
                                      const CQXF_String& name) {
  ClearError();
  // A second creation must not touch the layers the first one put in the set.
  if (m_native) {
    SetError(qxerr::kWindowExists);
    return false;
  }
  m_skinName = name;
  if (!LoadLayer(SkinPath(qxschema::kBackground), m_background)) return false;
  // The skin is drawn for 100 %: at another scale every picture, mask and
  // distance of the window follows the monitor's, so that the window keeps
  // its size in inches.
  m_dpi = PlacementDpi(x, y, 2u * uint16_t(m_background.GetX()) + m_background.GetWidth(),
                       2u * uint16_t(m_background.GetY()) + m_background.GetHeight());
  if (m_dpi != qxgfx::kBaseDpi && !LoadLayer(SkinPath(qxschema::kBackground), m_background, m_dpi))
    return false;
  ScaleShadow();
  // The background sits in the middle, with equal margins on both sides.
  const uint32_t width = 2u * uint16_t(m_background.GetX()) + m_background.GetWidth();
  const uint32_t height = 2u * uint16_t(m_background.GetY()) + m_background.GetHeight();
  if (width > 0xFFFF || height > 0xFFFF) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  m_windowRegion = OutlineRegion(m_background);
  qxwin::IWindowApp* app = qxwin::WindowApp();
  if (!CreateNative(static_cast<uint16_t>(width), static_cast<uint16_t>(height), x, y, parent,
                    app && app->GetShadowsEnabled(), false, name)) {
    return false;
  }
  m_background.DropAlpha();
  AddLayer(&m_background);

  CQXF_Storage* storage = AppStorage();
  const CQXF_String active = SkinPath(qxschema::kCaptionActive);
  if (storage->GetType(active) != qxfmt::kKindMissing) {
    m_hasActiveCaption = true;
    if (!LoadLayer(active, m_activeCaption, m_dpi)) return false;
    m_activeCaptionIndex = AddLayer(&m_activeCaption);
    m_dragLayer = m_activeCaptionIndex;
    const CQXF_String inactive = SkinPath(qxschema::kCaptionInactive);
    if (storage->GetType(inactive) != qxfmt::kKindMissing) {
      m_hasInactiveCaption = true;
      if (!LoadLayer(inactive, m_inactiveCaption, m_dpi)) return false;
      m_inactiveCaption.SetVisible(false);
      m_inactiveCaptionIndex = AddLayer(&m_inactiveCaption);
    }
  }
  CQXF_Mem drag;
  if (storage->GetType(SkinPath(qxschema::kDragArea)) != qxfmt::kKindMissing &&
      LoadDragArea(m_dpi, drag)) {
    TakeDragArea(drag);
  }
  return OnCreated(&m_layers, m_width, m_height);
}

uint32_t CQXF_Window::PlacementDpi(int32_t x, int32_t y, uint32_t width, uint32_t height) {
  qxwin::IWindowApp* app = qxwin::WindowApp();
  if (!app || !app->FollowsDisplayScale()) return qxgfx::kBaseDpi;
  qxp::IGui& gui = qxp::Gui();
  qxp::Rect work;
  if (qxwin::IsCentreRequest(x, y)) {
    if (!gui.GetWorkArea(work)) return qxgfx::kBaseDpi;
    qxwin::CentreOnWorkArea(work.left, work.top, work.right, work.bottom, int32_t(width),
                            int32_t(height), x, y);
  }
  const uint32_t dpi = gui.GetNearestDpi({x, y, x + int32_t(width), y + int32_t(height)});
  return dpi ? qxgfx::NearestSupportedDpi(dpi) : qxgfx::kBaseDpi;
}

void CQXF_Window::ScaleShadow() {
  m_blurRadius = static_cast<uint16_t>(qxgfx::ScaleCoord(kBlurRadius, m_dpi));
  m_shadowOffsetX = m_shadowOffsetY = static_cast<uint16_t>(qxgfx::ScaleCoord(kShadowOffset, m_dpi));
}

// Null when the background has no alpha or its outline needs more
// rectangles than a region is made of: the window is then a rectangle.
qxp::RegionHandle CQXF_Window::OutlineRegion(const CQXF_Layer& background) {
  if (background.GetFormat() != CQXF_Image::kRGBA) return nullptr;
  CQXF_Mem scratch;
  if (!scratch.Alloc(qxwin::kOutlineRectLimit * sizeof(qxp::Rect))) {
    CopyError(scratch);
    return nullptr;
  }
  // The outline is in window coordinates: the background sits at its own
  // rectangle, inside the window's margins.
  const int32_t dx = background.GetX();
  const int32_t dy = background.GetY();
  uint32_t count = 0;
  uint8_t* rects = scratch.GetData();
  const bool fits = qxwin::ForEachSolidRun(
      background.GetPlane(3), background.GetWidth(), background.GetHeight(),
      qxwin::kOutlineRectLimit, [&](int32_t x0, int32_t y, int32_t x1) {
        const qxp::Rect r{dx + x0, dy + y, dx + x1, dy + y + 1};
        std::memcpy(rects + count++ * sizeof(qxp::Rect), &r, sizeof r);
      });
  if (!fits) return nullptr;
  const qxp::Rect bounds{0, 0, 2 * dx + background.GetWidth(), 2 * dy + background.GetHeight()};
  return qxp::Gui().CreateRectListRegion(reinterpret_cast<const qxp::Rect*>(rects), count, bounds);
}

void CQXF_Window::Place(int32_t& x, int32_t& y) {
  qxp::IGui& gui = qxp::Gui();
  qxp::Rect work;
  if (qxwin::IsCentreRequest(x, y)) {
    if (gui.GetWorkArea(work)) {
      qxwin::CentreOnWorkArea(work.left, work.top, work.right, work.bottom, m_width, m_height, x,
                              y);
    } else {
      x = 0;
      y = 0;
    }
    return;
  }
  qxp::Rect probe;
  qxwin::PlacementProbe(x, y, m_width, probe.left, probe.top, probe.right, probe.bottom);
  if (gui.GetNearestWorkArea(probe, work))
    qxwin::KeepReachable(work.left, work.top, work.right, work.bottom, m_width, x, y);
}

bool CQXF_Window::CreateNative(uint16_t width, uint16_t height, int32_t x, int32_t y,
                               CQXF_Window* parent, bool shadowWanted, bool callOnCreated,
                               const CQXF_String& title) {
  qxp::IGui& gui = qxp::Gui();
  m_shadowEnabled = shadowWanted;
  m_width = width;
  m_height = height;
  m_parent = parent;
  m_title = title;
  Place(x, y);
  if (m_native) {
    SetError(qxerr::kWindowExists);
    return false;
  }
  // Read here rather than at construction: the application's window object
  // is built during static initialisation, before the platform exists.
  m_nativeTried = true;
  m_doubleClickTime = qxp::System().DoubleClickTime();
  if (!gui.LayeredWindowsAvailable()) m_shadowEnabled = false;

  // The class may exist from an earlier window: the results do not matter.
  gui.RegisterWindowClass(kWindowClass, qxw::CS_SAVEBITS, true);
  if (m_shadowEnabled) gui.RegisterWindowClass(kShadowClass, qxw::CS_SAVEBITS, false);
  m_layers.Create(width, height);
  m_offscreen.Create(width, height);

  qxp::WindowParams desc;
  desc.className = kWindowClass;
  desc.title = m_title.GetBuffer();
  desc.x = x;
  desc.y = y;
  desc.width = width;
  desc.height = height;
  desc.handler = &m_procedure;
  if (parent) {
    desc.exStyle = qxw::WS_EX_TOOLWINDOW;
    desc.style = qxw::WS_POPUP | qxw::WS_CLIPSIBLINGS;
    desc.parent = parent->GetHwnd();
  } else {
    desc.style = qxw::WS_POPUP | qxw::WS_SYSMENU | qxw::WS_MINIMIZEBOX;
  }
  m_native = gui.CreateNativeWindow(desc);
  if (!m_native) {
    SetError(qxerr::kWindowCreate);
    return false;
  }

  if (m_shadowEnabled) {
    m_shadowWidth = static_cast<uint16_t>(width + 4 * m_blurRadius + 6);
    m_shadowHeight = static_cast<uint16_t>(height + 4 * m_blurRadius + 6);
    qxp::WindowParams shadow;
    shadow.exStyle = qxw::WS_EX_NOACTIVATE | qxw::WS_EX_LAYERED | qxw::WS_EX_TRANSPARENT |
                     qxw::WS_EX_NOPARENTNOTIFY;
    shadow.className = kShadowClass;
    shadow.title = kShadowTitle;
    shadow.style = qxw::WS_POPUP;
    shadow.x = x - m_shadowOffsetX;
    shadow.y = y - m_shadowOffsetY;
    shadow.width = m_shadowWidth;
    shadow.height = m_shadowHeight;
    shadow.parent = m_native;
    shadow.handler = &m_shadowProcedure;
    m_shadowWindow = gui.CreateNativeWindow(shadow);
    if (!m_shadowWindow) m_shadowEnabled = false;
  }

  if (!m_windowRegion) {
    m_windowRegion = gui.CreateRectRegion(0, 0, width - 1, height - 1);
    if (!m_windowRegion) {
      SetError(qxerr::kWindowCreate);
      return false;
    }
  }
  if (m_shadowEnabled && !CreateShadowRegion()) {
    SetError(qxerr::kWindowCreate);
    return false;
  }
  // The region belongs to the system from here on.
  if (gui.SetWindowRegion(m_native, m_windowRegion, false)) m_windowRegion = nullptr;
  return callOnCreated ? OnCreated(&m_layers, m_width, m_height) : true;
}

bool CQXF_Window::CreateShadowRegion() {
  qxp::IGui& gui = qxp::Gui();
  if (m_shadowRegion) gui.FreeRegion(m_shadowRegion);
  m_shadowRegion = gui.CreateRectRegion(0, 0, 1, 1);
  qxp::RegionHandle whole = gui.CreateRectRegion(0, 0, m_shadowWidth - 1, m_shadowHeight - 1);
  if (!m_shadowRegion || !whole) {
    if (whole) gui.FreeRegion(whole);
    return false;
  }
  // The shadow never covers the window's own outline.
  gui.OffsetRegion(m_windowRegion, m_shadowOffsetX, m_shadowOffsetY);
  const int32_t combined = gui.CombineRegion(m_shadowRegion, whole, m_windowRegion, qxw::RGN_DIFF);
  gui.OffsetRegion(m_windowRegion, -m_shadowOffsetX, -m_shadowOffsetY);
  gui.FreeRegion(whole);
  if (combined == qxw::RGN_ERROR) return false;
  if (gui.SetWindowRegion(m_shadowWindow, m_shadowRegion, false)) m_shadowRegion = nullptr;
  return RenderShadow();
}

bool CQXF_Window::RenderShadow() {
  qxp::IGui& gui = qxp::Gui();
  qxp::Rect frame;
  if (!gui.GetWindowRect(m_shadowWindow, frame)) return false;
  const int32_t w = frame.right - frame.left;
  const int32_t h = frame.bottom - frame.top;
  qxp::Dib dib;
  if (gui.CreateDib(w, h, 32, dib) != qxp::GdiResult::kOk) return false;
  std::memset(dib.bits, 0, size_t{dib.stride} * h);
  // The outline in the middle of the section: 2 · radius + 3 pixels in.
  const int32_t dx = (w - m_width) / 2;
  const int32_t dy = (h - m_height) / 2;
  gui.OffsetRegion(m_windowRegion, dx, dy);
  bool ok = gui.FillDibRegion(dib.handle, m_windowRegion, kShadowGrey);
  gui.OffsetRegion(m_windowRegion, -dx, -dy);
  qxwin::ShadowKernel kernel;
  ok = ok && kernel.Build(m_blurRadius);
  if (ok) {
    qxwin::BlurShadow(dib.bits, w, h, dib.stride, kernel);
    ok = gui.UpdateLayered(m_shadowWindow, dib.handle);
  }
  gui.FreeDib(dib.handle);
  return ok;
}

void CQXF_Window::MoveShadow() {
  if (!m_shadowEnabled || !m_shadowWindow || !m_native) return;
  qxp::Rect frame;
  if (!qxp::Gui().GetWindowRect(m_native, frame)) return;
  qxp::Gui().MoveWindow(m_shadowWindow, frame.left - m_shadowOffsetX, frame.top - m_shadowOffsetY,
                        m_shadowWidth, m_shadowHeight, false);
}

void CQXF_Window::ShowShadow(bool show) {
  if (!m_shadowEnabled || !m_shadowWindow || !m_native) return;
  qxp::IGui& gui = qxp::Gui();
  if (show && !gui.IsWindowVisible(m_native)) return;
  gui.SetWindowPos(m_shadowWindow, m_native, 0, 0, 0, 0,
                   qxw::SWP_NOSIZE | qxw::SWP_NOMOVE | qxw::SWP_NOACTIVATE |
                       (show ? qxw::SWP_SHOWWINDOW : qxw::SWP_HIDEWINDOW));
}

bool CQXF_Window::Show() {
  qxp::IGui& gui = qxp::Gui();
  gui.ShowWindow(m_native, qxw::SW_SHOW);
  if (m_shadowEnabled && m_shadowWindow) gui.ShowWindow(m_shadowWindow, qxw::SW_SHOW);
  gui.UpdateWindow(m_native);
  if (m_shadowEnabled && m_shadowWindow) gui.UpdateWindow(m_shadowWindow);
  return true;
}

void CQXF_Window::OnActivate(bool active) {
  if (m_hasActiveCaption && m_hasInactiveCaption) {
    m_activeCaption.SetVisible(active);
    m_inactiveCaption.SetVisible(!active);
    const QXRect b = m_activeCaption.GetBounds();
    Compose(b.x0, b.y0, b.x1, b.y1);
    Redraw(b.x0, b.y0, b.x1, b.y1);
  }
  if (!active) SetFocusControl(-1);
}

// --- Display scale ------------------------------------------------------------

// The system's DPI comes with a rectangle for the window at that scale; its
// place is taken, the size is the window's own, which the scaled skin fixes.
// The system may announce another change while the window re-sizes itself
// (the larger window now lies mostly on another monitor): that one is left
// to the next move, or the two monitors would take the window back and forth.
void CQXF_Window::ChangeDpi(uint32_t dpi, const qxp::Rect* suggested) {
  qxwin::IWindowApp* app = qxwin::WindowApp();
  if (!app || !app->FollowsDisplayScale() || m_skinName.IsEmpty() || !m_native || m_closing ||
      m_changingDpi) {
    return;
  }
  dpi = dpi ? qxgfx::NearestSupportedDpi(dpi) : qxgfx::kBaseDpi;
  if (dpi == m_dpi) return;
  m_changingDpi = true;
  RescaleTo(dpi, suggested);
  m_changingDpi = false;
}

bool CQXF_Window::RescaleTo(uint32_t dpi, const qxp::Rect* suggested) {
  ClearError();
  // The pictures are made aside from the skin's own, never from the ones of
  // the old scale: a window that cannot have all of them stays whole at the
  // scale it had.
  CQXF_Layer background, active, inactive;
  CQXF_Mem drag;
  if (!LoadLayer(SkinPath(qxschema::kBackground), background, dpi) ||
      (m_hasActiveCaption && !LoadLayer(SkinPath(qxschema::kCaptionActive), active, dpi)) ||
      (m_hasInactiveCaption && !LoadLayer(SkinPath(qxschema::kCaptionInactive), inactive, dpi))) {
    return false;
  }
  if (m_dragMask && !LoadDragArea(dpi, drag)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  const uint32_t width = 2u * uint16_t(background.GetX()) + background.GetWidth();
  const uint32_t height = 2u * uint16_t(background.GetY()) + background.GetHeight();
  if (width > 0xFFFF || height > 0xFFFF) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  qxp::IGui& gui = qxp::Gui();
  qxp::RegionHandle outline = OutlineRegion(background);
  if (!outline) outline = gui.CreateRectRegion(0, 0, int32_t(width) - 1, int32_t(height) - 1);
  if (!outline) {
    SetError(qxerr::kWindowCreate);
    return false;
  }
  if (!m_layers.Resize(uint16_t(width), uint16_t(height))) {
    gui.FreeRegion(outline);
    CopyError(m_layers);
    return false;
  }
  if (!m_offscreen.Create(uint16_t(width), uint16_t(height))) CopyError(m_offscreen);

  const uint32_t previous = m_dpi;
  m_dpi = dpi;
  m_width = uint16_t(width);
  m_height = uint16_t(height);
  background.DropAlpha();
  m_background.SwapPicture(background);
  if (m_hasActiveCaption) m_activeCaption.SwapPicture(active);
  if (m_hasInactiveCaption) m_inactiveCaption.SwapPicture(inactive);
  ScaleShadow();
  if (m_dragMask) TakeDragArea(drag);
  // The fonts first: the controls' texts are drawn again with them.
  bool controlsScaled = ReloadFonts();
  for (uint32_t i = 0; i < m_controls.GetCount(); ++i) {
    CQXF_Control* control = GetControl(static_cast<int32_t>(i));
    if (control && !control->ChangeDpi(dpi)) {
      CopyError(*control);
      controlsScaled = false;
    }
  }
  const bool derived = OnDpiChanged(previous) && controlsScaled;
  Compose(kWholeArea, kWholeArea, kWholeArea, kWholeArea);

  qxp::Rect frame;
  GetWindowRect(frame);
  const int32_t x = suggested ? suggested->left : frame.left;
  const int32_t y = suggested ? suggested->top : frame.top;
  if (m_windowRegion) gui.FreeRegion(m_windowRegion);
  m_windowRegion = outline;
  bool shadowed = true;
  if (m_shadowEnabled && m_shadowWindow) {
    m_shadowWidth = static_cast<uint16_t>(width + 4 * m_blurRadius + 6);
    m_shadowHeight = static_cast<uint16_t>(height + 4 * m_blurRadius + 6);
    gui.MoveWindow(m_shadowWindow, x - m_shadowOffsetX, y - m_shadowOffsetY, m_shadowWidth,
                   m_shadowHeight, false);
    shadowed = CreateShadowRegion();
  }
  if (gui.SetWindowRegion(m_native, m_windowRegion, false)) m_windowRegion = nullptr;
  gui.SetWindowPos(m_native, nullptr, x, y, m_width, m_height,
                   qxw::SWP_NOZORDER | qxw::SWP_NOACTIVATE);
  Redraw(kWholeArea, kWholeArea, kWholeArea, kWholeArea);
  if (!shadowed) SetError(qxerr::kWindowCreate);
  return derived && shadowed;
}

// --- Drawing ------------------------------------------------------------------

bool CQXF_Window::Compose(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!m_layers.Compose(x0, y0, x1, y1)) {
    CopyError(m_layers);
    return false;
  }
  return true;
}

bool CQXF_Window::ComposeLayer(uint32_t index) {
  if (index >= m_layers.GetLayerCount()) {
    SetError(qxerr::kLayerIndex);
    return false;
  }
  if (!m_layers.ComposeLayer(index)) {
    CopyError(m_layers);
    return false;
  }
  return true;
}

void CQXF_Window::SetTitle(const CQXF_String& title) {
  m_title = title;
  if (m_native) qxp::Gui().SetText(m_native, m_title.GetBuffer());
}

bool CQXF_Window::Redraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (m_closing || !m_native) return true;
  qxp::IGui& gui = qxp::Gui();
  qxp::DcHandle dc = gui.GetDC(m_native);
  if (!dc) return true;
  Paint(dc, x0, y0, x1, y1);
  gui.ReleaseDC(m_native, dc);
  return true;
}

bool CQXF_Window::RedrawLayer(uint32_t index) {
  CQXF_Layer* layer = m_layers.GetLayer(index);
  if (!layer) {
    SetError(qxerr::kLayerIndex);
    return false;
  }
  const QXRect b = layer->GetBounds();
  return Redraw(b.x0, b.y0, b.x1, b.y1);
}

int32_t CQXF_Window::AddLayer(CQXF_Layer* layer) {
  const int32_t index = m_layers.AddLayer(layer);
  if (index < 0) CopyError(m_layers);
  return index;
}

// --- Controls and fonts -----------------------------------------------------

int32_t CQXF_Window::CreateControl(uint8_t kind, const CQXF_String& name) {
  CQXF_Storage* storage = AppStorage();
  if (!storage) {
    SetError(qxerr::kEmptyBuffer);
    return -1;
  }
  const qxctl::KindEntry* entry = qxwin::WindowApp()->FindControlKind(kind);
  if (!entry || !entry->maker) {
    SetError(qxerr::kInvalidArgument);
    return -1;
  }
  CQXF_String folder;
  folder.Format(entry->folderFormat, name.GetBuffer());
  if (storage->GetType(folder) != qxfmt::kKindFolder) {
    SetError(qxerr::kInvalidArgument);
    return -1;
  }
  CQXF_Control* control = entry->maker();
  if (!control) {
    SetError(qxerr::kOutOfMemory);
    return -1;
  }
  const int32_t index = m_controls.Add(control);
  if (index < 0) {
    delete control;
    SetError(qxerr::kOutOfMemory);
    return -1;
  }
  if (!control->Create(this, index, name, storage)) {
    CopyError(*control);
    m_controls.RemoveAt(static_cast<uint32_t>(index));
    if (m_focusControl == index) m_focusControl = -1;
    delete control;
    return -1;
  }
  return index;
}

CQXF_Control* CQXF_Window::GetControl(int32_t index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= m_controls.GetCount()) return nullptr;
  return static_cast<CQXF_Control*>(m_controls.GetAt(static_cast<uint32_t>(index)));
}

int32_t CQXF_Window::LoadFont(const CQXF_String& name) {
  CQXF_Storage* storage = AppStorage();
  if (!storage) {
    SetError(qxerr::kEmptyBuffer);
    return -1;
  }
  const CQXF_String path = qxgfx::FontPathAt(*storage, name.GetBuffer(), m_dpi);
  if (storage->GetType(path) != qxfmt::kKindBlock) {
    SetError(qxerr::kInvalidArgument);
    return -1;
  }
  CQXF_Font* font = new CQXF_Font;
  if (!font) {
    SetError(qxerr::kOutOfMemory);
    return -1;
  }
  if (!font->Load(*storage, path)) {
    CopyError(*font);
    delete font;
    return -1;
  }
  const int32_t index = m_fonts.Add(font);
  if (index < 0) {
    CopyError(m_fonts);
    delete font;
    return -1;
  }
  if (m_fontNames.Add(name, 0) != index) {
    m_fonts.RemoveAt(static_cast<uint32_t>(index));
    delete font;
    SetError(qxerr::kOutOfMemory);
    return -1;
  }
  return index;
}

// Each font is read again as rendered for the window's scale, into the same
// object, so that the texts that hold it keep it; a font that cannot be
// read at the new scale stays as it was.
bool CQXF_Window::ReloadFonts() {
  CQXF_Storage* storage = AppStorage();
  if (!storage) return m_fonts.GetCount() == 0;
  bool all = true;
  for (uint32_t i = 0; i < m_fonts.GetCount(); ++i) {
    const CQXF_String path =
        qxgfx::FontPathAt(*storage, m_fontNames.GetString(i).GetBuffer(), m_dpi);
    CQXF_Font probe;
    if (!probe.Load(*storage, path)) {
      CopyError(probe);
      all = false;
      continue;
    }
    GetFont(static_cast<int32_t>(i))->Load(*storage, path);
  }
  return all;
}

CQXF_Font* CQXF_Window::GetFont(int32_t index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= m_fonts.GetCount()) return nullptr;
  return static_cast<CQXF_Font*>(m_fonts.GetAt(static_cast<uint32_t>(index)));
}

CQXF_Font* CQXF_Window::GetBaseFont(const CQXF_Font* font) {
  for (uint32_t i = 0; i < m_fonts.GetCount(); ++i) {
    if (m_fonts.GetAt(i) != font) continue;
    if (m_dpi == qxgfx::kBaseDpi) return GetFont(static_cast<int32_t>(i));
    auto* base = i < m_baseFonts.GetCount() ? static_cast<CQXF_Font*>(m_baseFonts.GetAt(i)) : nullptr;
    if (base) return base;
    CQXF_Storage* storage = AppStorage();
    if (!storage) return nullptr;
    CQXF_String path;
    path.Format(qxschema::kFontPathFormat, m_fontNames.GetString(i).GetBuffer());
    base = new CQXF_Font;
    if (!base) return nullptr;
    while (m_baseFonts.GetCount() <= i) {
      if (m_baseFonts.Add(nullptr) < 0) {
        delete base;
        return nullptr;
      }
    }
    if (!base->Load(*storage, path)) {
      delete base;
      return nullptr;
    }
    m_baseFonts.SetAt(i, base);
    return base;
  }
  return nullptr;
}

// --- Queries ------------------------------------------------------------------

void CQXF_Window::GetWindowRect(qxp::Rect& rect) {
  rect = qxp::Rect{};
  if (m_native) qxp::Gui().GetWindowRect(m_native, rect);
}

void CQXF_Window::GetCursorPos(qxp::Point& point) {
  qxp::Point screen;
  qxp::Gui().GetCursorPos(screen);
  qxp::Rect frame;
  GetWindowRect(frame);
  point = qxp::Point{screen.x - frame.left, screen.y - frame.top};
}

// --- Messages -----------------------------------------------------------------

intptr_t CQXF_Window::Procedure::OnMessage(qxp::WindowHandle window, uint32_t message,
                                           uintptr_t wParam, intptr_t lParam) {
  return m_window.HandleMessage(window, message, wParam, lParam);
}

intptr_t CQXF_Window::ShadowProcedure::OnMessage(qxp::WindowHandle window, uint32_t message,
                                                 uintptr_t wParam, intptr_t lParam) {
  qxp::IGui& gui = qxp::Gui();
  switch (message) {
    case qxw::WM_SETFOCUS:
      gui.SetFocus(gui.GetParent(window));
      return 0;
    case qxw::WM_CLOSE:
    case qxw::WM_ERASEBKGND:
      return 0;
    case qxw::WM_PAINT:
      gui.ValidatePaint(window);
      return 0;
    case qxw::WM_NCHITTEST:
      return qxw::HTCLIENT;
    default:
      return gui.DefaultHandling(window, message, wParam, lParam);
  }
}

intptr_t CQXF_Window::HandleMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
  qxp::IGui& gui = qxp::Gui();
  if (m_destroying) return gui.DefaultHandling(window, message, wParam, lParam);
  switch (message) {
    case qxw::WM_DESTROY:
      if (!m_parent && m_quitOnDestroy) gui.PostQuitMessage(0);
      return 0;
    case qxw::WM_NCDESTROY:
      // Destroyed without Close (its owner went first): the handles are dead,
      // the shadow window went with it.
      m_native = nullptr;
      m_shadowWindow = nullptr;
      return gui.DefaultHandling(window, message, wParam, lParam);
    case qxw::WM_MOVE:
      MoveShadow();
      return 0;
    case qxw::WM_ACTIVATE:
      if (qxw::HighWord(wParam) == 0) OnActivate(qxw::LowWord(wParam) != qxw::WA_INACTIVE);
      return gui.DefaultHandling(window, message, wParam, lParam);
    case qxw::WM_PAINT:
      gui.ValidatePaint(window);
      return 0;
    case qxw::WM_CLOSE:
      Close();
      return 0;
    case qxw::WM_ERASEBKGND:
      Paint(qxp::HandleFrom<qxp::DcHandle>(static_cast<intptr_t>(wParam)), kWholeArea,
            kWholeArea, kWholeArea, kWholeArea);
      return 1;
    case qxw::WM_ACTIVATEAPP:
      ShowShadow(wParam != 0);
      return gui.DefaultHandling(window, message, wParam, lParam);
    case qxw::WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const qxp::WindowPos*>(lParam);
      if (pos && (pos->flags & qxw::SWP_SHOWWINDOW)) ShowShadow(true);
      return gui.DefaultHandling(window, message, wParam, lParam);
    }
    case qxw::WM_NCHITTEST:
      return IsDragPointScreen(qxw::XFromParam(lParam), qxw::YFromParam(lParam)) ? qxw::HTCAPTION
                                                                                 : qxw::HTCLIENT;
    case qxw::WM_DPICHANGED:
      ChangeDpi(qxw::LowWord(wParam), reinterpret_cast<const qxp::Rect*>(lParam));
      return 0;
    case qxw::WM_ENTERSIZEMOVE:
      ShowShadow(false);
      return 0;
    case qxw::WM_EXITSIZEMOVE:
      ShowShadow(true);
      return 0;
    default: {
      intptr_t result = 0;
      if (DispatchInput(message, wParam, lParam, result)) return result;
      return gui.DefaultHandling(window, message, wParam, lParam);
    }
  }
}
