#pragma once
#include <cstdint>

// Win32 values of the system services, for the code above the platform
// boundary, which never sees <windows.h>. Each value is the documented Win32
// one; the Win32 implementation checks them against the real headers at
// compile time. The names differ from the Win32 macros so that both can be
// seen in one translation unit.
namespace qxw {

// MessageBoxA flags: the buttons (low nibble), the icon and the default button.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbAbortRetryIgnore = 0x2;
constexpr uint32_t kMbYesNoCancel = 0x3;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbRetryCancel = 0x5;
constexpr uint32_t kMbCancelTryContinue = 0x6;
constexpr uint32_t kMbTypeMask = 0xF;
constexpr uint32_t kMbIconHand = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconExclamation = 0x30;
constexpr uint32_t kMbIconWarning = kMbIconExclamation;
constexpr uint32_t kMbIconAsterisk = 0x40;
constexpr uint32_t kMbIconMask = 0xF0;
constexpr uint32_t kMbDefButton1 = 0x000;
constexpr uint32_t kMbDefButton2 = 0x100;
constexpr uint32_t kMbDefButton3 = 0x200;
constexpr uint32_t kMbDefButton4 = 0x300;
constexpr uint32_t kMbDefMask = 0xF00;

// MessageBoxA answers; 0 means the box could not be shown.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdTryAgain = 10;
constexpr int kIdContinue = 11;

// MessageBeep: the simple beep.
constexpr uint32_t kBeepSimple = 0xFFFFFFFF;

// The registry roots the system reads and writes, numbered as the registry
// helpers number them (any other number is refused there).
enum class RegRoot : uint32_t { ClassesRoot = 1, CurrentUser = 2, LocalMachine = 3 };

// The registry view a 32-bit program asks for on 64-bit Windows, as the
// access bits KEY_WOW64_64KEY and KEY_WOW64_32KEY. There the program's own
// (Default) view of HKEY_LOCAL_MACHINE\SOFTWARE is the 32-bit one; 64-bit
// programs register in the other. 32-bit Windows has one registry.
enum class RegView : uint32_t { Default = 0, Registry64 = 0x0100, Registry32 = 0x0200 };

// Registry value types.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

// File attribute bits as GetFileAttributesA reports them.
constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeHidden = 0x02;
constexpr uint32_t kFileAttributeSystem = 0x04;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;
constexpr uint32_t kFileAttributeNormal = 0x80;
// A junction or symbolic link: the name leads somewhere else.
constexpr uint32_t kFileAttributeReparsePoint = 0x400;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// Error outcomes (GetLastError values, also the registry calls' results).
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorNotSupported = 50;
constexpr uint32_t kErrorBadPathname = 161;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorFilenameExcedRange = 206;
constexpr uint32_t kErrorMoreData = 234;
constexpr uint32_t kErrorNoMoreItems = 259;
constexpr uint32_t kErrorKeyDeleted = 1018;

// Folder dialog flags (BROWSEINFOA.ulFlags).
constexpr uint32_t kBifReturnOnlyFsDirs = 0x1;
constexpr uint32_t kBifDontGoBelowDomain = 0x2;
constexpr uint32_t kBifStatusText = 0x4;

// The longest path the "A" calls take, with its terminating zero.
constexpr uint32_t kMaxPath = 260;

}  // namespace qxw
