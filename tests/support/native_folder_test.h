#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "foundation/string.h"
#include "platform/platform.h"
#include "tests/support/native_files.h"

namespace qxtest {

// A new folder in the temporary folder for each test, removed afterwards,
// with the platform's services opening files by plain fopen (NativeFileSystem).
class NativeFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    qxp::SetSystem(&system_);
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() / ("qx-files-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    qxp::SetSystem(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  CQXF_String Path(const char* name) const { return (folder_ / name).string().c_str(); }

  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  std::string Get(const char* name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  NativeFileSystem system_;
  std::filesystem::path folder_;
};

}  // namespace qxtest
