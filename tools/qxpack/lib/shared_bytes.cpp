#include "tools/qxpack/lib/shared_bytes.h"

#include <algorithm>

namespace qxpack {

SharedBytes::SharedBytes(std::vector<uint8_t> bytes) {
  if (bytes.empty()) return;
  auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  m_data = owned->data();
  m_size = owned->size();
  m_owner = std::move(owned);
}

bool operator==(const SharedBytes& a, std::span<const uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace qxpack
