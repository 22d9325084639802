// Writes the package resource of this very program, as the platform service
// finds it, to the file named on the command line: the Wine test embeds a
// package into this program with qxpack and compares the bytes.
#include <cstdio>

#include "platform/win32/win32_system.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qxwin32::Win32System system;
  const auto bytes = system.FindResourceBytes("qxs4", "qxs4");
  if (bytes.empty()) {
    std::fprintf(stderr, "no package resource\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 3;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return (std::fclose(out) == 0 && ok) ? 0 : 3;
}
