#include "tools/qxpack/lib/file_region_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "tools/qxpack/lib/cookie_stream.h"

namespace qxpack {

std::FILE* FileRegionStream::Open() {
  m_position = 0;
  cookie_io_functions_t functions{};
  functions.read = &FileRegionStream::Read;
  functions.write = &FileRegionStream::Write;
  functions.seek = &FileRegionStream::Seek;
  functions.close = &FileRegionStream::Close;
  return OpenCookieStream(this, functions);
}

bool FileRegionStream::WriteAt(uint64_t at, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t put = pwrite(m_fd, data, size, static_cast<off_t>(m_start + at));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    at += static_cast<uint64_t>(put);
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool FileRegionStream::Flush() {
  if (!m_pending.empty() && !WriteAt(m_pendingAt, m_pending.data(), m_pending.size())) m_failed = true;
  m_pending.clear();
  return !m_failed;
}

ssize_t FileRegionStream::Read(void* cookie, char* data, size_t size) {
  auto& stream = *static_cast<FileRegionStream*>(cookie);
  if (!stream.Flush()) return -1;
  const uint64_t left = stream.m_position >= stream.m_size ? 0 : stream.m_size - stream.m_position;
  size = static_cast<size_t>(std::min<uint64_t>(size, left));
  for (;;) {
    const ssize_t got = pread(stream.m_fd, data, size, static_cast<off_t>(stream.m_start + stream.m_position));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) stream.m_position += static_cast<uint64_t>(got);
    return got;
  }
}

ssize_t FileRegionStream::Write(void* cookie, const char* data, size_t size) {
  auto& stream = *static_cast<FileRegionStream*>(cookie);
  const auto* from = reinterpret_cast<const uint8_t*>(data);
  std::vector<uint8_t>& pending = stream.m_pending;
  const bool follows = !pending.empty() && stream.m_position == stream.m_pendingAt + pending.size();
  if (!follows || pending.size() + size > kGathered) {
    if (!stream.Flush()) return 0;
    stream.m_pendingAt = stream.m_position;
  }
  if (size >= kGathered) {
    // Large enough to go to the file as it is: a packed block, never copied.
    if (!stream.WriteAt(stream.m_position, from, size)) return 0;
  } else {
    // No exception may cross stdio: running out of memory is a failed write.
    try {
      if (pending.capacity() < kGathered) pending.reserve(kGathered);
      pending.insert(pending.end(), from, from + size);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  stream.m_position += size;
  stream.m_size = std::max(stream.m_size, stream.m_position);
  return static_cast<ssize_t>(size);
}

int FileRegionStream::Seek(void* cookie, off64_t* offset, int whence) {
  auto& stream = *static_cast<FileRegionStream*>(cookie);
  return SeekCookie(stream.m_position, stream.m_size, offset, whence, stream.m_position);
}

int FileRegionStream::Close(void* cookie) {
  return static_cast<FileRegionStream*>(cookie)->Flush() ? 0 : -1;
}

}  // namespace qxpack
