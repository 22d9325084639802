#include "tools/pe/program_kind.h"

namespace qxpe {
namespace {

constexpr uint32_t kLfanewOffset = 0x3C;
constexpr uint32_t kFileHeaderSize = 20;
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kPe32Magic = 0x010B;
constexpr uint16_t kCharExecutable = 0x0002;
constexpr uint16_t kCharDll = 0x2000;
constexpr uint32_t kSubsystemOffset = 68;  // in the PE32 optional header
constexpr uint16_t kSubsystemGui = 2;
constexpr uint16_t kSubsystemConsole = 3;

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (uint32_t{U16(b, at + 2)} << 16); }

}  // namespace

bool IsWin32GuiProgram(const std::vector<uint8_t>& bytes, std::string* why) {
  if (bytes.size() < kLfanewOffset + 4 || bytes[0] != 'M' || bytes[1] != 'Z') {
    *why = "not a Windows program";
    return false;
  }
  const uint64_t pe = U32(bytes, kLfanewOffset);
  if (pe + 4 + kFileHeaderSize + kSubsystemOffset + 2 > bytes.size() || bytes[pe] != 'P' || bytes[pe + 1] != 'E' ||
      bytes[pe + 2] != 0 || bytes[pe + 3] != 0) {
    *why = "not a Windows program (an MS-DOS program or a damaged one)";
    return false;
  }
  const size_t file = static_cast<size_t>(pe) + 4;
  const size_t optional = file + kFileHeaderSize;
  const uint16_t characteristics = U16(bytes, file + 18);
  if (U16(bytes, file) != kMachineI386 || U16(bytes, optional) != kPe32Magic) {
    *why = "not a 32-bit Windows program";
    return false;
  }
  if ((characteristics & kCharDll) != 0) {
    *why = "a DLL, not a program";
    return false;
  }
  if ((characteristics & kCharExecutable) == 0) {
    *why = "not an executable image";
    return false;
  }
  const uint16_t subsystem = U16(bytes, optional + kSubsystemOffset);
  if (subsystem != kSubsystemGui) {
    *why = subsystem == kSubsystemConsole ? "a console program, not a GUI program" : "not a GUI program";
    return false;
  }
  return true;
}

}  // namespace qxpe
