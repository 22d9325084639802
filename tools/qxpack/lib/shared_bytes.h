#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qxpack {

// Bytes that are never changed once made, held by whatever keeps them: a
// buffer of their own, or a part of something larger that a shared owner
// keeps alive (the cache's mapped bundle), so that a rebuild hands a packed
// block or a font from the cache to the package and the text layout without
// copying it. A copy shares the bytes.
class SharedBytes {
public:
  SharedBytes() = default;
  // Takes the buffer over.
  explicit SharedBytes(std::vector<uint8_t> bytes);
  // `data` stays valid for as long as `owner` lives.
  SharedBytes(std::shared_ptr<const void> owner, const uint8_t* data, size_t size)
      : m_owner(std::move(owner)), m_data(data), m_size(size) {}

  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const uint8_t* begin() const { return m_data; }
  const uint8_t* end() const { return m_data + m_size; }
  const uint8_t& operator[](size_t at) const { return m_data[at]; }
  operator std::span<const uint8_t>() const { return {m_data, m_size}; }

  // `size` bytes from `at`, sharing the owner.
  SharedBytes Part(size_t at, size_t size) const { return SharedBytes(m_owner, m_data + at, size); }
  std::vector<uint8_t> ToVector() const { return std::vector<uint8_t>(begin(), end()); }
  void clear() { *this = SharedBytes(); }

  friend bool operator==(const SharedBytes& a, std::span<const uint8_t> b);
  friend bool operator==(const SharedBytes& a, const SharedBytes& b) { return a == std::span<const uint8_t>(b); }

private:
  std::shared_ptr<const void> m_owner;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

}  // namespace qxpack
