#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/string.h"
#include "graphics/rect.h"

class CQXF_Layer;
class CQXF_Mem;
class CQXF_Storage;
class CQXF_Window;
namespace qxschema {
struct Kind;
}

// Kind codes: the factory's key and what notifications report.
namespace qxctl {
inline constexpr uint8_t kSlider = 1;
inline constexpr uint8_t kStaticImage = 2;
inline constexpr uint8_t kStaticText = 3;
inline constexpr uint8_t kProgress = 4;
inline constexpr uint8_t kButton = 5;
inline constexpr uint8_t kRadioButton = 6;
inline constexpr uint8_t kCheckBox = 7;
inline constexpr uint8_t kEditLine = 8;
inline constexpr uint8_t kScrollBar = 9;
inline constexpr uint8_t kList = 10;
inline constexpr uint8_t kRuler = 12;

// Notification codes.
inline constexpr uint32_t kNotifyValueSet = 0x100;
inline constexpr uint32_t kNotifyValueChanging = 0x105;
inline constexpr uint32_t kNotifyClicked = 0x110;
inline constexpr uint32_t kNotifyTextChanged = 0x120;
inline constexpr uint32_t kNotifyChildMove = 0x150;  // also accelerator commands to a window
inline constexpr uint32_t kNotifyChildDown = 0x151;
inline constexpr uint32_t kNotifyChildUp = 0x152;
inline constexpr uint32_t kNotifyChildWheel = 0x153;
inline constexpr uint32_t kNotifySelectionChanged = 0x160;

// Framework key codes: the only keys controls and windows see.
inline constexpr uint8_t kKeyUp = 1;
inline constexpr uint8_t kKeyDown = 2;
inline constexpr uint8_t kKeyLeft = 3;
inline constexpr uint8_t kKeyRight = 4;
inline constexpr uint8_t kKeyBackspace = 5;
inline constexpr uint8_t kKeyEnter = 6;
inline constexpr uint8_t kKeyEscape = 7;
inline constexpr uint8_t kKeyDelete = 8;
inline constexpr uint8_t kKeyEnd = 9;
inline constexpr uint8_t kKeyHome = 10;
inline constexpr uint8_t kKeyTab = 11;
inline constexpr uint8_t kKeyPageUp = 12;
inline constexpr uint8_t kKeyPageDown = 13;
inline constexpr uint8_t kKeyInsert = 14;
inline constexpr uint8_t kKeyF1 = 220;  // F1 to F12: 220 to 231
inline constexpr uint8_t kKeyF10 = 229;
inline constexpr uint8_t kKeyF12 = 231;

// Key modifiers, and the keys reported with mouse events.
inline constexpr uint8_t kModAlt = 1;
inline constexpr uint8_t kModShift = 2;
inline constexpr uint8_t kModCtrl = 4;
inline constexpr uint8_t kMouseShift = 2;
inline constexpr uint8_t kMouseCtrl = 4;

// Control timers: hover polling on timer 1 every 50 ms; auto-repeat waits
// 500 ms on timer 2, then ticks every 50 ms on timer 3.
inline constexpr uint32_t kHoverTimer = 1;
inline constexpr uint32_t kHoverPeriodMs = 50;
inline constexpr uint32_t kRepeatDelayTimer = 2;
inline constexpr uint32_t kRepeatTimer = 3;
inline constexpr uint32_t kRepeatDelayMs = 500;
inline constexpr uint32_t kRepeatPeriodMs = 50;

// The rectangle of a control that has none, and the neutral start of a union.
inline constexpr QXRect kNoRect{-32000, -32000, -32000, -32000};
inline bool IsNoRect(const QXRect& r) { return r == kNoRect; }

// The bounding rectangle of a control's skin images, folded in reading order:
// images that were not found take no part; an empty union is no rectangle.
void UniteRect(QXRect& bounds, const QXRect& image);
void FinishUnion(QXRect& bounds);

// The path of one of an element's values: folder ">" value.
CQXF_String ValuePath(const CQXF_String& folder, const char* value);
}  // namespace qxctl

// The base of every skinned control. A control is no Windows window: it draws
// into layers it owns and registers in its window's layer set, gets its input
// from the window's routing, and reports what the user did through Notify.
// Its index in the window's control list is its id for its whole life.
class CQXF_Control : public CQXF_FrameWork {
public:
  explicit CQXF_Control(uint8_t kind);
  ~CQXF_Control() override;
  CQXF_Control(const CQXF_Control&) = delete;
  CQXF_Control& operator=(const CQXF_Control&) = delete;

  // --- The virtual interface, in its fixed order ----------------------------
  // Disabling ends a press of the mouse on the control and stops every
  // timer of it (see EndInput); the kinds that take the mouse call the base
  // first; a static image (hit also when disabled) and a static text only
  // change their look and give up the focus (see LeaveFocus).
  virtual bool SetEnabled(bool enabled);
  // A disabled or hidden control refuses the focus: false, and the focus
  // stays where it was.
  virtual bool SetFocused(bool focused);
  virtual bool SetChecked(bool checked, bool notify);
  // Every kind calls the base first and gives up at once when it fails. A
  // required skin value that is missing sets code 192.
  virtual bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
                      CQXF_Storage* storage);
  virtual QXRect GetRect();
  virtual void Refresh();
  virtual bool OnTimer(uint32_t timer);
  // Coordinates are window coordinates; keys the sum of kMouseShift and
  // kMouseCtrl. A true answer means handled: controls below do not see it.
  virtual bool OnMouseMove(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnMouseDown(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnMouseUp(int32_t x, int32_t y, uint8_t keys);
  // delta: notches, positive away from the user.
  virtual bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta);
  virtual bool OnKeyDown(uint8_t key, uint8_t modifiers);
  virtual bool OnKeyUp(uint8_t key, uint8_t modifiers);
  virtual bool OnChar(uint8_t character, uint8_t modifiers);
  virtual bool OnDoubleClick(int32_t x, int32_t y, uint8_t keys);
  virtual bool OnTripleClick(int32_t x, int32_t y, uint8_t keys);
  // Enabled and inside the shape.
  virtual bool HitTest(int32_t x, int32_t y);
  virtual bool HitTestShape(int32_t x, int32_t y);
  virtual bool OnChildNotify(uint32_t code, int32_t childId, const char* childName,
                             uint8_t childKind, void* data);

  // --- Shared operations -----------------------------------------------------
  // To the parent's OnChildNotify when notifyParent is set (false without a
  // parent), else to the window's OnControlNotify. data lives only during
  // the call.
  bool Notify(uint32_t code, void* data);
  // Timer numbers 0 to 9 through the window; false when the window has no
  // Windows handle yet or does not hold this control. The control keeps
  // which of its timers run, so that all of them can be stopped at once.
  bool StartTimer(uint32_t timer, uint32_t periodMs);
  bool StopTimer(uint32_t timer);
  void StopEveryTimer();
  void SetDisabledAlpha(uint8_t alpha);

  // Runs the kind's mouse-move handler again at the cursor, as if the mouse
  // had just moved there: after a change of state (enabled again, checked,
  // focus gone) the control shows the look its place under the cursor asks
  // for.
  void FollowCursor();

  // Hover polling, for kinds with a highlighted look: the mouse can leave
  // the window without another mouse move, so timer 1 checks every 50 ms
  // that the window under the cursor is still this control's and the cursor
  // still hits the control.
  void StartHoverPolling();
  void StopHoverPolling();
  bool IsHoverPolling() const { return m_hoverPolling; }
  // For an expiry of timer 1: true while the cursor is still over the
  // control; otherwise stops polling and answers false, and the kind leaves
  // its highlighted look.
  bool PollHover();

  // Auto-repeat, for kinds that act again while the mouse is held on them
  // (a button's click, a scroll bar's page): nothing while it already runs.
  void StartRepeat();
  void StopRepeat();
  bool IsRepeating() const { return m_repeatDelayOn || m_repeatOn; }
  // For an expiry of a control timer: true for a tick of the repeat, on
  // which the kind acts again; the end of the first wait is handled here.
  bool IsRepeatTick(uint32_t timer);

  // The folder of this control's values in the skin of its kind.
  CQXF_String SkinFolder(const qxschema::Kind& kind) const;

  // Reads and unpacks the skin image or mask at path into buffer as it is
  // drawn at the control's display scale: the rectangle from its header, the
  // answer points at its pixel data. Null (buffer and rect as they were when
  // the value is missing) for a missing value, one that does not unpack, or
  // a body shorter than planes planes of the rectangle (4 for an image, 1
  // for a mask or a map).
  const uint8_t* LoadSkinImage(const CQXF_String& path, CQXF_Mem& buffer, QXRect& rect,
                               uint32_t planes = 4);
  // The same at a given scale; a map whose colours mark its pixels (not
  // blended by resampling) is read at 96 DPI and its meaning scaled.
  const uint8_t* LoadSkinImageAt(const CQXF_String& path, CQXF_Mem& buffer, QXRect& rect,
                                 uint32_t planes, uint32_t dpi);

  // The display scale the control is drawn at, its window's (96 DPI is
  // 100 %), and a place of the skin's 100 % layout (an edge, a point, a pen
  // position) at that scale. The skin's numbers exist at 100 % only.
  uint32_t GetDpi() const { return m_dpi; }
  int32_t Scaled(int32_t value) const;
  QXRect Scaled(const QXRect& rect) const;
  // The window has come to another display scale: the control reads its
  // skin again at dpi and shows what it showed (look, value, text, opacity)
  // at the new places. Its layers keep their places in the window's layer
  // set. False (with the code) when the skin cannot be read at dpi.
  bool ChangeDpi(uint32_t dpi);
  // Adds one of the control's layers to the window's layer set (while the
  // skin is read again, the layer is there already); on failure the
  // window's code is taken over.
  bool AddToWindow(CQXF_Layer& layer);
  // Creates the layer over the rectangle, all transparent, then adds it to the window.
  bool CreateLayerAt(CQXF_Layer& layer, const QXRect& rect);

  // Copies rows of a four-plane skin image of rect's size into a four-plane
  // layer at (dx, dy) inside it. firstRow and rowCount both 0: the whole
  // image, over a cleared layer.
  void CopyImageToLayer(CQXF_Layer& layer, int32_t dx, int32_t dy, const uint8_t* pixels,
                        const QXRect& rect, int32_t firstRow, int32_t rowCount);

  // A composite control attaches its children here; notifyParent sends their
  // notifications to the parent instead of the window.
  void SetParent(CQXF_Control* parent, bool notifyParent);
  CQXF_Control* GetParent() const { return m_parent; }
  // Hidden controls are passed over by the window's mouse routing; hiding
  // ends a press of the mouse on the control and takes its focus away as
  // disabling does.
  void SetHidden(bool hidden);
  // Enabled and shown: only then may the control hold the keyboard focus.
  bool CanTakeFocus() const { return m_enabled && !m_hidden; }
  // The kinds that act on keys; the others hold the focus only as the
  // place of the last press, and focus moves pass them over.
  bool TakesKeys() const { return m_kind == qxctl::kEditLine || m_kind == qxctl::kList; }

  bool IsEnabled() const { return m_enabled; }
  bool IsFocused() const { return m_focused; }
  bool IsChecked() const { return m_checked; }
  bool IsHidden() const { return m_hidden; }
  bool IsCreated() const { return m_created; }
  bool IsExternallyOwned() const { return m_externallyOwned; }
  uint8_t GetKind() const { return m_kind; }
  uint8_t GetGroup() const { return m_group; }
  uint8_t GetDisabledAlpha() const { return m_disabledAlpha; }
  int32_t GetId() const { return m_id; }
  const CQXF_String& GetName() const { return m_name; }
  CQXF_Window* GetWindow() const { return m_window; }
  CQXF_Storage* GetStorage() const { return m_storage; }

protected:
  // The kind forgets a press of the mouse that disabling or hiding cut
  // short (a held button, a drag), without acting on it and without drawing.
  virtual void ForgetPress();
  // A control that can no longer take the focus gives it up, to the next
  // control the window finds for it (CQXF_Window::PassFocusOn).
  void LeaveFocus();

  bool m_externallyOwned = false;
  uint8_t m_kind;
  int32_t m_id = -1;
  bool m_reverseWheel = false;
  uint8_t m_wheelStep = 1;
  bool m_enabled = true;
  uint8_t m_disabledAlpha = 80;
  bool m_focused = false;
  uint8_t m_group = 255;
  bool m_checked = false;
  CQXF_Control* m_parent = nullptr;
  bool m_notifyParent = false;
  bool m_created = false;
  CQXF_Window* m_window = nullptr;
  CQXF_String m_name;
  CQXF_Storage* m_storage = nullptr;
  bool m_hidden = false;
  uint32_t m_dpi = 96;

  // Reads the kind's skin values at GetDpi() and makes its layers at their
  // places: once at creation (after the base's Create) and again at every
  // change of scale, over what the last reading left.
  virtual bool ReadSkin();
  // After ReadSkin at a new scale: draws the state the control is in again.
  virtual void ShowAgain();

private:
  bool m_rereading = false;
  // Disabled or hidden, the control takes no further part in a press of
  // the mouse: its timers stop, the kind forgets the press, and the window
  // sends the release where the mouse is, which is no longer this control.
  void EndInput();

  uint32_t m_runningTimers = 0;  // bit n: timer n
  bool m_hoverPolling = false;
  bool m_repeatDelayOn = false;
  bool m_repeatOn = false;
};
