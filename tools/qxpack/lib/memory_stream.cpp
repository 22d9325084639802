#include "tools/qxpack/lib/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tools/qxpack/lib/cookie_stream.h"

namespace qxpack {

MemoryStream::MemoryStream(size_t expected) { m_bytes.reserve(expected); }

std::FILE* MemoryStream::Open() {
  m_position = 0;
  cookie_io_functions_t functions{};
  functions.read = &MemoryStream::Read;
  functions.write = &MemoryStream::Write;
  functions.seek = &MemoryStream::Seek;
  functions.close = nullptr;
  return OpenCookieStream(this, functions);
}

ssize_t MemoryStream::Read(void* cookie, char* data, size_t size) {
  auto& stream = *static_cast<MemoryStream*>(cookie);
  const size_t end = stream.m_bytes.size();
  const size_t n = stream.m_position >= end ? 0 : std::min(size, end - stream.m_position);
  std::memcpy(data, stream.m_bytes.data() + stream.m_position, n);
  stream.m_position += n;
  return static_cast<ssize_t>(n);
}

ssize_t MemoryStream::Write(void* cookie, const char* data, size_t size) {
  auto& stream = *static_cast<MemoryStream*>(cookie);
  std::vector<uint8_t>& bytes = stream.m_bytes;
  const auto* from = reinterpret_cast<const uint8_t*>(data);
  // No exception may cross stdio: running out of memory is a failed write.
  try {
    if (stream.m_position > bytes.size()) bytes.resize(stream.m_position, 0);
    // Over what is there, then appended: the new bytes are never zeroed first.
    const size_t over = std::min(size, bytes.size() - stream.m_position);
    std::memcpy(bytes.data() + stream.m_position, from, over);
    bytes.insert(bytes.end(), from + over, from + size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  stream.m_position += size;
  return static_cast<ssize_t>(size);
}

int MemoryStream::Seek(void* cookie, off64_t* offset, int whence) {
  auto& stream = *static_cast<MemoryStream*>(cookie);
  uint64_t to = 0;
  if (SeekCookie(stream.m_position, stream.m_bytes.size(), offset, whence, to) != 0) return -1;
  stream.m_position = static_cast<size_t>(to);
  return 0;
}

}  // namespace qxpack
