#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace qxpack {

// A part of an open file, from `start` on, behind a C stdio stream that
// reads, writes and seeks like a file opened "w+b" whose byte 0 is `start`:
// code written for files (the storage object writing a container) writes a
// package straight into its place in a setup program. Writes are gathered
// in a buffer of its own, as a file stream's would be (glibc's buffer on a
// stream of this kind loses track of the position), and go to the file when
// the buffer is full, before a read, and when the stream is closed. The
// file descriptor stays the caller's.
class FileRegionStream {
public:
  FileRegionStream(int fd, uint64_t start) : m_fd(fd), m_start(start) {}
  FileRegionStream(const FileRegionStream&) = delete;
  FileRegionStream& operator=(const FileRegionStream&) = delete;

  // A new stream over the region, positioned at 0; null when stdio cannot
  // make one. Whoever has it closes it (a write that failed then fails the
  // close), and the FileRegionStream must outlive it.
  std::FILE* Open();

  // The end of what was written, counted from `start`.
  uint64_t Size() const { return m_size; }

private:
  static constexpr size_t kGathered = size_t{64} << 10;

  bool Flush();
  bool WriteAt(uint64_t at, const uint8_t* data, size_t size);
  static ssize_t Read(void* cookie, char* data, size_t size);
  static ssize_t Write(void* cookie, const char* data, size_t size);
  static int Seek(void* cookie, off64_t* offset, int whence);
  static int Close(void* cookie);

  int m_fd;
  uint64_t m_start;
  uint64_t m_position = 0;
  uint64_t m_size = 0;
  // Bytes written at m_pendingAt that are not in the file yet.
  std::vector<uint8_t> m_pending;
  uint64_t m_pendingAt = 0;
  bool m_failed = false;
};

}  // namespace qxpack
