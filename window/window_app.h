#pragma once
#include <cstdint>

class CQXF_Storage;
class CQXF_String;
class CQXF_Window;
namespace qxctl {
struct KindEntry;
}

namespace qxwin {

// What skinned windows and their controls need from the application that runs
// them: the open package, the kinds of controls it builds with, whether
// windows get a drop shadow, the accelerator table, and the notice that a
// window is closing. The application base class
// implements it; being one registers the object, as there is exactly one
// application per process (tests make their own).
class IWindowApp {
public:
  IWindowApp(const IWindowApp&) = delete;
  IWindowApp& operator=(const IWindowApp&) = delete;

  // The open package, or null before it is open.
  virtual CQXF_Storage* GetStorage() = 0;
  // The kind table's entry of a kind, or null when the code is no kind.
  virtual const qxctl::KindEntry* FindControlKind(uint8_t kind) const = 0;
  virtual bool GetShadowsEnabled() const = 0;
  virtual uint32_t GetAcceleratorCount() const = 0;
  // The command of the accelerator, or 0xFFFF.
  virtual uint16_t FindAccelerator(uint8_t key, bool ctrl, bool alt, bool shift) const = 0;
  virtual void OnWindowClosing(CQXF_Window* window) = 0;
  // The clipboard's text and the simple beep, for the edit line; by default
  // the platform's own.
  virtual bool IsClipboardTextAvailable() const;
  virtual bool GetClipboardText(CQXF_String& out) const;
  virtual bool SetClipboardText(const CQXF_String& text) const;
  virtual void Beep() const;
  // Whether skinned windows take the display scale of their monitor; an
  // application says so once everything its windows show scales with them.
  // By default windows are drawn at 100 %.
  virtual bool FollowsDisplayScale() const;

protected:
  IWindowApp();
  virtual ~IWindowApp();
};

// The registered application, or null.
IWindowApp* WindowApp();

inline constexpr uint16_t kNoAcceleratorCommand = 0xFFFF;

}  // namespace qxwin
