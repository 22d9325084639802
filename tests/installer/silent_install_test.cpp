// The installer started with a command line, on the simulated Windows: the
// silent run, the log, the boxes a mistake gives without /S, the exit codes.
// No window services are installed: a silent run that reached for one would
// fail the test.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/app.h"
#include "installer/installation_run.h"
#include "package_fixture.h"
#include "storage/storage.h"

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QX Sharpen 2";
const char kDest[] = "C:\\Silent Place\\Sample\\";
const char kLog[] = "C:\\Logs\\setup.log";

TestPackage SilentPackage() {
  TestPackage package;
  package.fullProductName = "QX Sharpen 2";
  package.defaults = "Path:PF\nAddIcons:YES";
  package.shortcutGroup = "QX Filters";
  package.additionalFolder = "Sharpen";
  package.files = {{"Sharpen.8bf", "", "", std::string(70000, 's')},
                   {"Manual.txt", "Docs", "Sharpen Manual", "read me"},
                   {"QXUninstall.exe", "", "", "uninstaller"}};
  return package;
}

class SilentTest : public PackageTest {
protected:
  void SetUp() override {
    PackageTest::SetUp();
    sim.SetUpTypicalWindows();
    MakeFolder("C:\\Logs");
    sim.SetResource("QXS4", "QXS4", Build(SilentPackage()));
  }
  int Run(const std::string& arguments) {
    sim.SetCommandLine("\"C:\\Downloads\\sharpen setup.exe\" " + arguments);
    CApp app;
    return app.Run();
  }
  std::string Contents(const std::string& windowsPath) {
    std::ifstream in(sim.Drives().HostPath(windowsPath), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Logged(const std::string& line) {
    return ("\r\n" + Contents(kLog)).find("\r\n" + line + "\r\n") != std::string::npos;
  }
  std::string Reg(const char* value) {
    auto text = sim.Registry().GetString(qxw::RegRoot::LocalMachine, kUninstallKey, value);
    return text ? *text : "<missing>";
  }
  std::string Link() {
    return "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
           "QX Filters\\Sharpen Manual.lnk";
  }
};

TEST_F(SilentTest, InstallsIntoTheFolderOfDWithoutBoxOrPacing) {
  EXPECT_EQ(Run("/S /LOG=C:\\Logs\\setup.log /D=C:\\Silent Place\\Sample"), CApp::kExitInstalled);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_EQ(sim.SleepCount(), 0u);
  EXPECT_EQ(Contents("C:\\Silent Place\\Sample\\Sharpen.8bf"), std::string(70000, 's'));
  EXPECT_EQ(Contents("C:\\Silent Place\\Sample\\Docs\\Manual.txt"), "read me");
  EXPECT_EQ(Contents("C:\\Silent Place\\Sample\\QXUninstall.exe"), "uninstaller");
  CQXF_Storage conf;
  ASSERT_TRUE(conf.OpenFile("C:\\Silent Place\\Sample\\Uninstall.conf", CQXF_Storage::kRead));
  uint32_t total = 0;
  EXPECT_TRUE(conf.GetDWord("TotalFiles", total));
  EXPECT_EQ(total, 4u);
  conf.Close();
  EXPECT_EQ(Reg("UninstallString"), "\"C:\\Silent Place\\Sample\\QXUninstall.exe\"");
  EXPECT_EQ(Reg("QuietUninstallString"), "\"C:\\Silent Place\\Sample\\QXUninstall.exe\" /S");
  EXPECT_TRUE(sim.ReadShellLink(Link()));

  // The log tells what was decided and done, line by line.
  for (const std::string& line : std::vector<std::string>{
           "Command line: \"C:\\Downloads\\sharpen setup.exe\" /S /LOG=C:\\Logs\\setup.log "
           "/D=C:\\Silent Place\\Sample",
           "Mode: silent",
           "Package verified: QX Sharpen 2, 3 files, 70018 bytes",
           "Proposed destination C:\\Program Files\\Sharpen\\: the Program Files folder "
           "(HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir), "
           "with the product's folder \"Sharpen\"",
           "Destination from /D=: C:\\Silent Place\\Sample",
           "Start-menu shortcuts: yes, as the package's defaults say",
           "Space Required: 68 KB",
           "Created folder C:\\Silent Place\\",
           "Created folder C:\\Silent Place\\Sample\\",
           "Created folder C:\\Silent Place\\Sample\\Docs\\",
           "Wrote C:\\Silent Place\\Sample\\Sharpen.8bf (70000 bytes)",
           "Wrote C:\\Silent Place\\Sample\\Docs\\Manual.txt (7 bytes)",
           "Wrote C:\\Silent Place\\Sample\\QXUninstall.exe (11 bytes)",
           "Made Start-menu shortcut \"QX Filters\\Sharpen Manual\" to "
           "C:\\Silent Place\\Sample\\Docs\\Manual.txt",
           "Wrote registry value HKEY_LOCAL_MACHINE\\" + std::string(kUninstallKey) +
               "\\QuietUninstallString = \"\"C:\\Silent Place\\Sample\\QXUninstall.exe\" /S\"",
           "Wrote registry value HKEY_LOCAL_MACHINE\\" + std::string(kUninstallKey) +
               "\\CreatedFolders = \"C:\\Silent Place\\\\nC:\\Silent Place\\Sample\\\\n\"",
           "Wrote C:\\Silent Place\\Sample\\Uninstall.conf",
           "Setup complete",
           "Exit code 0 (installed)",
       })
    EXPECT_TRUE(Logged(line)) << line << "\n--- log:\n" << Contents(kLog);
}

TEST_F(SilentTest, WithoutDTheProposalIsTheDestinationAndNoIconsMakesNoShortcut) {
  EXPECT_EQ(Run("/NOICONS /S"), CApp::kExitInstalled);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_EQ(Contents("C:\\Program Files\\Sharpen\\Docs\\Manual.txt"), "read me");
  EXPECT_FALSE(sim.ReadShellLink(Link()));
  EXPECT_EQ(Contents(kLog), "<missing>");
}

TEST_F(SilentTest, LogWithoutAFileGoesToTheTemporaryFolderNamedAfterProductAndTime) {
  sim.SetLocalTime({2026, 12, 18, 9, 5, 7});
  EXPECT_EQ(Run("/S /LOG"), CApp::kExitInstalled);
  const std::string log = Contents(
      "C:\\Users\\User\\AppData\\Local\\Temp\\QX Sharpen 2 Setup 2026-12-18 09-05-07.log");
  EXPECT_EQ(log.rfind("Setup started 2026-12-18 09:05:07\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("Exit code 0 (installed)\r\n"), std::string::npos) << log;
}

// Every way a silent run fails ends with 2 and no box, records no
// installation and says why in the log.
struct Failure {
  const char* what;
  void (*fault)(qxsim::SimSystem&);
  const char* arguments;
  const char* logged;
};

const Failure kFailures[] = {
    {"a destination below a file",
     [](qxsim::SimSystem& s) {
       std::ofstream(s.Drives().HostPath("C:\\Silent Place")) << "a file";
     },
     "/D=C:\\Silent Place\\Sample",
     "Message \"Error!\": Error!\r\n    Error creating folder \"C:\\Silent Place\\Sample\\\""},
    {"a drive that does not exist", [](qxsim::SimSystem&) {}, "/D=Q:\\Sample",
     "Message \"Error!\": Error!\r\n    Error creating folder \"Q:\\Sample\\\""},
    {"a file that cannot be created counts as Abort",
     [](qxsim::SimSystem& s) {
       s.Drives().SetHeldOpen("C:\\Silent Place\\Sample\\Docs\\Manual.txt", true);
     },
     "/D=C:\\Silent Place\\Sample",
     "Message \"Error!\": Error!\r\n    File \"C:\\Silent Place\\Sample\\Docs\\Manual.txt\" "
     "cannot be created."},
    {"a write that fails",
     [](qxsim::SimSystem& s) {
       s.Drives().FailWritesAfter(
           CInstallationRun::PartPath("C:\\Silent Place\\Sample\\Sharpen.8bf").GetBuffer(), 1000);
     },
     "/D=C:\\Silent Place\\Sample",
     "Message \"Error!\": Error!\r\n    Error writing to file "
     "\"C:\\Silent Place\\Sample\\Sharpen.8bf\""},
    {"a full drive", [](qxsim::SimSystem& s) { s.Drives().SetFreeBytes('C', 1000); },
     "/D=C:\\Silent Place\\Sample", "Not enough free space on the destination's drive"},
    {"an unknown option", [](qxsim::SimSystem&) {}, "/Silent", "Command line refused: Unknown option \"/Silent\"."},
    {"/D= before another option", [](qxsim::SimSystem&) {}, "/D=C:\\Silent Place\\Sample /NOICONS",
     "Command line refused: /D= must be the last option: everything after it is the folder "
     "(\"C:\\Silent Place\\Sample\" ...)."},
};

class SilentFailure : public SilentTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(SilentFailure, EndsWithTwoAndLeavesNoRecord) {
  GetParam().fault(sim);
  EXPECT_EQ(Run(std::string("/S /LOG=C:\\Logs\\setup.log ") + GetParam().arguments),
            CApp::kExitFailed);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_FALSE(sim.PathExists("C:\\Silent Place\\Sample\\Uninstall.conf"));
  EXPECT_EQ(Reg("DisplayName"), "<missing>");
  EXPECT_TRUE(Logged(GetParam().logged)) << Contents(kLog);
  EXPECT_TRUE(Logged("Exit code 2 (failed)")) << Contents(kLog);
}

INSTANTIATE_TEST_SUITE_P(Faults, SilentFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(SilentTest, ADamagedPackageEndsWithMinusOneAndNoBox) {
  std::vector<uint8_t> damaged = Build(SilentPackage());
  damaged[40] ^= 1;
  sim.SetResource("QXS4", "QXS4", damaged);
  EXPECT_EQ(Run("/S /LOG=C:\\Logs\\setup.log"), CApp::kExitDamaged);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_TRUE(Logged("The package is damaged or incomplete (error " +
                     std::to_string(qxerr::kDigestMismatch) + ")"))
      << Contents(kLog);
  EXPECT_TRUE(Logged("Exit code -1 (damaged setup file)")) << Contents(kLog);
}

TEST_F(SilentTest, WithoutSAMistakeOrAQuestionMarkShowsTheOptions) {
  struct Case {
    const char* arguments;
    int exitCode;
    const char* firstLine;
    uint32_t icon;
  };
  const Case cases[] = {
      {"/X", CApp::kExitFailed, "Unknown option \"/X\".", qxw::kMbIconHand},
      {"/LOG=", CApp::kExitFailed, "/LOG= names no file.", qxw::kMbIconHand},
      {"/?", CApp::kExitInstalled, "Options:", qxw::kMbIconAsterisk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    qxsim::SimSystem fresh;
    qxp::SetSystem(&fresh);
    fresh.SetResource("QXS4", "QXS4", Build(SilentPackage()));
    fresh.SetCommandLine(std::string("setup.exe ") + c.arguments);
    {
      CApp app;
      EXPECT_EQ(app.Run(), c.exitCode);
    }
    ASSERT_EQ(fresh.MessageBoxes().size(), 1u);
    const qxsim::MessageBoxRecord& box = fresh.MessageBoxes()[0];
    EXPECT_EQ(box.caption, "Setup");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.flags, c.icon);
    EXPECT_EQ(box.text.rfind(c.firstLine, 0), 0u) << box.text;
    EXPECT_NE(box.text.find("/D=FOLDER"), std::string::npos) << box.text;
    EXPECT_FALSE(fresh.PathExists("C:\\Program Files\\Sharpen"));
    qxp::SetSystem(&sim);
  }
}

}  // namespace
