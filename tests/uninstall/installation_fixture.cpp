#include "tests/uninstall/installation_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "foundation/string_array.h"
#include "installer/uninstall_record.h"
#include "shell/shortcut.h"
#include "shell/win32_file_system.h"
#include "uninstall/uninstall_app.h"

void InstallationTest::SetUp() {
  PackageTest::SetUp();
  sim.SetUpTypicalWindows();
  TestPackage description;
  description.fullProductName = kProduct;
  description.files = {{"QXUninstall.exe", "", "", "MZ", {}}};
  Open(package, description);
}

std::string InstallationTest::Programs() const {
  std::string programs;
  const_cast<qxsim::SimSystem&>(sim).GetProgramsFolder(&programs);
  return programs;
}

void InstallationTest::WriteFile(const std::string& path, const std::string& contents) {
  std::FILE* f = sim.OpenFile(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
}

bool InstallationTest::Exists(const std::string& path) { return sim.PathExists(path.c_str()); }

void InstallationTest::Install(const std::vector<std::string>& extraFiles, const std::string& extraLog,
                               const std::string& group) {
  CQXWIN32FileSystem fs;
  char log[26000] = "";
  char destination[CQXWIN32FileSystem::kPathBuffer];
  ASSERT_TRUE(fs.CreatePath(log, sizeof log, kFolder, destination));
  size_t used = std::strlen(log);
  ASSERT_TRUE(fs.CreatePath(log + used, sizeof log - used, In("Data").c_str(), nullptr));
  std::string folderLog = std::string(log) + extraLog;

  productFiles = {In("Filter.8bf"), In("Data\\Presets.dat"), In("Read Me.txt"), kUninstaller};
  for (const std::string& file : productFiles) WriteFile(file, "installed");

  CQXShortcut shortcut;
  ASSERT_TRUE(shortcut.CreateShortcut(In("Read Me.txt").c_str(), kGroup, "Read Me", destination));
  ASSERT_TRUE(shortcut.CreateShortcut(In("Filter.8bf").c_str(), kGroup, "Filter", destination));

  CQXF_StringArray installed;
  for (const std::string& file : productFiles) installed.Add(file.c_str(), 0);
  for (const std::string& file : extraFiles) installed.Add(file.c_str(), 0);
  // The entry knows only the folders the installation really made; extraLog
  // stands for what a forged record adds.
  ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&package, destination, log));
  ASSERT_TRUE(CUninstallRecord::WriteUninstallConf(&package, destination, folderLog.c_str(), installed, true,
                                                   group.c_str()));
}

int RunUninstallerAsUser(qxsim::SimSystem& sim, const std::string& uninstaller, uint32_t firstProcess,
                         int answer) {
  sim.SetOwnPath(uninstaller);
  sim.SetCurrentProcessId(firstProcess);
  sim.QueueMessageBoxAnswer(answer);
  return CUninstallApp().Run({});
}

int RunUninstallerCopy(qxsim::SimSystem& sim, const std::string& uninstaller, uint32_t firstProcess) {
  EXPECT_FALSE(sim.StartedProcesses().empty());
  if (sim.StartedProcesses().empty()) return -1;
  const qxsim::ProcessRecord copy = sim.StartedProcesses().back();
  sim.SetOwnPath(copy.program);
  sim.SetCurrentProcessId(copy.processId);
  sim.Drives().SetHeldOpen(copy.program, true);
  sim.QueueMessageBoxAnswer(qxw::kIdOk);
  int result = CUninstallApp().Run({"--from-temp", std::to_string(firstProcess), uninstaller});
  sim.Drives().SetHeldOpen(copy.program, false);
  return result;
}

int InstallationTest::RunFirst(int answer) { return RunUninstallerAsUser(sim, kUninstaller, kFirstProcess, answer); }

int InstallationTest::RunCopy() { return RunUninstallerCopy(sim, kUninstaller, kFirstProcess); }

std::string InstallationTest::Snapshot() {
  namespace fs = std::filesystem;
  std::string text;
  fs::path root = sim.Drives().HostPath("C:\\");
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string line = entry.path().lexically_relative(root).string();
    if (entry.is_regular_file()) line += " " + std::to_string(entry.file_size());
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  for (const std::string& line : entries) text += line + "\n";
  return text + sim.Registry().Dump();
}

std::string InstallationTest::LastBoxText() const {
  return sim.MessageBoxes().empty() ? std::string() : sim.MessageBoxes().back().text;
}
