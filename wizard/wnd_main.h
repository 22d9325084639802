#pragma once
#include <cstdint>

#include "foundation/string.h"
#include "installer/destination.h"
#include "installer/installation_run.h"
#include "installer/product_defaults.h"
#include "platform/gui.h"
#include "window/window.h"
#include "wizard/line_table.h"

class CDeploymentPlan;
class CQXF_TextLog;
class CSetupCommandLine;
class CQXF_Control;
namespace qxwin {
class IWindowApp;
}

// The installer's only window: every page of the setup wizard as skinned
// controls that are shown and hidden, plus one native edit field for the
// destination folder. It plays the opening and closing animations on its
// timers and runs the installation inside the "Install" button's
// notification.
class CWndMain : public CQXF_Window, private IInstallProgress {
public:
  // The controls in creation order: the order fixes their ids, their layer
  // order and their hit-testing order.
  enum Part : uint8_t {
    kCooler,
    kLcd,
    kTestingMsg,
    kStartingMsg,
    kLogo,
    kHeader,
    kBigText,
    kCancel,
    kAgree,
    kInstall,
    kReadMe,
    kBack,
    kLineTop,
    kLineBottom,
    kAgreementScroll,
    kEditPlace,
    kLineMiddle,
    kSetupTxtDest,
    kSetupTxtSpace,
    kSetupTxtAddIcons,
    kSetupTxtNotes,
    kAddIcons,
    kBrowse,
    kFinish,
    kProgress,
    kProgCover,
    kInstStatus,
    kPartCount
  };

  // The window timers of the animations.
  static constexpr uint32_t kTimerStartingMsg = 1;  // 1500 ms after the test message
  static constexpr uint32_t kTimerLightUp = 2;      // 700 ms after creation
  static constexpr uint32_t kTimerCoolerOff = 3;    // closing: 700 ms
  static constexpr uint32_t kTimerLcdOff = 4;       // closing: 300 ms
  static constexpr uint32_t kTimerTick = 5;         // every 100 ms
  static constexpr uint32_t kTimerDestroy = 6;      // 1000 ms after the closing
  static constexpr uint32_t kTimerTestMsg = 7;      // every 50 ms
  static constexpr uint32_t kTimerLogoFade = 8;     // every 50 ms

  // The text area shows this many lines.
  static constexpr uint32_t kPageLines = 21;

  // The application gives the open package; the plan is the one it read
  // from it, the options its command line's, the log its own. All outlive
  // the window.
  CWndMain(qxwin::IWindowApp& app, CDeploymentPlan& plan, const CSetupCommandLine& options,
           CQXF_TextLog& log);
  ~CWndMain() override;

  // --- CQXF_Window -----------------------------------------------------------
  // The close request: refused with a beep before the pages are active and
  // while the installation runs; otherwise the closing animation.
  void Close() override;
  bool IsDragPoint(int32_t x, int32_t y) override;
  bool OnCreated(CQXF_LayerSet* layers, uint16_t width, uint16_t height) override;
  bool Paint(qxp::DcHandle dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  bool OnTimer(uint32_t id) override;
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override;
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override;
  bool OnKeyDown(uint8_t key, uint8_t modifiers) override;
  bool OnControlNotify(uint32_t code, int32_t index, const char* name, uint8_t kind,
                       void* data) override;
  bool OnDpiChanged(uint32_t previousDpi) override;

  // --- Pages -----------------------------------------------------------------
  void ShowAgreementPage();
  void ShowDestinationPage();
  void ShowReadMePage();
  void AgreeAction();
  // Splits the text now in the text buffer into lines.
  void LoadText();
  // The text area's text read again and fitted to the window's scale, shown
  // from the line the area showed.
  void RefitText();
  void ShowTextFrom(uint32_t line);
  void HideControl(Part part, uint8_t opacity);

  // --- The installation ------------------------------------------------------
  void UpdateSpaceText();
  void StartInstall();
  uint8_t RunInstallation();
  void BrowseForDestination();
  void CloseAnimation();

  // --- Queries ---------------------------------------------------------------
  // Null when the control could not be created.
  CQXF_Control* GetPart(Part part) const;
  int32_t GetPartId(Part part) const { return m_ids[part]; }
  bool IsPartEnabled(Part part) const;
  qxp::WindowHandle GetEditWindow() const { return m_editWindow; }
  // The native edit field's rectangle in window coordinates, at the
  // window's display scale.
  QXRect GetEditRect() const;
  bool IsEditShown() const { return m_editShown; }
  // The edit field's text (at most 999 characters).
  CQXF_String GetEditText() const;
  void SetEditText(const char* text);
  const CLineTable& GetLines() const { return m_lines; }
  bool IsRunning() const { return m_running; }
  bool IsInstalling() const { return m_installing; }
  bool IsPathChanged() const { return m_pathChanged; }
  uint32_t GetRequiredKB() const { return m_requiredKB; }
  uint8_t GetLastResult() const { return m_lastResult; }
  const CProductDefaults& GetDefaults() const { return m_defaults; }
  const CDestination& GetDestination() const { return m_destination; }

  // The part's name in the package's skin.
  static const char* PartName(Part part);

private:
  // The native edit field's notifications and colours reach the window
  // through a handler put in front of the skinned window's own.
  class Hook : public qxp::IWindowHandler {
  public:
    explicit Hook(CWndMain& window) : m_window(window) {}
    intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override;
    qxp::IWindowHandler* previous = nullptr;

  private:
    CWndMain& m_window;
  };

  // IInstallProgress: the progress bar.
  void SetProgress(double percent) override;

  // A place of the wizard's 100 % layout at the window's display scale.
  int32_t Scaled(int32_t value) const;
  bool CreateEditField();
  // The region of what the skinned drawing may cover while the field is
  // shown, and the field's font, both at the window's scale.
  void MakeClipRegion();
  void MakeEditFont();
  bool CreateParts();
  void ShowPart(Part part);
  void DisablePart(Part part);
  // laidOut: the text is as the part shows it at this scale (see
  // CQXF_CtrlStaticText::SetText).
  void SetPartText(Part part, const char* text, uint16_t spacing, int16_t x, int16_t y,
                   bool laidOut = false);
  void RefreshPart(Part part);
  void ShowEdit(bool show);
  void EnableEdit(bool enable);
  void ReadText(const char* path);
  void ToggleCooler();
  CDeploymentPlan* GetPlan() const { return &m_plan; }

  qxwin::IWindowApp& m_app;
  CDeploymentPlan& m_plan;
  const CSetupCommandLine& m_options;
  CQXF_TextLog& m_log;
  int32_t m_ids[kPartCount];
  int32_t m_fontIds[3] = {-1, -1, -1};
  qxp::WindowHandle m_editWindow = nullptr;
  qxp::FontHandle m_editFont = nullptr;
  qxp::RegionHandle m_clipRegion = nullptr;
  qxp::BrushHandle m_editBrush = nullptr;
  qxp::BrushHandle m_disabledBrush = nullptr;
  bool m_editShown = false;
  CLineTable m_lines;
  const char* m_textPath = nullptr;  // the package value now in m_lines
  bool m_installWasEnabled = true;
  Hook m_hook{*this};

  CProductDefaults m_defaults;
  CDestination m_destination;
  bool m_installing = false;
  bool m_pathChanged = true;
  uint32_t m_requiredKB = 0;
  uint8_t m_lastResult = CInstallationRun::kError;

  bool m_running = false;
  bool m_lcdOn = false;
  bool m_coolerOn = false;
  bool m_logoGone = false;
  bool m_lcdGone = false;
  bool m_coolerGone = false;
  uint32_t m_testCounter = 0;
  uint8_t m_logoAlpha = 255;
  uint8_t m_blinkCounter = 0;
};
