#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/storage.h"

namespace qxpack {

// A container file opened read-only for looking inside: its bytes and the
// storage over them. Plain containers are read from memory; the indexed
// variant, which only a file-backed storage reads, through the file. A setup
// program opens as the package it carries.
class ContainerView {
public:
  bool Open(const std::filesystem::path& file, std::string& error);

  CQXF_Storage& Storage() { return m_storage; }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

  // Every reachable path, in the index's (byte-wise sorted) order.
  std::vector<std::string> Paths() const;
  uint8_t Kind(const std::string& path);

  bool ReadString(const std::string& path, std::string& text);
  bool ReadNumber(const std::string& path, uint32_t& value);  // byte, word or double word
  bool ReadBlock(const std::string& path, std::vector<uint8_t>& stored);

  // True when `stored` begins with the packed-block header.
  static bool IsPacked(const std::vector<uint8_t>& stored);
  // Unpacks a packed block with the block processor the installer uses.
  static bool Unpack(const std::vector<uint8_t>& stored, std::vector<uint8_t>& payload,
                     std::string& error);

private:
  std::vector<uint8_t> m_bytes;
  CQXF_Storage m_storage;
};

}  // namespace qxpack
