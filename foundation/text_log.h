#pragma once
#include <cstdarg>
#include <cstdint>

#include "foundation/std_file.h"
#include "foundation/string.h"

// A plain-text log for people who deploy software: one line per entry with
// Windows line ends, flushed as it is written so that what a run did up to a
// failure or a crash is on disk. A log that is not open takes every line and
// writes nothing, so that callers log without asking first.
class CQXF_TextLog {
public:
  // Creates the file anew, or with append continues an existing one (and
  // creates it when missing). False when the file cannot be opened.
  bool Open(const CQXF_String& path, bool append = false);
  void Close();
  bool IsOpen() const { return m_file.IsOpen(); }
  const CQXF_String& GetPath() const { return m_path; }

  // One entry, printf-style. A line break inside the text continues the
  // entry on an indented line; empty lines are left out.
  void Line(const char* format, ...) QXF_PRINTF_FORMAT(2, 3);
  void LineArgs(const char* format, va_list args) QXF_PRINTF_FORMAT(2, 0);

private:
  CQXF_StdFile m_file;
  CQXF_String m_path;
};
