#pragma once

#include "foundation/string.h"

// The setup program's command line, in the conventions deployment tools
// and package managers already use for Windows installers:
//
//   /S          silent: no window, no box, no pacing
//   /D=FOLDER   the destination; the last option, taken as it stands to the
//               end of the line, blanks included and without quotes
//   /NOICONS    no Start-menu shortcuts
//   /LOG        a log in the temporary folder; /LOG=FILE a log in FILE
//   /?          the options in a box
//
// Options are separated by blanks and compared without case; double quotes
// group a blank into an option ("/LOG=C:\My Logs\setup.log") and are
// dropped. Anything else is refused with a message rather than guessed at;
// the options understood before and after a mistake still count, so that a
// silent run with a mistake stays silent and writes its log.
class CSetupCommandLine {
public:
  // line: the whole command line, the program's own name first, as Windows
  // hands it over. False when something in it was refused (GetError).
  bool Parse(const char* line);

  bool IsSilent() const { return m_silent; }
  bool HasDestination() const { return !m_destination.IsEmpty(); }
  const CQXF_String& GetDestination() const { return m_destination; }
  bool GetNoIcons() const { return m_noIcons; }
  bool WantsLog() const { return m_log; }
  // Empty for /LOG: the caller names the file.
  const CQXF_String& GetLogFile() const { return m_logFile; }
  bool WantsHelp() const { return m_help; }
  // The first mistake, as the user is told it; empty when there was none.
  const CQXF_String& GetError() const { return m_error; }

  // The options and the exit codes, for the help box and after a mistake.
  static const char* OptionsText();

private:
  void Refuse(const char* format, const char* what);
  void Refuse(const char* text);
  void TakeDestination(const CQXF_String& value, bool last);
  void TakeOption(const CQXF_String& option);

  bool m_silent = false;
  bool m_noIcons = false;
  bool m_log = false;
  bool m_help = false;
  CQXF_String m_destination;
  CQXF_String m_logFile;
  CQXF_String m_error;
};
