#include "foundation/std_file.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/system.h"

CQXF_StdFile::~CQXF_StdFile() { Close(); }

namespace {

const struct {
  const char* stdioMode;
  bool canRead, canWrite;
} kModes[] = {
    {"rb", true, false},
    {"wb", false, true},
    {"r+b", true, true},
    {"w+b", true, true},
};

}  // namespace

bool CQXF_StdFile::Adopt(std::FILE* stream, int mode) {
  Close();
  ClearError();
  if (!stream || mode < kModeRead || mode > kModeCreate) {
    if (stream) std::fclose(stream);
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  m_stream = stream;
  m_canRead = kModes[mode - kModeRead].canRead;
  m_canWrite = kModes[mode - kModeRead].canWrite;
  m_last = Direction::kNone;
  return true;
}

bool CQXF_StdFile::Open(const CQXF_String& path, int mode) {
  Close();
  ClearError();
  if (mode < kModeRead || mode > kModeCreate) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  const auto& chosen = kModes[mode - kModeRead];
  // A NUL inside the path would make the system open a shorter path than the
  // one asked for.
  if (std::strlen(path.GetBuffer()) != path.GetLength() || path.IsEmpty()) {
    SetError(qxerr::kFileOpen);
    return false;
  }
  m_stream = qxp::System().OpenFile(path.GetBuffer(), chosen.stdioMode);
  if (!m_stream) {
    SetError(qxerr::kFileOpen);
    return false;
  }
  m_canRead = chosen.canRead;
  m_canWrite = chosen.canWrite;
  m_last = Direction::kNone;
  return true;
}

// fclose writes out what the stream still buffers: a full disk can show
// here first. The stream is gone either way.
bool CQXF_StdFile::Close() {
  bool closed = true;
  if (m_stream && std::fclose(m_stream) != 0) {
    SetError(qxerr::kFileWrite);
    closed = false;
  }
  m_stream = nullptr;
  m_canRead = m_canWrite = false;
  m_last = Direction::kNone;
  return closed;
}

bool CQXF_StdFile::Ready(bool allowed) {
  if (!m_stream) {
    SetError(qxerr::kFileNotOpen);
    return false;
  }
  if (!allowed) {
    SetError(qxerr::kFileDirection);
    return false;
  }
  ClearError();
  return true;
}

void CQXF_StdFile::Turn(Direction next) {
  if (m_last != Direction::kNone && m_last != next) std::fseek(m_stream, 0, SEEK_CUR);
  m_last = next;
}

int32_t CQXF_StdFile::Tell() {
  if (!Ready(true)) return -1;
  long position = std::ftell(m_stream);
  if (position < 0 || position > INT32_MAX) {
    SetError(qxerr::kFileSeek);
    return -1;
  }
  return static_cast<int32_t>(position);
}

int32_t CQXF_StdFile::Seek(int32_t position) {
  if (!Ready(true)) return -1;
  m_last = Direction::kNone;
  if (std::fseek(m_stream, position, SEEK_SET) != 0) {
    SetError(qxerr::kFileSeek);
    return -1;
  }
  return position;
}

int32_t CQXF_StdFile::GetSize() {
  int32_t position = Tell();
  if (position < 0) return -1;
  m_last = Direction::kNone;
  if (std::fseek(m_stream, 0, SEEK_END) != 0) {
    SetError(qxerr::kFileSeek);
    return -1;
  }
  int32_t size = Tell();
  if (Seek(position) < 0 || size < 0) return -1;
  return size;
}

int32_t CQXF_StdFile::Read(uint32_t count, void* buffer) {
  if (!Ready(m_canRead)) return -1;
  if (count == 0) return 0;
  Turn(Direction::kRead);
  size_t read = std::fread(buffer, 1, count > INT32_MAX ? INT32_MAX : count, m_stream);
  if (read == 0) {
    SetError(qxerr::kFileRead);
    return -1;
  }
  return static_cast<int32_t>(read);
}

int32_t CQXF_StdFile::Write(uint32_t count, const void* data) {
  if (!Ready(m_canWrite)) return -1;
  if (count == 0) return 0;
  Turn(Direction::kWrite);
  size_t written = std::fwrite(data, 1, count > INT32_MAX ? INT32_MAX : count, m_stream);
  if (written == 0) {
    SetError(qxerr::kFileWrite);
    return -1;
  }
  return static_cast<int32_t>(written);
}

bool CQXF_StdFile::Flush() {
  if (!Ready(true)) return false;
  if (std::fflush(m_stream) != 0) {
    SetError(qxerr::kFileWrite);
    return false;
  }
  return true;
}
