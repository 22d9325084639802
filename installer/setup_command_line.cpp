#include "installer/setup_command_line.h"

#include <cstring>

namespace {

const char kOptionsText[] =
    "Options:\n"
    "/S  silent: no window, no questions\n"
    "/D=FOLDER  the destination folder; the last option, without quotes\n"
    "/NOICONS  no Start-menu shortcuts\n"
    "/LOG  a log of the installation in the temporary folder\n"
    "/LOG=FILE  the log in FILE\n"
    "/?  this list\n"
    "\n"
    "Exit codes: 0 installed, 1 cancelled, 2 failed, -1 damaged setup file.";

const char kDestinationOption[] = "/D=";
const char kLogFileOption[] = "/LOG=";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char a = *text, b = *prefix;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// From p to the first blank outside double quotes, the quotes dropped; p
// moves past it. Windows splits the program's own name the same way.
CQXF_String ReadQuoted(const char*& p) {
  const char* start = p;
  bool quoted = false;
  while (*p && (quoted || !IsBlank(*p))) {
    if (*p == '"') quoted = !quoted;
    ++p;
  }
  CQXF_String option;
  char* out = option.SetLength(static_cast<uint32_t>(p - start));
  uint32_t length = 0;
  if (out) {
    for (const char* q = start; q < p; ++q)
      if (*q != '"') out[length++] = *q;
  }
  return option.Left(length);
}

}  // namespace

const char* CSetupCommandLine::OptionsText() { return kOptionsText; }

void CSetupCommandLine::Refuse(const char* format, const char* what) {
  if (m_error.IsEmpty()) m_error.Format(format, what);
}

void CSetupCommandLine::Refuse(const char* text) {
  if (m_error.IsEmpty()) m_error.Assign(text);
}

bool CSetupCommandLine::Parse(const char* line) {
  *this = CSetupCommandLine();
  const char* p = line ? line : "";
  ReadQuoted(p);
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    if (StartsWithNoCase(p, kDestinationOption)) {
      // The folder runs to the end of the line. A blank followed by a slash
      // cannot be part of a folder name: an option came after /D=.
      const char* value = p + sizeof kDestinationOption - 1;
      const char* end = value;
      for (; *end; ++end) {
        if (!IsBlank(*end)) continue;
        const char* next = end;
        while (IsBlank(*next)) ++next;
        if (*next == '/') break;
      }
      CQXF_String folder;
      char* out = folder.SetLength(static_cast<uint32_t>(end - value));
      if (out) std::memcpy(out, value, static_cast<size_t>(end - value));
      TakeDestination(folder, *end == '\0');
      p = end;
      continue;
    }
    CQXF_String option = ReadQuoted(p);
    if (StartsWithNoCase(option.GetBuffer(), kDestinationOption)) {
      while (IsBlank(*p)) ++p;
      TakeDestination(option.Mid(sizeof kDestinationOption - 1, option.GetLength()), *p == '\0');
      continue;
    }
    TakeOption(option);
  }
  return m_error.IsEmpty();
}

void CSetupCommandLine::TakeDestination(const CQXF_String& value, bool last) {
  uint32_t length = value.GetLength();
  while (length > 0 && IsBlank(value.GetBuffer()[length - 1])) --length;
  const CQXF_String folder = value.Left(length);
  if (!last) {
    Refuse("/D= must be the last option: everything after it is the folder (\"%s\" ...).",
           folder.GetBuffer());
  } else if (folder.IsEmpty()) {
    Refuse("/D= names no folder.");
  } else if (folder.Find("\"") >= 0) {
    Refuse("The folder of /D= is taken as it stands, without quotes: \"%s\".", folder.GetBuffer());
  } else {
    m_destination = folder;
  }
}

void CSetupCommandLine::TakeOption(const CQXF_String& option) {
  const bool log = option.CompareNoCase("/LOG") == 0;
  const bool logFile = StartsWithNoCase(option.GetBuffer(), kLogFileOption);
  if (option.CompareNoCase("/S") == 0) {
    m_silent = true;
  } else if (option.CompareNoCase("/NOICONS") == 0) {
    m_noIcons = true;
  } else if (option.CompareNoCase("/?") == 0) {
    m_help = true;
  } else if (log || logFile) {
    const CQXF_String file = logFile ? option.Mid(sizeof kLogFileOption - 1, option.GetLength())
                                     : CQXF_String();
    if (m_log) {
      Refuse("%s: only one log can be written.", option.GetBuffer());
    } else if (logFile && file.IsEmpty()) {
      Refuse("/LOG= names no file.");
    } else {
      m_log = true;
      m_logFile = file;
    }
  } else {
    Refuse("Unknown option \"%s\".", option.GetBuffer());
  }
}
