#pragma once
#include <filesystem>
#include <string>

namespace qxpack::test {

// The committed fixtures: a small skin, a manifest and its files.
std::filesystem::path DataDir();
std::filesystem::path FontFile(const std::string& name);

// A fresh empty folder below the system's temporary folder, removed when the
// object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

}  // namespace qxpack::test
