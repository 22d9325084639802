#pragma once
#include <cstdint>

#include "foundation/string.h"

class CQXF_Storage;

// Host applications whose plug-in folders the destination proposal searches,
// in the numbering of the package's defaults text.
namespace qxhost {
inline constexpr uint8_t kPhotoshop = 1;
inline constexpr uint8_t kJascPaintShopPro = 2;
inline constexpr uint8_t kPhotoshopElements = 3;
}  // namespace qxhost

// Where the destination proposal starts.
namespace qxpathmode {
inline constexpr uint8_t kRoot = 0;          // "C:\"
inline constexpr uint8_t kProgramFiles = 1;  // the Program Files folder
inline constexpr uint8_t kHostPlugins = 2;   // an installed host's plug-in folder
}  // namespace qxpathmode

inline constexpr uint32_t kHostSlots = 3;

// The product's default settings: the initial state of the shortcut check box,
// the proposal mode, the host search order and the Start-menu group.
class CProductDefaults {
public:
  CProductDefaults();

  // Resets every setting, then reads "Product>DefaultShortcutGroupName" and
  // interprets "Product>Defaults". Cannot fail: anything missing or not
  // understood keeps its default. A null storage leaves the defaults.
  void ParseDefaults(CQXF_Storage* storage);

  // Interprets a defaults text over the current settings. Each setting is
  // found by searching the whole text for its key ("Path:", "AddIcons:",
  // "HostPriority:", case distinguished); only a fixed number of characters
  // right after the key is read, and its letters compare without case.
  void ParseDefaultsText(const char* text, uint32_t length);

  bool GetAddIcons() const { return m_addIcons != 0; }
  uint8_t GetPathMode() const { return m_pathMode; }
  uint8_t GetHostPriority(uint32_t slot) const { return slot < kHostSlots ? m_hostPriority[slot] : 0; }
  const CQXF_String& GetShortcutGroup() const { return m_shortcutGroup; }

private:
  void SetDefaults();

  uint8_t m_addIcons;
  uint8_t m_pathMode;
  uint8_t m_hostPriority[kHostSlots];
  CQXF_String m_shortcutGroup;
};
