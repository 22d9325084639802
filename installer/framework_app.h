#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"
#include "foundation/string.h"
#include "platform/handles.h"
#include "storage/storage.h"
#include "window/window_app.h"

class CQXF_Window;

// The framework's application: owns the package storage (opened over the
// program's own package resource, which stays owned by Windows), the
// accelerator table and the main window pointer. There is one per process,
// reached through QxApp(); skinned windows reach it as their qxwin::IWindowApp.
class CQXF_App : public CQXF_FrameWork, public qxwin::IWindowApp {
public:
  CQXF_App();
  ~CQXF_App() override;

  virtual int Run() = 0;
  // Gets and dispatches messages until the main window is destroyed (its
  // destruction posts the quit message); 0.
  int MessageLoop();
  // Sent by a skinned window while it is being destroyed: when the main
  // window closes, an owner window disabled meanwhile is enabled again.
  void OnWindowClosing(CQXF_Window* window) override;

  // The open package, or null before it is open.
  CQXF_Storage* GetStorage() override { return m_packageOpen ? &m_storage : nullptr; }
  // The control factory's kinds.
  const qxctl::KindEntry* FindControlKind(uint8_t kind) const override;
  CQXF_Window* GetMainWindow() const { return m_mainWindow; }
  void SetMainWindow(CQXF_Window* window) { m_mainWindow = window; }
  bool GetShadowsEnabled() const override { return m_shadowsEnabled; }
  void SetShadowsEnabled(bool enabled) { m_shadowsEnabled = enabled; }
  // A window disabled while the main window runs; the installer has none.
  void SetOwnerWindow(qxp::WindowHandle owner, bool reenable) {
    m_ownerWindow = owner;
    m_reenableOwner = reenable;
  }

  // Finds the resource "QXS4", checks its digest and opens the storage over
  // its bytes (not copied), then loads the accelerators. Error 160 when the
  // resource is missing or empty; the storage's code when it does not verify
  // or open.
  bool LoadPackage();
  // Decodes "UIResources>Accelerators"; a missing or undecodable table
  // simply means no accelerators.
  void LoadAccelerators();
  // The command of the first accelerator for key (letters in either case)
  // with exactly these modifiers, or 0xFFFF.
  uint16_t FindAccelerator(uint8_t key, bool ctrl, bool alt, bool shift) const override;
  uint32_t GetAcceleratorCount() const override { return m_acceleratorCount; }

private:
  bool m_shadowsEnabled = false;
  CQXF_Window* m_mainWindow = nullptr;
  CQXF_Storage m_storage;
  bool m_packageOpen = false;
  bool m_reenableOwner = false;
  qxp::WindowHandle m_ownerWindow = nullptr;
  CQXF_Mem m_acceleratorData;
  const uint8_t* m_accelerators = nullptr;
  uint32_t m_acceleratorCount = 0;
};

// The application of this process; null when none exists.
CQXF_App* QxApp();

// One accelerator record of the decoded table.
inline constexpr uint32_t kAcceleratorRecordSize = 108;
inline constexpr uint16_t kNoAccelerator = qxwin::kNoAcceleratorCommand;
