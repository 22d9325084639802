#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Packages for the installer's tests, written with the storage itself.
struct TestDeployFile {
  std::string name;
  std::string folder;
  std::string icon;
  std::string contents;
};

struct TestPackage {
  std::optional<std::string> fullProductName;
  std::optional<std::string> defaults;
  std::optional<std::string> shortcutGroup;
  std::optional<std::string> additionalFolder;
  bool writeTotalFiles = true;
  std::vector<TestDeployFile> files;
  // Written as a packed block at "UIResources>Accelerators" when present.
  std::optional<std::vector<uint8_t>> accelerators;
};

// Writes the package as a container file at a Windows path; false when the
// storage failed.
bool WriteTestPackage(const char* path, const TestPackage& package);

// The whole file at a Windows path; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const char* path);
