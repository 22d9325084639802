#pragma once
#include <cstdint>

#include "platform/win_system_constants.h"

// Registry values addressed by one path string: everything before the last
// backslash is the key below a root, everything after it the value name. A
// path ending in a backslash names the key's default value; a path without a
// backslash names a value of the root key itself.

// Roots are HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE;
// any other number makes the reading functions fail. The view matters only to
// HKEY_LOCAL_MACHINE\SOFTWARE under WOW64 (qxp::ISystem::IsWow64), where the
// default view is the 32-bit programs' one.

// Key and value names are limited to 999 characters each.
inline constexpr uint32_t kRegistryNameBuffer = 1000;

// Splits path at its last backslash into key and value name, each written with
// its terminating zero into a buffer of kRegistryNameBuffer bytes. False when
// either part would not fit.
bool SplitRegistryPath(const char* path, char* key, char* valueName);

// Turns a queried value into text: strings as they are (no expansion of
// environment variables), double words in decimal. Other types give a fixed
// text ("Binary data", "Can't convert to string") and false. The output is
// always terminated and never longer than outSize - 1 characters.
bool RegistryValueToString(uint32_t type, const uint8_t* data, uint32_t dataSize, char* out,
                           uint32_t outSize);

// Reads the value at path below the root into out (outSize bytes). Values of
// 256 bytes or more are not read.
bool ReadRegistryString(const char* path, qxw::RegRoot root, char* out, uint32_t outSize,
                        qxw::RegView view = qxw::RegView::Default);

// The name of the index-th subkey of key below the root, into out
// (kRegistryNameBuffer bytes). Callers count up from 0 until it fails.
bool EnumRegistrySubkey(const char* key, qxw::RegRoot root, uint32_t index, char* out,
                        qxw::RegView view = qxw::RegView::Default);

// Writes text as a string value (REG_SZ) at path below HKEY_LOCAL_MACHINE,
// creating the key when it does not exist.
bool WriteRegistryString(const char* path, const char* text,
                         qxw::RegView view = qxw::RegView::Default);
// The same for a REG_DWORD value.
bool WriteRegistryDword(const char* path, uint32_t value,
                        qxw::RegView view = qxw::RegView::Default);
