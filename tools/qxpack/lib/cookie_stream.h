#pragma once
#include <cstdint>
#include <cstdio>

namespace qxpack {

// What the stdio streams over something other than a file (MemoryStream,
// FileRegionStream) share.

// A "w+" stream over `cookie` with the given functions, unbuffered: glibc's
// buffered seeks on such a stream lose track of the position after a write
// (a write through the cookie does not move its idea of the offset), and
// each stream gathers or holds its bytes itself. Null when stdio cannot make
// one.
inline std::FILE* OpenCookieStream(void* cookie, cookie_io_functions_t functions) {
  std::FILE* stream = fopencookie(cookie, "w+", functions);
  if (stream && std::setvbuf(stream, nullptr, _IONBF, 0) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

// A cookie's seek over bytes of which `end` exist, from `position`: the new
// position in `*offset` and `to`, or -1 for one before the start or an
// unknown `whence`.
inline int SeekCookie(uint64_t position, uint64_t end, off64_t* offset, int whence, uint64_t& to) {
  const off64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<off64_t>(position)
                       : whence == SEEK_END ? static_cast<off64_t>(end)
                                            : -1;
  if (base < 0 || *offset < -base) return -1;
  to = static_cast<uint64_t>(base + *offset);
  *offset = static_cast<off64_t>(to);
  return 0;
}

}  // namespace qxpack
