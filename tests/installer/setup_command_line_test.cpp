#include "installer/setup_command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* line;
  bool silent;
  const char* destination;
  bool noIcons;
  bool log;
  const char* logFile;
  bool help;
  const char* error;  // empty: the line is accepted
};

const Case kCases[] = {
    // The program's own name, however it is written, is no option.
    {"", false, "", false, false, "", false, ""},
    {"setup.exe", false, "", false, false, "", false, ""},
    {"\"C:\\My Downloads\\setup.exe\" /S", true, "", false, false, "", false, ""},
    {"\"C:\\My Downloads\\set\"up.exe /S", true, "", false, false, "", false, ""},
    // /D= runs to the end of the line, blanks included; trailing blanks go.
    {"setup.exe /S /D=C:\\Silent Place\\Sample", true, "C:\\Silent Place\\Sample", false, false, "",
     false, ""},
    {"setup.exe /D=C:\\Silent Place\\Sample  \t", false, "C:\\Silent Place\\Sample", false, false,
     "", false, ""},
    {"setup.exe /D=C:/Program Files/Sample", false, "C:/Program Files/Sample", false, false, "",
     false, ""},
    {"setup.exe \t/S\t/NOICONS", true, "", true, false, "", false, ""},
    // Letters in any case.
    {"setup.exe /s /noicons /log /d=c:\\a b", true, "c:\\a b", true, true, "", false, ""},
    {"setup.exe /Log=C:\\x.log", false, "", false, true, "C:\\x.log", false, ""},
    // Quotes group blanks into an option and are dropped.
    {"setup.exe \"/LOG=C:\\My Logs\\setup.log\" /S", true, "", false, true,
     "C:\\My Logs\\setup.log", false, ""},
    {"setup.exe /LOG=\"C:\\My Logs\\setup.log\"", false, "", false, true, "C:\\My Logs\\setup.log",
     false, ""},
    {"setup.exe /S \"/D=C:\\My Place\"", true, "C:\\My Place", false, false, "", false, ""},
    {"setup.exe /?", false, "", false, false, "", true, ""},
    // /D= that is not last: what follows is an option, not part of a folder.
    {"setup.exe /D=C:\\Program Files\\A /S", true, "", false, false, "", false,
     "/D= must be the last option: everything after it is the folder (\"C:\\Program Files\\A\" ...)."},
    {"setup.exe /D=C:\\A   /NOICONS /LOG", false, "", true, true, "", false,
     "/D= must be the last option: everything after it is the folder (\"C:\\A\" ...)."},
    {"setup.exe \"/D=C:\\My Place\" /S", true, "", false, false, "", false,
     "/D= must be the last option: everything after it is the folder (\"C:\\My Place\" ...)."},
    {"setup.exe /D=\"C:\\My Place\"", false, "", false, false, "", false,
     "The folder of /D= is taken as it stands, without quotes: \"\"C:\\My Place\"\"."},
    // Empty values.
    {"setup.exe /S /D=", true, "", false, false, "", false, "/D= names no folder."},
    {"setup.exe /D=   ", false, "", false, false, "", false, "/D= names no folder."},
    {"setup.exe /LOG= /S", true, "", false, false, "", false, "/LOG= names no file."},
    {"setup.exe /LOG=\"\"", false, "", false, false, "", false, "/LOG= names no file."},
    {"setup.exe /LOG /LOG=C:\\x.log", false, "", false, true, "", false,
     "/LOG=C:\\x.log: only one log can be written."},
    // Unknown options are refused, the first one named; the rest still count.
    {"setup.exe /X /S /Y", true, "", false, false, "", false, "Unknown option \"/X\"."},
    {"setup.exe /Silent", false, "", false, false, "", false, "Unknown option \"/Silent\"."},
    {"setup.exe -S", false, "", false, false, "", false, "Unknown option \"-S\"."},
    {"setup.exe S", false, "", false, false, "", false, "Unknown option \"S\"."},
    {"setup.exe /S/NOICONS", false, "", false, false, "", false, "Unknown option \"/S/NOICONS\"."},
    {"setup.exe /D C:\\x", false, "", false, false, "", false, "Unknown option \"/D\"."},
    {"setup.exe \"\" /S", true, "", false, false, "", false, "Unknown option \"\"."},
    {"setup.exe /NOICONS=1", false, "", false, false, "", false, "Unknown option \"/NOICONS=1\"."},
};

TEST(SetupCommandLine, ParsesEveryCase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    CSetupCommandLine options;
    EXPECT_EQ(options.Parse(c.line), std::string(c.error).empty());
    EXPECT_EQ(options.IsSilent(), c.silent);
    EXPECT_STREQ(options.GetDestination().GetBuffer(), c.destination);
    EXPECT_EQ(options.HasDestination(), std::string(c.destination) != "");
    EXPECT_EQ(options.GetNoIcons(), c.noIcons);
    EXPECT_EQ(options.WantsLog(), c.log);
    EXPECT_STREQ(options.GetLogFile().GetBuffer(), c.logFile);
    EXPECT_EQ(options.WantsHelp(), c.help);
    EXPECT_STREQ(options.GetError().GetBuffer(), c.error);
  }
}

TEST(SetupCommandLine, ANewParseForgetsTheLastOne) {
  CSetupCommandLine options;
  EXPECT_FALSE(options.Parse("setup.exe /S /X /LOG /D=C:\\a"));
  EXPECT_TRUE(options.Parse("setup.exe"));
  EXPECT_FALSE(options.IsSilent());
  EXPECT_FALSE(options.WantsLog());
  EXPECT_FALSE(options.HasDestination());
  EXPECT_TRUE(options.GetError().IsEmpty());
}

}  // namespace
