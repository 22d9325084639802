#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/string.h"
#include "platform/platform.h"
#include "tests/support/native_files.h"

// Files for the storage tests: a fresh temporary folder per test, opened
// with fopen (on Windows the paths are the Windows paths of that folder).

class TempFolderTest : public ::testing::Test {
protected:
  using Bytes = std::vector<uint8_t>;

  void SetUp() override {
    qxp::SetSystem(&m_system);
    std::random_device random;
    m_folder = std::filesystem::temp_directory_path() / ("qx-storage-" + std::to_string(random()));
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override {
    qxp::SetSystem(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  CQXF_String Path(const char* name) const { return (m_folder / name).string().c_str(); }
  bool Exists(const char* name) const { return std::filesystem::exists(m_folder / name); }

  void Put(const char* name, const Bytes& bytes) const {
    std::ofstream out(m_folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes Get(const char* name) const {
    std::ifstream in(m_folder / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

private:
  qxtest::NativeFileSystem m_system;
  std::filesystem::path m_folder;
};
