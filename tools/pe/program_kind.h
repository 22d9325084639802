#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qxpe {

// True when the bytes are a 32-bit (PE32, i386) Windows program for the GUI
// subsystem: an executable image, not a DLL. Otherwise false and `why` says
// what it is instead. Only the headers are read, each checked against the size.
bool IsWin32GuiProgram(const std::vector<uint8_t>& bytes, std::string* why);

}  // namespace qxpe
