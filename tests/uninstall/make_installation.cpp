// Lays out an installation under Wine the way the installer does, with its
// own helpers on Windows' real services: the folders through the folder
// creation (its log becomes "PathLog"), the files, the uninstaller copied in,
// two Start-menu links, and "Uninstall.conf" and the registry entry written by
// the installer's record writers.
//
//   make_installation DESTINATION UNINSTALLER PACKAGE [LISTED]
// DESTINATION without a trailing backslash; UNINSTALLER the built program to
// copy in; PACKAGE where to write the small package that names the product;
// LISTED a further path the record lists as installed (nothing is written
// there), as a forged record would.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/std_file.h"
#include "foundation/string_array.h"
#include "installer/uninstall_record.h"
#include "platform/platform.h"
#include "platform/win32/win32_system.h"
#include "shell/shortcut.h"
#include "shell/win32_file_system.h"
#include "storage/storage.h"
#include "tests/installer/test_package.h"

namespace {

bool WriteText(const std::string& path, const char* text) {
  CQXF_StdFile file;
  uint32_t length = static_cast<uint32_t>(std::strlen(text));
  return file.Open(path.c_str(), CQXF_StdFile::kModeWrite) &&
         file.Write(length, text) == static_cast<int32_t>(length) && file.Close();
}

int Fail(const char* what) {
  std::fprintf(stderr, "make_installation: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return Fail("usage: make_installation DESTINATION UNINSTALLER PACKAGE [LISTED]");
  qxwin32::Win32System system;
  qxp::SetSystem(&system);
  const std::string folder = argv[1];

  TestPackage description;
  description.fullProductName = "Sample Product";
  description.files = {{"QXUninstall.exe", "", "", "MZ", {}}};
  if (!WriteTestPackage(argv[3], description)) return Fail("cannot write the package");
  CQXF_Storage package;
  if (!package.OpenFile(argv[3], CQXF_Storage::kRead)) return Fail("cannot open the package");

  CQXWIN32FileSystem fs;
  static char log[26000];
  char destination[CQXWIN32FileSystem::kPathBuffer];
  if (!fs.CreatePath(log, sizeof log, folder.c_str(), destination)) return Fail("cannot create the folder");
  size_t used = std::strlen(log);
  if (!fs.CreatePath(log + used, sizeof log - used, (folder + "\\Data").c_str(), nullptr)) {
    return Fail("cannot create the data folder");
  }

  const std::string dest = destination;
  const std::vector<std::string> files = {dest + "Filter.8bf", dest + "Data\\Presets.dat", dest + "Read Me.txt"};
  for (const std::string& file : files) {
    if (!WriteText(file, "installed\r\n")) return Fail("cannot write a file");
  }
  const std::string uninstaller = dest + "QXUninstall.exe";
  if (!system.CopyFileTo(argv[2], uninstaller.c_str())) return Fail("cannot copy the uninstaller");

  CQXShortcut shortcut;
  if (!shortcut.CreateShortcut((dest + "Read Me.txt").c_str(), "Sample Product", "Read Me", destination) ||
      !shortcut.CreateShortcut((dest + "Filter.8bf").c_str(), "Sample Product", "Filter", destination)) {
    return Fail("cannot create the shortcuts");
  }

  CQXF_StringArray installed;
  for (const std::string& file : files) installed.Add(file.c_str(), 0);
  installed.Add(uninstaller.c_str(), 0);
  if (argc == 5) installed.Add(argv[4], 0);
  if (!CUninstallRecord::WriteUninstallConf(&package, destination, log, installed, true, "Sample Product")) {
    return Fail("cannot write Uninstall.conf");
  }
  if (!CUninstallRecord::WriteUninstallRegistry(&package, destination, log)) {
    return Fail("cannot write the registry entry");
  }
  package.Close();
  std::printf("%s", log);
  return 0;
}
