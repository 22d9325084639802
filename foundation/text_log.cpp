#include "foundation/text_log.h"

bool CQXF_TextLog::Open(const CQXF_String& path, bool append) {
  Close();
  bool open = append && m_file.Open(path, CQXF_StdFile::kModeUpdate) &&
              m_file.Seek(m_file.GetSize()) >= 0;
  if (!open) open = m_file.Open(path, CQXF_StdFile::kModeWrite);
  if (open) m_path = path;
  return open;
}

void CQXF_TextLog::Close() {
  m_file.Close();
  m_path.Assign("");
}

void CQXF_TextLog::Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LineArgs(format, args);
  va_end(args);
}

void CQXF_TextLog::LineArgs(const char* format, va_list args) {
  if (!m_file.IsOpen()) return;
  CQXF_String text;
  if (!text.FormatArgs(format, args)) return;
  const char* p = text.GetBuffer();
  const uint32_t length = text.GetLength();
  uint32_t start = 0;
  for (uint32_t i = 0; i <= length; ++i) {
    if (i < length && p[i] != '\n') continue;
    uint32_t end = i;
    if (end > start && p[end - 1] == '\r') --end;
    // Continuation lines are indented; empty ones are left out.
    if (start == 0 || end > start) {
      if (start > 0) m_file.Write(6, "\r\n    ");
      m_file.Write(end - start, p + start);
    }
    start = i + 1;
  }
  m_file.Write(2, "\r\n");
  m_file.Flush();
}
