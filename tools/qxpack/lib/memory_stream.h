#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace qxpack {

// Bytes in memory behind a C stdio stream that reads, writes and seeks like
// a file opened "w+b", so that code written for files (the storage object
// writing a container) can write into memory instead. Writing past the end
// grows the bytes; a gap left by a seek past the end reads as zeros.
class MemoryStream {
public:
  // Room for `expected` bytes is made at once, so that a stream written up
  // to that size is never copied to grow.
  explicit MemoryStream(size_t expected = 0);
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  // A new stream over the bytes, positioned at 0; null when stdio cannot
  // make one. Whoever has it closes it, and the MemoryStream must outlive it.
  std::FILE* Open();

  std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
  static ssize_t Read(void* cookie, char* data, size_t size);
  static ssize_t Write(void* cookie, const char* data, size_t size);
  static int Seek(void* cookie, off64_t* offset, int whence);

  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};

}  // namespace qxpack
