#include "tests/qxpack/test_data.h"

#include <cstdlib>

namespace qxpack::test {

std::filesystem::path DataDir() { return QXPACK_TEST_DATA; }

std::filesystem::path FontFile(const std::string& name) {
  return std::filesystem::path(QXPACK_FONT_DIR) / name;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qxpack-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

}  // namespace qxpack::test
