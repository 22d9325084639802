#include "shell/registry.h"

#include <cstdio>
#include <cstring>

namespace {

// Registry value types (winnt.h).
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

void CopyBounded(const char* text, uint32_t textLength, char* out, uint32_t outSize) {
  uint32_t n = textLength < outSize - 1 ? textLength : outSize - 1;
  std::memcpy(out, text, n);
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
  if (type == kRegSz || type == kRegExpandSz) {
    // A stored string need not carry its terminating zero.
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(text, 0, dataSize);
    uint32_t length = nul ? static_cast<uint32_t>(static_cast<const char*>(nul) - text) : dataSize;
    CopyBounded(text, length, out, outSize);
    return true;
  }
  if (type == kRegDword && dataSize >= 4) {
    int32_t value = static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                         uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
    CopyBounded(digits, static_cast<uint32_t>(n), out, outSize);
    return true;
  }
  const char* text = type == kRegBinary ? "Binary data" : "Can't convert to string";
  CopyBounded(text, static_cast<uint32_t>(std::strlen(text)), out, outSize);
  return false;
}
