#pragma once
#include <map>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "tests/installer/package_fixture.h"

// The uninstaller's two processes on the simulated Windows, for any test
// that has an installation there. The user's start: the uninstaller at
// uninstaller runs as process firstProcess and its question is answered with
// answer. The copy: the process the first one started runs from its own file,
// which Windows keeps locked while it runs, and its outcome box is
// acknowledged. Each gives its exit code.
int RunUninstallerAsUser(qxsim::SimSystem& sim, const std::string& uninstaller, uint32_t firstProcess,
                         int answer);
int RunUninstallerCopy(qxsim::SimSystem& sim, const std::string& uninstaller, uint32_t firstProcess);

// One installed product on the simulated Windows, laid out the way the
// installer does it: folders made with the installer's folder creation and
// its log, the files written, shortcuts made, and the record and registry
// entry written by the installer's own writers.
//
//   C:\Program Files\Ornimo\Sample Filters\   (Ornimo and below created)
//     Filter.8bf  Read Me.txt  QXUninstall.exe  Uninstall.conf
//     Data\Presets.dat
//   <Programs>\Sample Filters\Read Me.lnk, Filter.lnk
class InstallationTest : public PackageTest {
public:
  // Open to the tables of cases that change an installation.
  using PackageTest::sim;

  static constexpr char kProduct[] = "Sample Filters";
  static constexpr char kFolder[] = "C:\\Program Files\\Ornimo\\Sample Filters";
  static constexpr char kUninstaller[] = "C:\\Program Files\\Ornimo\\Sample Filters\\QXUninstall.exe";
  static constexpr char kConf[] = "C:\\Program Files\\Ornimo\\Sample Filters\\Uninstall.conf";
  static constexpr char kGroup[] = "Sample Filters";
  static constexpr uint32_t kFirstProcess = 1000;

  void SetUp() override;

  // Installs the product; extraFiles are listed in the record after the
  // product's own files (they are not written).
  void Install(const std::vector<std::string>& extraFiles = {}, const std::string& extraLog = "",
               const std::string& group = kGroup);
  std::string In(const std::string& name) const { return std::string(kFolder) + "\\" + name; }
  std::string Programs() const;
  void WriteFile(const std::string& path, const std::string& contents = "x");
  bool Exists(const std::string& path);

  // The user's start: the installed uninstaller runs and the question is
  // answered with answer. Its exit code.
  int RunFirst(int answer = qxw::kIdYes);
  // The copy the first run started: it runs as that process from its own
  // file, which Windows keeps locked while it runs. Its exit code.
  int RunCopy();

  // Every file and folder on the drives, and the registry, as text: for
  // "nothing changed".
  std::string Snapshot();

  std::string LastBoxText() const;

  CQXF_Storage package;
  std::vector<std::string> productFiles;
};
