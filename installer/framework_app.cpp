#include "installer/framework_app.h"

#include <span>
#include <string>

#include "controls/control_factory.h"
#include "platform/gui.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "storage/package_schema.h"
#include "storage/unpacked_block.h"
#include "window/window.h"

namespace {

CQXF_App* g_app = nullptr;

// Offsets inside one accelerator record.
constexpr uint32_t kAccelCtrl = 0;
constexpr uint32_t kAccelAlt = 1;
constexpr uint32_t kAccelShift = 2;
constexpr uint32_t kAccelKey = 4;
constexpr uint32_t kAccelCommand = 6;  // 16-bit little-endian

}  // namespace

CQXF_App* QxApp() { return g_app; }

const qxctl::KindEntry* CQXF_App::FindControlKind(uint8_t kind) const {
  return qxctl::FindKind(kind);
}

CQXF_App::CQXF_App() { g_app = this; }

CQXF_App::~CQXF_App() {
  m_acceleratorData.Free();
  m_storage.Close();
  if (g_app == this) g_app = nullptr;
}

void CQXF_App::OnWindowClosing(CQXF_Window* window) {
  if (window != m_mainWindow || !m_reenableOwner || !m_ownerWindow) return;
  qxp::IGui& gui = qxp::Gui();
  if (!gui.IsWindowEnabled(m_ownerWindow)) gui.EnableWindow(m_ownerWindow, true);
}

bool CQXF_App::LoadPackage() {
  ClearError();
  // Type and name are both "QXS4"; resource names match without case.
  std::span<const uint8_t> package = qxp::System().FindResourceBytes("qxs4", "qxs4");
  if (package.empty()) {
    SetError(qxerr::kNoPackage);
    return false;
  }
  const uint8_t* image = package.data();
  uint32_t size = static_cast<uint32_t>(package.size());
  if (!m_storage.VerifyDigest(image, size) || !m_storage.OpenMemory(image, size)) {
    CopyError(m_storage);
    return false;
  }
  m_packageOpen = true;
  LoadAccelerators();
  return true;
}

void CQXF_App::LoadAccelerators() {
  m_acceleratorCount = 0;
  m_accelerators = nullptr;
  if (!m_packageOpen) return;
  CQXF_ErrorManager failure;
  if (!qxstore::UnpackBlock(m_storage, CQXF_String(qxschema::kAcceleratorsPath),
                            m_acceleratorData, failure)) {
    return;
  }
  m_accelerators = m_acceleratorData.GetData();
  m_acceleratorCount = m_acceleratorData.GetSize() / kAcceleratorRecordSize;
}

uint16_t CQXF_App::FindAccelerator(uint8_t key, bool ctrl, bool alt, bool shift) const {
  if (m_acceleratorCount == 0) return kNoAccelerator;
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  for (uint32_t i = 0; i < m_acceleratorCount; ++i) {
    const uint8_t* record = m_accelerators + i * kAcceleratorRecordSize;
    if (record[kAccelKey] == key && record[kAccelAlt] == alt && record[kAccelShift] == shift &&
        record[kAccelCtrl] == ctrl)
      return static_cast<uint16_t>(record[kAccelCommand] | record[kAccelCommand + 1] << 8);
  }
  return kNoAccelerator;
}

int CQXF_App::MessageLoop() {
  if (m_mainWindow) m_mainWindow->SetQuitOnDestroy(true);
  qxp::IGui& gui = qxp::Gui();
  qxp::Message message;
  // No accelerator table of Windows and no dialog handling: the skinned
  // window applies the package's accelerators itself.
  while (gui.GetNextMessage(message) > 0) {
    gui.TranslateMessage(message);
    gui.DispatchToWindow(message);
  }
  if (m_mainWindow) m_mainWindow->SetQuitOnDestroy(false);
  return 0;
}

