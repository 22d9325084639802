#pragma once
#include <cstdint>

// Error codes shared by every framework object. The numbers are fixed: callers
// compare against them (a lookup that fails with kErrNoSuchPath tells the
// storage that a path is free to create).
namespace qxerr {
inline constexpr uint16_t kNone = 0;
inline constexpr uint16_t kInvalidArgument = 1;
inline constexpr uint16_t kEmptyBuffer = 2;
inline constexpr uint16_t kOutOfMemory = 17;
inline constexpr uint16_t kFileOpen = 32;
inline constexpr uint16_t kFileWrite = 33;
inline constexpr uint16_t kFileRead = 34;
inline constexpr uint16_t kFileDirection = 35;
inline constexpr uint16_t kFileSeek = 36;
inline constexpr uint16_t kFileNotOpen = 37;
inline constexpr uint16_t kBlockDamaged = 64;
inline constexpr uint16_t kPackNoSpace = 65;
inline constexpr uint16_t kPackFailed = 66;
inline constexpr uint16_t kDigestNoInput = 80;
inline constexpr uint16_t kDigestMismatch = 112;
inline constexpr uint16_t kNotContainer = 113;
inline constexpr uint16_t kNoSuchPath = 114;
inline constexpr uint16_t kReadOnly = 115;
inline constexpr uint16_t kPathExists = 116;
inline constexpr uint16_t kBadParent = 117;
inline constexpr uint16_t kWrongKind = 118;
inline constexpr uint16_t kNoDeviceContext = 128;
inline constexpr uint16_t kBlitFailed = 129;
inline constexpr uint16_t kWindowCreate = 144;
inline constexpr uint16_t kWindowExists = 145;
inline constexpr uint16_t kLayerIndex = 146;
inline constexpr uint16_t kNoPackage = 160;
inline constexpr uint16_t kFontInvalid = 176;
inline constexpr uint16_t kCharOutOfRange = 177;
inline constexpr uint16_t kSkinValueMissing = 192;
}  // namespace qxerr

// Holds the last error code of a framework object. The framework never throws:
// an operation returns false (or null, or -1) and leaves its code here.
class CQXF_ErrorManager {
public:
  virtual ~CQXF_ErrorManager() = default;

  void SetError(uint16_t code) { m_error = code; }
  uint16_t GetError() const { return m_error; }
  void ClearError() { m_error = qxerr::kNone; }
  bool HasError() const { return m_error != qxerr::kNone; }

  // Takes over the code of a member or helper object that failed, so that the
  // caller sees the root cause.
  void CopyError(const CQXF_ErrorManager& other) { m_error = other.m_error; }

private:
  uint16_t m_error = qxerr::kNone;
};
