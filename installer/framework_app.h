#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"
#include "foundation/string.h"
#include "storage/storage.h"

class CQXF_Window;

// The framework's application: owns the package storage (opened over the
// program's own package resource, which stays owned by Windows), the
// accelerator table and the main window pointer. There is one per process,
// reached through QxApp().
class CQXF_App : public CQXF_FrameWork {
public:
  CQXF_App();
  ~CQXF_App() override;

  virtual int Run() = 0;
  // Sent by a skinned window while it is being destroyed.
  virtual void OnWindowClosing(CQXF_Window* window);

  // The open package, or null before it is open.
  CQXF_Storage* GetStorage() { return m_packageOpen ? &m_storage : nullptr; }
  CQXF_Window* GetMainWindow() const { return m_mainWindow; }
  void SetMainWindow(CQXF_Window* window) { m_mainWindow = window; }
  bool GetShadowsEnabled() const { return m_shadowsEnabled; }
  void SetShadowsEnabled(bool enabled) { m_shadowsEnabled = enabled; }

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
  uint16_t FindAccelerator(uint8_t key, bool ctrl, bool alt, bool shift) const;
  uint32_t GetAcceleratorCount() const { return m_acceleratorCount; }

  bool IsClipboardTextAvailable() const;
  bool GetClipboardText(CQXF_String& out) const;
  bool SetClipboardText(const CQXF_String& text) const;
  void Beep() const;

private:
  bool m_shadowsEnabled = false;
  CQXF_Window* m_mainWindow = nullptr;
  CQXF_Storage m_storage;
  bool m_packageOpen = false;
  CQXF_Mem m_acceleratorData;
  const uint8_t* m_accelerators = nullptr;
  uint32_t m_acceleratorCount = 0;
};

// The application of this process; null when none exists.
CQXF_App* QxApp();

// One accelerator record of the decoded table.
inline constexpr uint32_t kAcceleratorRecordSize = 108;
inline constexpr uint16_t kNoAccelerator = 0xFFFF;
