// The installer's own run lays the installation out, the uninstaller takes it
// away again: what the one writes down is what the other reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/installation_run.h"
#include "tests/uninstall/installation_fixture.h"
#include "tests/installer/run_fixture.h"
#include "uninstall/uninstall_app.h"

namespace {

const char kDestination[] = "C:\\Program Files\\Ornimo\\Sharpen";
const char kUninstaller[] = "C:\\Program Files\\Ornimo\\Sharpen\\QXUninstall.exe";

class AfterInstallationRun : public qxtest::RunTest {
protected:
  // Everything below C:\, as paths.
  std::vector<std::string> Tree() {
    namespace fs = std::filesystem;
    fs::path root = sim.Drives().HostPath("C:\\");
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      paths.push_back(entry.path().lexically_relative(root).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

TEST_F(AfterInstallationRun, TheUninstallerLeavesTheMachineAsItWasBefore) {
  sim.SetUpTypicalWindows();
  TestPackage package;
  package.fullProductName = "QX Sharpen 2";
  package.files = {Deploy("Sharpen.8bf", "", "", "filter"), Deploy("ReadMe.txt", "", "Read Me", "read me"),
                   Deploy("Soft.txt", "Presets\\Soft", "Soft Preset", "preset"),
                   Deploy("QXUninstall.exe", "", "", "MZ uninstaller")};
  Load(package);
  const std::vector<std::string> before = Tree();
  const std::string registryBefore = sim.Registry().Dump();

  ASSERT_EQ(Run(kDestination, true), CInstallationRun::kComplete);
  ASSERT_TRUE(Exists("C:\\Program Files\\Ornimo\\Sharpen\\Presets\\Soft\\Soft.txt"));
  ASSERT_NE(sim.Registry().Dump(), registryBefore);

  EXPECT_EQ(RunUninstallerAsUser(sim, kUninstaller, 1000, qxw::kIdYes), CUninstallApp::kRemoved);
  EXPECT_EQ(RunUninstallerCopy(sim, kUninstaller, 1000), CUninstallApp::kRemoved);
  EXPECT_EQ(sim.MessageBoxes().back().text, "\"QX Sharpen 2\" was removed from this computer.");

  // Only the copy in the temporary folder stays, until the restart.
  std::vector<std::string> after = Tree();
  std::vector<std::string> expected = before;
  expected.push_back("Users/User/AppData/Local/Temp/QXUninstall-1000");
  expected.push_back("Users/User/AppData/Local/Temp/QXUninstall-1000/QXUninstall.exe");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
  EXPECT_EQ(sim.Registry().Dump(), registryBefore);
}

}  // namespace
