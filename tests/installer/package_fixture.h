#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "storage/storage.h"
#include "test_package.h"
#include "tests/shell/sim_fixture.h"

// The simulated Windows with packages built for the test.
class PackageTest : public SimWindowsTest {
protected:
  // The package's container image, written through the storage.
  std::vector<uint8_t> Build(const TestPackage& package) {
    const char path[] = "C:\\test-package.qxs";
    EXPECT_TRUE(WriteTestPackage(path, package));
    std::vector<uint8_t> image = ReadWholeFile(path);
    sim.RemoveFile(path);
    return image;
  }
  // Opens storage over the package's image (kept in the fixture).
  void Open(CQXF_Storage& storage, const TestPackage& package) {
    m_image = Build(package);
    ASSERT_TRUE(storage.OpenMemory(m_image.data(), static_cast<uint32_t>(m_image.size())));
  }

private:
  std::vector<uint8_t> m_image;
};
