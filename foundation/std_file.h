#pragma once
#include <cstdint>
#include <cstdio>

#include "foundation/framework.h"
#include "foundation/string.h"

// One binary C stdio stream with the framework's error codes. It remembers in
// which directions the stream was opened and refuses the other one with code
// 35, and it reports failures as numbered codes rather than errno.
class CQXF_StdFile : public CQXF_FrameWork {
public:
  // Open modes: the numbers are what callers pass.
  static constexpr int kModeRead = 1;    // "rb": an existing file
  static constexpr int kModeWrite = 2;   // "wb": create or truncate (deployed files)
  static constexpr int kModeUpdate = 3;  // "r+b": read and write an existing file
  static constexpr int kModeCreate = 4;  // "w+b": create or truncate, read and write

  CQXF_StdFile() = default;
  ~CQXF_StdFile() override;

  CQXF_StdFile(const CQXF_StdFile&) = delete;
  CQXF_StdFile& operator=(const CQXF_StdFile&) = delete;

  // Closes any open stream first, also when the new open fails.
  bool Open(const CQXF_String& path, int mode);
  // Takes a stream opened elsewhere (over memory, say) in the directions of
  // `mode`, as Open would have opened it; from now on the file closes it,
  // also when this fails.
  bool Adopt(std::FILE* stream, int mode);
  // False (code 33) when the stream's last bytes could not be written; the
  // stream is closed all the same.
  bool Close();
  bool IsOpen() const { return m_stream != nullptr; }

  // The file's length; the position stays where it was.
  int32_t GetSize();
  int32_t Seek(int32_t position);
  int32_t Tell();
  // Both answer the bytes transferred (a short transfer is not an error: the
  // caller compares with the count), or -1. Counts above 2^31 - 1 are cut to
  // that, so that the answer fits its signed type.
  int32_t Read(uint32_t count, void* buffer);
  int32_t Write(uint32_t count, const void* data);
  bool Flush();

private:
  enum class Direction { kNone, kRead, kWrite };
  bool Ready(bool allowed);
  void Turn(Direction next);

  std::FILE* m_stream = nullptr;
  bool m_canRead = false;
  bool m_canWrite = false;
  // C stdio needs a positioning call between a write and a following read on
  // an update stream (and the reverse); the file inserts one when the
  // direction changes.
  Direction m_last = Direction::kNone;
};
