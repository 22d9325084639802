#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handles.h"
#include "platform/sim/sim_text.h"
#include "platform/win_system_constants.h"

namespace qxsim {

struct SimRegValue {
  uint32_t type = qxw::kRegNone;
  std::vector<uint8_t> data;
};

// The simulated Windows' registry: three roots of keys held in memory, with
// the Windows rules the system relies on (key and value names matched without
// regard to case, subkeys enumerated in the order of their upper-case names,
// "not found", "no more items", "more data", read-only handles). Tests fill it
// from a fixture text and inspect it afterwards.
//
// Fixture text, one item a line (";" or "#" starts a comment line):
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Adobe\Photoshop\7.0\PluginPath]   a key (HKLM, HKCU, HKCR also)
//   @="C:\Plug-Ins"              the key's default value, REG_SZ
//   "Version"="7.0"              REG_SZ: the text runs to the last quote of the line, taken
//                                as it stands (no escapes), and is stored with its zero
//   "Path"=expand:"%ProgramFiles%\x"      REG_EXPAND_SZ
//   "Count"=dword:00000007       REG_DWORD (hexadecimal)
//   "Blob"=hex:01,02,ff          REG_BINARY
//   "Any"=hex(7):61,00,00        bytes of the given type
//
// Fixtures and the inspection functions name keys as Windows stores them. On
// a simulated 64-bit Windows (SetSixtyFourBit) the program's own view of
// HKEY_LOCAL_MACHINE\SOFTWARE, and the 32-bit view, is stored below
// SOFTWARE\WOW6432Node; the 64-bit view is SOFTWARE itself. Other keys have
// one view. On 32-bit Windows (the default) every view is the one registry.
class SimRegistry {
public:
  SimRegistry();
  ~SimRegistry();

  // Adds the fixture's keys and values; false with a message naming the line
  // on the first malformed line (what came before it stays).
  bool Load(std::string_view fixture, std::string* error = nullptr);
  // The whole registry in the fixture format, keys in enumeration order.
  std::string Dump() const;

  bool KeyExists(qxw::RegRoot root, std::string_view key) const;
  const SimRegValue* FindValue(qxw::RegRoot root, std::string_view key, std::string_view name) const;
  // A REG_SZ or REG_EXPAND_SZ value without its terminating zero.
  std::optional<std::string> GetString(qxw::RegRoot root, std::string_view key,
                                       std::string_view name) const;
  std::vector<std::string> Subkeys(qxw::RegRoot root, std::string_view key) const;
  void SetValue(qxw::RegRoot root, std::string_view key, std::string_view name, SimRegValue value);
  bool DeleteKey(qxw::RegRoot root, std::string_view key);
  // The key and everything below it can be neither created nor opened for
  // writing (as HKEY_LOCAL_MACHINE for a user without administrator rights).
  void DenyWrites(qxw::RegRoot root, std::string_view key);
  // Handles opened and not yet closed.
  size_t OpenHandleCount() const { return m_handles.size(); }
  // The registry of 64-bit Windows, as the 32-bit program sees it.
  void SetSixtyFourBit(bool sixtyFourBit) { m_sixtyFourBit = sixtyFourBit; }

  // The services of qxp::ISystem, with the same meaning.
  uint32_t Open(qxw::RegRoot root, const char* subkey, bool forWriting, qxp::RegKeyHandle* key,
                qxw::RegView view = qxw::RegView::Default);
  uint32_t Create(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                  qxw::RegView view = qxw::RegView::Default);
  uint32_t Query(qxp::RegKeyHandle key, const char* name, uint32_t* type, void* data,
                 uint32_t* size) const;
  uint32_t Enum(qxp::RegKeyHandle key, uint32_t index, char* name, uint32_t* nameSize) const;
  uint32_t Set(qxp::RegKeyHandle key, const char* name, SimRegValue value);
  void Close(qxp::RegKeyHandle key);
  uint32_t Remove(qxw::RegRoot root, const char* subkey);

private:
  struct Node {
    std::map<std::string, std::unique_ptr<Node>, NoCaseLess> subkeys;
    std::map<std::string, SimRegValue, NoCaseLess> values;
  };
  struct Handle {
    qxw::RegRoot root;
    std::vector<std::string> path;
    bool write;
  };

  static uint32_t SplitKey(std::string_view key, std::vector<std::string>* parts);
  void ApplyView(qxw::RegRoot root, qxw::RegView view, std::vector<std::string>* parts) const;
  Node* RootNode(qxw::RegRoot root) const;
  Node* Find(qxw::RegRoot root, const std::vector<std::string>& parts) const;
  Node* FindOrCreate(qxw::RegRoot root, const std::vector<std::string>& parts);
  bool WriteDenied(qxw::RegRoot root, const std::vector<std::string>& parts) const;
  const Handle* FindHandle(qxp::RegKeyHandle key) const;
  qxp::RegKeyHandle AddHandle(qxw::RegRoot root, std::vector<std::string> parts, bool write);
  void DumpNode(const Node& node, const std::string& path, std::string* out) const;

  std::unique_ptr<Node> m_roots[3];
  std::set<std::string> m_denied;  // "root:KEY\PATH" in upper case
  std::map<uintptr_t, Handle> m_handles;
  uintptr_t m_nextHandle = 0x100;
  bool m_sixtyFourBit = false;
};

}  // namespace qxsim
