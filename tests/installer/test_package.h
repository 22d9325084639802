#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Packages for the installer's tests, written with the storage itself.
struct TestDeployFile {
  std::string name;
  std::string folder;
  std::string icon;
  std::string contents;
  // The size value; the contents' length when not given.
  std::optional<uint32_t> size;
};

inline TestDeployFile Deploy(const char* name, const char* folder, const char* icon, const char* contents) {
  TestDeployFile file;
  file.name = name;
  file.folder = folder;
  file.icon = icon;
  file.contents = contents;
  return file;
}

struct TestPackage {
  std::optional<std::string> fullProductName;
  std::optional<std::string> defaults;
  std::optional<std::string> shortcutGroup;
  std::optional<std::string> additionalFolder;
  bool writeTotalFiles = true;
  std::vector<TestDeployFile> files;
  // Written as a packed block at "UIResources>Accelerators" when present.
  std::optional<std::vector<uint8_t>> accelerators;
  // False stores the accelerator bytes as they are, not as a packed block.
  bool packAccelerators = true;
  // Value paths left out, and strings written last (replacing a value of
  // another kind at the same path).
  std::vector<std::string> omit;
  std::vector<std::pair<std::string, std::string>> strings;
};

// Writes the package as a container file at a Windows path; false when the
// storage failed.
bool WriteTestPackage(const char* path, const TestPackage& package);

// The whole file at a Windows path; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const char* path);
