// The uninstaller's options for deployment tools: /S removes without the
// question and the outcome box, /LOG and /LOG=FILE follow both processes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/uninstall/installation_fixture.h"
#include "uninstall/uninstall_app.h"

namespace {

const char kEntry[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample Filters";
const char kTempCopy[] = "C:\\Users\\User\\AppData\\Local\\Temp\\QXUninstall-1000\\QXUninstall.exe";
const char kLog[] = "C:\\My Logs\\removal.log";

class SilentUninstall : public InstallationTest {
protected:
  void SetUp() override {
    InstallationTest::SetUp();
    std::filesystem::create_directories(sim.Drives().HostPath("C:\\My Logs"));
  }
  // The user's start with options; no question is answered.
  int First(const std::vector<std::string>& options) {
    sim.SetOwnPath(kUninstaller);
    sim.SetCurrentProcessId(kFirstProcess);
    return CUninstallApp().Run(options);
  }
  // The copy, with the arguments the first process gave it after its own
  // three.
  int Copy(const std::vector<std::string>& options) {
    sim.SetOwnPath(kTempCopy);
    sim.SetCurrentProcessId(2000);
    sim.Drives().SetHeldOpen(kTempCopy, true);
    std::vector<std::string> arguments = {"--from-temp", std::to_string(kFirstProcess), kUninstaller};
    arguments.insert(arguments.end(), options.begin(), options.end());
    int result = CUninstallApp().Run(arguments);
    sim.Drives().SetHeldOpen(kTempCopy, false);
    return result;
  }
  std::string Contents(const std::string& path) {
    std::ifstream in(sim.Drives().HostPath(path), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Logged(const std::string& path, const std::string& line) {
    return ("\r\n" + Contents(path)).find("\r\n" + line + "\r\n") != std::string::npos;
  }
};

TEST_F(SilentUninstall, RemovesWithoutQuestionOrBoxAndLogsBothProcesses) {
  Install();
  EXPECT_EQ(First({"/s", "/LOG=C:\\My Logs\\removal.log"}), CUninstallApp::kRemoved);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  ASSERT_EQ(sim.StartedProcesses().size(), 1u);
  // The copy is told to be silent and to continue the same log.
  EXPECT_EQ(sim.StartedProcesses()[0].commandLine,
            std::string(kTempCopy) +
                " --from-temp 1000 \"C:\\Program Files\\Ornimo\\Sample Filters\\QXUninstall.exe\" /S "
                "\"/LOG=C:\\My Logs\\removal.log\"");

  EXPECT_EQ(Copy({"/S", "/LOG=C:\\My Logs\\removal.log"}), CUninstallApp::kRemoved);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  for (const std::string& file : productFiles) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_FALSE(Exists(kConf));
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(sim.Registry().KeyExists(qxw::RegRoot::LocalMachine, kEntry));

  const std::vector<std::string> lines = {
      "Mode: silent",
      "Record read: \"Sample Filters\", 5 files",
      "Exit code 0 (done)",
      "The copy runs for C:\\Program Files\\Ornimo\\Sample Filters\\QXUninstall.exe",
      "Removed C:\\Program Files\\Ornimo\\Sample Filters\\Filter.8bf",
      "Removed C:\\Program Files\\Ornimo\\Sample Filters\\Data\\Presets.dat",
      "Removed shortcut " + Programs() + "\\Sample Filters\\Read Me.lnk",
      "Removed C:\\Program Files\\Ornimo\\Sample Filters\\QXUninstall.exe",
      "Removed C:\\Program Files\\Ornimo\\Sample Filters\\Uninstall.conf",
      "Removed registry key HKEY_LOCAL_MACHINE\\" + std::string(kEntry),
      "Removed folder C:\\Program Files\\Ornimo\\Sample Filters",
      "Removed folder C:\\Program Files\\Ornimo",
      "Message \"Uninstall Sample Filters\": \"Sample Filters\" was removed from this computer.",
  };
  for (const std::string& line : lines) EXPECT_TRUE(Logged(kLog, line)) << line << "\n" << Contents(kLog);
  // Both processes end with their exit code in the log.
  const std::string log = Contents(kLog);
  EXPECT_NE(log.find("Exit code 0 (done)"), log.rfind("Exit code 0 (done)")) << log;
}

TEST_F(SilentUninstall, LogWithoutAFileIsNamedAfterTheProductInTheTemporaryFolder) {
  Install();
  sim.SetLocalTime({2026, 12, 18, 21, 0, 5});
  EXPECT_EQ(First({"/LOG", "/S"}), CUninstallApp::kRemoved);
  const std::string log = "C:\\Users\\User\\AppData\\Local\\Temp\\Sample Filters Uninstall 2026-12-18 21-00-05.log";
  EXPECT_TRUE(Logged(log, "Mode: silent")) << Contents(log);
  EXPECT_NE(sim.StartedProcesses().at(0).commandLine.find("\"/LOG=" + log + "\""), std::string::npos);
}

TEST_F(SilentUninstall, SilentFailuresShowNoBoxAndChangeNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool installed;
    const char* logged;
  };
  const Case cases[] = {
      {"no record", {"/S", "/LOG=C:\\My Logs\\removal.log"}, false,
       "Message \"Uninstall\": \"Uninstall.conf\" was not found beside the uninstaller, so it cannot tell "
       "what to remove.\r\n    Nothing was changed."},
      {"an unknown option", {"/S", "/LOG=C:\\My Logs\\removal.log", "/quiet"}, true,
       "Command line refused: Unknown option \"/quiet\"."},
      {"an unknown option before /S", {"/X", "/S", "/LOG=C:\\My Logs\\removal.log"}, true,
       "Command line refused: Unknown option \"/X\"."},
      {"/LOG= without a file", {"/S", "/LOG="}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.installed) Install();
    const std::string before = Snapshot();
    EXPECT_EQ(First(c.options), CUninstallApp::kNothingDone);
    EXPECT_TRUE(sim.MessageBoxes().empty());
    EXPECT_TRUE(sim.StartedProcesses().empty());
    if (c.logged) {
      EXPECT_TRUE(Logged(kLog, c.logged)) << Contents(kLog);
      EXPECT_TRUE(Logged(kLog, "Exit code 2 (nothing was changed)")) << Contents(kLog);
      sim.RemoveFile(kLog);
    }
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(SilentUninstall, WithoutSAMistakeIsShownWithTheOptions) {
  Install();
  const std::string before = Snapshot();
  sim.QueueMessageBoxAnswer(qxw::kIdOk);
  EXPECT_EQ(First({"/X"}), CUninstallApp::kNothingDone);
  ASSERT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.MessageBoxes()[0].text,
            "The uninstaller was started with an invalid command line: Unknown option \"/X\".\n\n"
            "Options:\n/S  silent: no question, no message\n/LOG  a log of the removal in the temporary folder\n"
            "/LOG=FILE  the log in FILE\n\nNothing was changed.");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
