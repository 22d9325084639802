// Writes the packages that the stub's start-up tests embed, with the storage
// on Windows' own file services: a complete one, one whose digest no longer
// matches its bytes, one without "Product>Deploy>TotalFiles", and a copy of
// the sample package whose additional folder climbs out of the folder it is
// appended to (the package tool refuses to build one).
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/std_file.h"
#include "platform/platform.h"
#include "platform/win32/win32_system.h"
#include "storage/storage.h"
#include "test_package.h"

namespace {

TestPackage Complete() {
  TestPackage package;
  package.fullProductName = "QX Stub Test";
  package.defaults = "Path:PF\r\nAddIcons:YES\r\nHostPriority:PS,PE,JP";
  package.files = {{"Filter.8bf", "", "Filter", "filter bytes"},
                   {"QXUninstall.exe", "", "", "uninstaller"}};
  return package;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  CQXF_StdFile file;
  return file.Open(path.c_str(), CQXF_StdFile::kModeWrite) &&
         file.Write(static_cast<uint32_t>(bytes.size()), bytes.data()) ==
             static_cast<int32_t>(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_test_packages FOLDER SAMPLE-PACKAGE\n");
    return 2;
  }
  qxwin32::Win32System system;
  qxp::SetSystem(&system);
  const std::string folder = std::string(argv[1]) + "\\";

  const std::string good = folder + "good.qxs";
  if (!WriteTestPackage(good.c_str(), Complete())) return 1;
  std::vector<uint8_t> bytes = ReadWholeFile(good.c_str());
  if (bytes.size() < 64) return 1;
  // One byte covered by the digest.
  bytes[bytes.size() / 2] ^= 0x20;
  if (!Write(folder + "bad-digest.qxs", bytes)) return 1;

  TestPackage noTotal = Complete();
  noTotal.writeTotalFiles = false;
  if (!WriteTestPackage((folder + "no-total.qxs").c_str(), noTotal)) return 1;

  const std::string climbing = folder + "climbing-folder.qxs";
  if (!Write(climbing, ReadWholeFile(argv[2]))) return 1;
  CQXF_Storage storage;
  if (!storage.OpenFile(climbing.c_str(), CQXF_Storage::kUpdate) ||
      !storage.SetString("Product>DefaultAdditionalFolder", "..\\..\\Evil1") || !storage.Close())
    return 1;
  return 0;
}
