#pragma once
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "platform/win32/win32_system.h"
#else
#include "platform/sim/sim_system.h"
#endif

namespace qxtest {

#if defined(_WIN32)
using PlatformSystem = qxwin32::Win32System;
#else
using PlatformSystem = qxsim::SimSystem;
#endif

// The platform's own services, except that files are opened with plain fopen
// on the paths the test gives (host paths on Linux, the Windows paths of the
// test's temporary folder under Wine). For tests of code that only reads and
// writes files; the modes asked for are recorded.
class NativeFileSystem : public PlatformSystem {
public:
  std::FILE* OpenFile(const char* path, const char* mode) override {
    modes.push_back(mode);
    return std::fopen(path, mode);
  }
  std::vector<std::string> modes;
};

}  // namespace qxtest
