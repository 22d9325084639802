#pragma once
#include <cstdio>

namespace qxp {

// Operating-system services other than windows and drawing (those are in
// platform/gui.h). Paths are Windows paths in the system's single-byte code
// page ("C:\Program Files\..."); the simulated Windows maps them to host
// folders.
class ISystem {
public:
  virtual ~ISystem() = default;

  // Opens a C stdio stream for a Windows path, with an fopen mode ("rb",
  // "wb", "r+b", "w+b"); null when the file cannot be opened. Everything
  // after the open is plain stdio on the returned stream.
  virtual std::FILE* OpenFile(const char* path, const char* mode) = 0;
};

}  // namespace qxp
