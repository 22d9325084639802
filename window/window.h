#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"
#include "foundation/ptr_array.h"
#include "foundation/string.h"
#include "foundation/string_array.h"
#include "graphics/layer.h"
#include "graphics/layer_set.h"
#include "graphics/offscreen_bitmap.h"
#include "platform/gui.h"
#include "window/click_sequence.h"

class CQXF_Control;
class CQXF_Font;

// A borderless popup whose whole appearance comes from package bitmaps: its
// outline follows the alpha of its background, a caption bitmap or a drag
// mask marks where it can be grabbed, a second, layered window draws its soft
// drop shadow, and everything inside is composed from its layer set. It hosts
// its controls itself (they are no Windows windows) and routes mouse,
// keyboard and timer events to them.
class CQXF_Window : public CQXF_FrameWork {
public:
  static constexpr const char kWindowClass[] = "Ornimo. Wnd ver 2.0 GW Frame Work ver 1.0";
  static constexpr const char kShadowClass[] = "Ornimo. Shadow ver 2.0 GW Frame Work ver 1.0";
  static constexpr const char kShadowTitle[] = "Ornimo. Shadow.";

  CQXF_Window();
  ~CQXF_Window() override;
  CQXF_Window(const CQXF_Window&) = delete;
  CQXF_Window& operator=(const CQXF_Window&) = delete;

  // --- The virtual interface, in its fixed order ----------------------------
  virtual void Close();
  virtual void OnClosing();
  // Window coordinates: a point where dragging moves the window.
  virtual bool IsDragPoint(int32_t x, int32_t y);
  virtual bool IsDragPointScreen(int32_t x, int32_t y);
  // Called once the Windows window exists; derived windows build their
  // controls here.
  virtual bool OnCreated(CQXF_LayerSet* layers, uint16_t width, uint16_t height);
  // Copies the composed frame's rectangle to the device context; all four at
  // -32000 mean the whole frame.
  virtual bool Paint(qxp::DcHandle dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // The event interface: called after the controls had the event (see the
  // routing in window_input.cpp). True means handled.
  virtual bool OnTimer(uint32_t id);
  virtual bool OnMouseMove(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnMouseDown(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnMouseUp(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnRightMouseDown(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnRightMouseUp(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnRightClick(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta);
  virtual bool OnKeyDown(uint8_t key, uint8_t modifiers);
  virtual bool OnKeyUp(uint8_t key, uint8_t modifiers);
  virtual bool OnChar(uint8_t character, uint8_t modifiers);
  virtual bool UpdateCursor(int32_t x, int32_t y);
  virtual bool OnDoubleClick(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnTripleClick(int32_t x, int32_t y, uint8_t keys);
  // The control under the mouse changes (-1: none); false refuses it.
  virtual bool OnHoverChanged(int32_t index);
  // A control's notification, or an accelerator (code 0x150, the command in
  // place of the index, an empty name, kind 0, no data).
  virtual bool OnControlNotify(uint32_t code, int32_t index, const char* name, uint8_t kind,
                               void* data);
  // A control that cannot take the focus (disabled or hidden) is refused:
  // the focus stays as it was.
  virtual void SetFocusControl(int32_t index);
  // The focus as it was; the focus becomes -1 when it was index.
  virtual int32_t ReleaseFocusControl(int32_t index);
  virtual void ClearRadioGroup(int32_t index, uint8_t group);
  // The window has come to another display scale (WM_DPICHANGED) and has
  // already taken its own pictures, outline, drag area and shadow to
  // GetDpi(); a derived window brings what it built itself to that scale
  // here. The frame is composed and shown at the new size afterwards.
  virtual bool OnDpiChanged(uint32_t previousDpi);

  // --- Creation --------------------------------------------------------------
  // From "UIResources>Windows>" + name: the background (required), the two
  // captions and the drag area. x and y both -32000 centre the window.
  bool CreateFromResources(int32_t x, int32_t y, CQXF_Window* parent, const CQXF_String& name);
  bool CreateNative(uint16_t width, uint16_t height, int32_t x, int32_t y, CQXF_Window* parent,
                    bool shadowWanted, bool callOnCreated, const CQXF_String& title);
  bool Show();
  // The message loop sets this on the main window: its destruction ends the loop.
  void SetQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

  // --- Drawing ---------------------------------------------------------------
  // After changing a layer its owner composes and redraws the changed area.
  bool Compose(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool ComposeLayer(uint32_t index);
  bool Redraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool RedrawLayer(uint32_t index);
  int32_t AddLayer(CQXF_Layer* layer);

  // --- Controls, fonts, timers, input ----------------------------------------
  // The new control's index, or -1 (code 2 without a package, 1 for an
  // unknown kind or a missing skin folder, 17, or the control's own code).
  int32_t CreateControl(uint8_t kind, const CQXF_String& name);
  CQXF_Control* GetControl(int32_t index) const;
  uint32_t GetControlCount() const { return m_controls.GetCount(); }
  int32_t GetFocusControl() const { return m_focusControl; }
  // When index holds the focus: the focus moves on, as a dialog's Tab key
  // moves it, to the next control in the order of creation (round to the
  // first) that acts on keys and can take the focus, passing over the
  // disabled and hidden ones; to none when there is no such control.
  void PassFocusOn(int32_t index);
  int32_t GetPressedControl() const { return m_pressedControl; }
  // The press of the mouse ends for index when it was held on it: the
  // release goes to the controls under the mouse.
  void ReleasePressedControl(int32_t index);
  int32_t GetHoverControl() const { return m_hoverControl; }
  int32_t LoadFont(const CQXF_String& name);
  CQXF_Font* GetFont(int32_t index) const;
  // The 100 % rendering of a font this window loaded, which its texts were
  // laid out with; the font itself at 100 %, null for a font not loaded
  // here or one whose 100 % rendering does not load.
  CQXF_Font* GetBaseFont(const CQXF_Font* font);
  // Window timers use ids below 32000.
  bool SetTimer(uint32_t id, uint32_t periodMs);
  bool KillTimer(uint32_t id);
  bool SetControlTimer(CQXF_Control* control, uint32_t timer, uint32_t periodMs);
  bool KillControlTimer(CQXF_Control* control, uint32_t timer);
  // Drops the mouse and keyboard input that queued up meanwhile.
  void FlushInput();
  // 1 Alt, 2 Shift, 4 Ctrl, 16 Space.
  uint8_t GetModifierKeys();
  void DispatchAccelerator(uint8_t key);

  // --- Queries ---------------------------------------------------------------
  qxp::WindowHandle GetHwnd() const { return m_native; }
  qxp::WindowHandle GetShadowHwnd() const { return m_shadowWindow; }
  bool HasShadow() const { return m_shadowEnabled; }
  void GetWindowRect(qxp::Rect& rect);
  // The cursor in window coordinates.
  void GetCursorPos(qxp::Point& point);
  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  uint16_t GetShadowWidth() const { return m_shadowWidth; }
  uint16_t GetShadowHeight() const { return m_shadowHeight; }
  uint16_t GetShadowOffsetX() const { return m_shadowOffsetX; }
  uint16_t GetShadowOffsetY() const { return m_shadowOffsetY; }
  bool IsClosing() const { return m_closing; }
  // The display scale the window is drawn at (96 DPI is 100 %): that of the
  // monitor it was placed on, then of each monitor it moved to.
  uint32_t GetDpi() const { return m_dpi; }
  CQXF_Window* GetParentWindow() const { return m_parent; }
  const CQXF_String& GetTitle() const { return m_title; }
  // The native window's text, as the taskbar shows it.
  void SetTitle(const CQXF_String& title);
  CQXF_LayerSet& GetLayerSet() { return m_layers; }
  CQXF_Layer& GetBackground() { return m_background; }

private:
  // The message handlers of the window and of its shadow window.
  class Procedure : public qxp::IWindowHandler {
  public:
    explicit Procedure(CQXF_Window& window) : m_window(window) {}
    intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override;

  private:
    CQXF_Window& m_window;
  };
  class ShadowProcedure : public qxp::IWindowHandler {
  public:
    intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override;
  };

  // window.cpp
  // The skin's pictures and masks as drawn at a display scale.
  bool LoadLayer(const CQXF_String& path, CQXF_Layer& layer, uint32_t dpi = 96);
  bool LoadDragArea(uint32_t dpi, CQXF_Mem& data);
  void TakeDragArea(CQXF_Mem& data);
  CQXF_String SkinPath(const char* value) const;
  qxp::RegionHandle OutlineRegion(const CQXF_Layer& background);
  uint32_t PlacementDpi(int32_t x, int32_t y, uint32_t width, uint32_t height);
  void ScaleShadow();
  bool ReloadFonts();
  void ChangeDpi(uint32_t dpi, const qxp::Rect* suggested);
  bool RescaleTo(uint32_t dpi, const qxp::Rect* suggested);
  void Place(int32_t& x, int32_t& y);
  bool CreateShadowRegion();
  bool RenderShadow();
  void MoveShadow();
  void ShowShadow(bool show);
  void OnActivate(bool active);
  intptr_t HandleMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam);

  // window_input.cpp
  bool DispatchInput(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result);
  void LeftButtonDown(int32_t x, int32_t y, uint8_t keys);
  void LeftButtonUp(int32_t x, int32_t y, uint8_t keys);
  void MouseMove(int32_t x, int32_t y, uint8_t keys);
  void MouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta);
  bool SetCursorMessage(intptr_t lParam);
  bool KeyMessage(uint32_t message, uintptr_t virtualKey);
  bool CharMessage(uintptr_t character);
  bool SysKeyMessage(uint32_t message, uintptr_t virtualKey);
  void TimerMessage(uint32_t id);
  void UpdateCursorAtCursor();
  uint8_t ReadKeyModifiers();
  int32_t IndexOf(const CQXF_Control* control) const;
  CQXF_Control* VisibleControl(int32_t index) const;

  bool m_mouseCaptured = false;
  int32_t m_dragLayer = -1;
  bool m_shadowEnabled = true;
  uint16_t m_width = 0;
  uint16_t m_height = 0;
  CQXF_Window* m_parent = nullptr;
  CQXF_String m_title;
  CQXF_LayerSet m_layers;
  CQXF_OffscreenBitmap m_offscreen;
  CQXF_Layer m_background;
  CQXF_Layer m_activeCaption;
  CQXF_Layer m_inactiveCaption;
  bool m_hasActiveCaption = false;
  bool m_hasInactiveCaption = false;
  int32_t m_activeCaptionIndex = -1;
  int32_t m_inactiveCaptionIndex = -1;
  // The skin's name of a window made from resources, empty otherwise.
  CQXF_String m_skinName;
  CQXF_Mem m_dragData;  // the unpacked mask at the window's scale
  const uint8_t* m_dragMask = nullptr;
  int32_t m_dragLeft = 0, m_dragTop = 0, m_dragRight = 0, m_dragBottom = 0;
  CQXF_PtrArray m_controls;  // owned
  int32_t m_pressedControl = -1;
  int32_t m_focusControl = -1;
  CQXF_PtrArray m_fonts;  // owned
  CQXF_StringArray m_fontNames;  // the name each of m_fonts was loaded by
  CQXF_PtrArray m_baseFonts;  // owned; by m_fonts' index, read when first asked for
  uint32_t m_doubleClickTime = 0;
  qxwin::ClickSequence m_clicks;
  int32_t m_hoverControl = -16;  // never a routing result: the first move reports a change
  bool m_closing = false;
  qxp::WindowHandle m_native = nullptr;
  qxp::WindowHandle m_shadowWindow = nullptr;
  qxp::RegionHandle m_windowRegion = nullptr;
  qxp::RegionHandle m_shadowRegion = nullptr;
  uint32_t m_dpi = 96;
  bool m_changingDpi = false;
  uint16_t m_blurRadius = 4;
  uint16_t m_shadowOffsetX = 8;
  uint16_t m_shadowOffsetY = 8;
  uint16_t m_shadowWidth = 0;
  uint16_t m_shadowHeight = 0;
  bool m_layeredAvailable = false;
  bool m_quitOnDestroy = false;
  // CreateNative ran: the destructor has classes and a window to clean up.
  bool m_nativeTried = false;
  bool m_destroying = false;
  Procedure m_procedure{*this};
  ShadowProcedure m_shadowProcedure;
};
