#include "shell/registry.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/system.h"

namespace {

// A value is queried into a buffer of this size; a longer one is not read.
constexpr uint32_t kValueBuffer = 256;
// Subkey names are enumerated into a buffer of this size.
constexpr uint32_t kSubkeyBuffer = 256;

bool IsKnownRoot(qxw::RegRoot root) {
  return root == qxw::RegRoot::ClassesRoot || root == qxw::RegRoot::CurrentUser ||
         root == qxw::RegRoot::LocalMachine;
}

// Opens the key of path below HKEY_LOCAL_MACHINE for writing, creating it
// when it does not exist; name receives the value name.
bool OpenValueForWriting(const char* path, qxw::RegView view, qxp::RegKeyHandle* handle,
                         char* name) {
  char key[kRegistryNameBuffer];
  if (!SplitRegistryPath(path, key, name)) return false;
  qxp::ISystem& system = qxp::System();
  return system.OpenRegistryKeyForWriting(qxw::RegRoot::LocalMachine, key, handle, view) ==
             qxw::kErrorSuccess ||
         system.CreateRegistryKey(qxw::RegRoot::LocalMachine, key, handle, view) ==
             qxw::kErrorSuccess;
}

void CopyBounded(const char* text, uint32_t textLength, char* out, uint32_t outSize) {
  uint32_t n = textLength < outSize - 1 ? textLength : outSize - 1;
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

bool SplitRegistryPath(const char* path, char* key, char* valueName) {
  const char* slash = std::strrchr(path, '\\');
  size_t keyLength = slash ? static_cast<size_t>(slash - path) : 0;
  const char* name = slash ? slash + 1 : path;
  size_t nameLength = std::strlen(name);
  if (keyLength >= kRegistryNameBuffer || nameLength >= kRegistryNameBuffer) return false;
  std::memcpy(key, path, keyLength);
  key[keyLength] = '\0';
  std::memcpy(valueName, name, nameLength + 1);
  return true;
}

bool RegistryValueToString(uint32_t type, const uint8_t* data, uint32_t dataSize, char* out,
                           uint32_t outSize) {
  if (!out || outSize == 0) return false;
  if (!data) dataSize = 0;
  if (type == qxw::kRegSz || type == qxw::kRegExpandSz) {
    // A stored string need not carry its terminating zero.
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = dataSize ? std::memchr(text, 0, dataSize) : nullptr;
    uint32_t length = nul ? static_cast<uint32_t>(static_cast<const char*>(nul) - text) : dataSize;
    CopyBounded(text, length, out, outSize);
    return true;
  }
  if (type == qxw::kRegDword && dataSize >= 4) {
    int32_t value = static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                         uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
    CopyBounded(digits, static_cast<uint32_t>(n), out, outSize);
    return true;
  }
  const char* text = type == qxw::kRegBinary ? "Binary data" : "Can't convert to string";
  CopyBounded(text, static_cast<uint32_t>(std::strlen(text)), out, outSize);
  return false;
}

bool ReadRegistryString(const char* path, qxw::RegRoot root, char* out, uint32_t outSize,
                        qxw::RegView view) {
  if (!IsKnownRoot(root)) return false;
  char key[kRegistryNameBuffer], name[kRegistryNameBuffer];
  if (!SplitRegistryPath(path, key, name)) return false;
  qxp::ISystem& system = qxp::System();
  qxp::RegKeyHandle handle = nullptr;
  if (system.OpenRegistryKey(root, key, &handle, view) != qxw::kErrorSuccess) return false;
  uint8_t data[kValueBuffer];
  uint32_t type = qxw::kRegNone;
  uint32_t size = sizeof data;
  uint32_t result = system.QueryRegistryValue(handle, name, &type, data, &size);
  system.CloseRegistryKey(handle);
  if (result != qxw::kErrorSuccess || size > sizeof data) return false;
  return RegistryValueToString(type, data, size, out, outSize);
}

bool EnumRegistrySubkey(const char* key, qxw::RegRoot root, uint32_t index, char* out,
                        qxw::RegView view) {
  if (!IsKnownRoot(root)) return false;
  qxp::ISystem& system = qxp::System();
  qxp::RegKeyHandle handle = nullptr;
  if (system.OpenRegistryKey(root, key, &handle, view) != qxw::kErrorSuccess) return false;
  char name[kSubkeyBuffer];
  uint32_t size = sizeof name;
  uint32_t result = system.EnumRegistryKey(handle, index, name, &size);
  system.CloseRegistryKey(handle);
  if (result != qxw::kErrorSuccess || size >= sizeof name) return false;
  name[size] = '\0';
  std::memcpy(out, name, size + 1);
  return true;
}

bool WriteRegistryString(const char* path, const char* text, qxw::RegView view) {
  char name[kRegistryNameBuffer];
  qxp::RegKeyHandle handle = nullptr;
  if (!OpenValueForWriting(path, view, &handle, name)) return false;
  qxp::ISystem& system = qxp::System();
  bool written = system.SetRegistryString(handle, name, text) == qxw::kErrorSuccess;
  system.CloseRegistryKey(handle);
  return written;
}

bool WriteRegistryDword(const char* path, uint32_t value, qxw::RegView view) {
  char name[kRegistryNameBuffer];
  qxp::RegKeyHandle handle = nullptr;
  if (!OpenValueForWriting(path, view, &handle, name)) return false;
  qxp::ISystem& system = qxp::System();
  bool written = system.SetRegistryDword(handle, name, value) == qxw::kErrorSuccess;
  system.CloseRegistryKey(handle);
  return written;
}
