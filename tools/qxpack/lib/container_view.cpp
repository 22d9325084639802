#include "tools/qxpack/lib/container_view.h"

#include <cstring>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "storage/format.h"
#include "storage/zip_block.h"
#include "tools/qxpack/lib/package_source.h"
#include "tools/qxpack/lib/storage_error.h"

namespace qxpack {

bool ContainerView::Open(const std::filesystem::path& file, std::string& error) {
  bool inSetup = false;
  if (!ReadPackageBytes(file, m_bytes, inSetup, error)) return false;
  if (m_bytes.size() > 0x7FFFFFFFu) {
    error = "larger than a container can be";
    return false;
  }
  const bool indexed = m_bytes.size() > qxfmt::kMagicVariantPos &&
                       m_bytes[qxfmt::kMagicVariantPos] == static_cast<uint8_t>(qxfmt::kIndexedVariant);
  if (indexed && inSetup) {
    error = "the package inside is of the indexed kind, which is read only from a file of its own";
    return false;
  }
  const bool opened = indexed
      ? m_storage.OpenFile(CQXF_String(file.c_str()), CQXF_Storage::kRead)
      : m_storage.OpenMemory(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
  if (!opened) {
    error = StorageErrorText(m_storage.GetError());
    return false;
  }
  return true;
}

std::vector<std::string> ContainerView::Paths() const {
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < m_storage.GetPathCount(); ++i) {
    const CQXF_String path = m_storage.GetPath(i);
    paths.emplace_back(path.GetBuffer(), path.GetLength());
  }
  return paths;
}

uint8_t ContainerView::Kind(const std::string& path) { return m_storage.GetType(path.c_str()); }

bool ContainerView::ReadString(const std::string& path, std::string& text) {
  CQXF_String value;
  if (!m_storage.GetString(path.c_str(), value)) return false;
  text.assign(value.GetBuffer(), value.GetLength());
  return true;
}

bool ContainerView::ReadNumber(const std::string& path, uint32_t& value) {
  const CQXF_String key(path.c_str());
  switch (m_storage.GetType(key)) {
    case qxfmt::kKindByte: {
      uint8_t byte;
      if (!m_storage.GetByte(key, byte)) return false;
      value = byte;
      return true;
    }
    case qxfmt::kKindWord: {
      uint16_t word;
      if (!m_storage.GetWord(key, word)) return false;
      value = word;
      return true;
    }
    case qxfmt::kKindDWord: return m_storage.GetDWord(key, value);
    default: return false;
  }
}

bool ContainerView::ReadBlock(const std::string& path, std::vector<uint8_t>& stored) {
  CQXF_Mem block;
  if (!m_storage.GetBlock(path.c_str(), block)) return false;
  stored.assign(block.GetData(), block.GetData() + block.GetSize());
  return true;
}

bool ContainerView::IsPacked(const std::vector<uint8_t>& stored) {
  return stored.size() >= qxfmt::kBlockHeaderSize &&
         std::memcmp(stored.data(), qxfmt::kBlockMagic, qxfmt::kBlockMagicSize) == 0;
}

bool ContainerView::Unpack(const std::vector<uint8_t>& stored, std::vector<uint8_t>& payload,
                           std::string& error) {
  CQXF_ZipBlock zip;
  CQXF_Mem out;
  zip.SetMode(CQXF_ZipBlock::kUnpack);
  zip.SetInput(stored.data(), static_cast<uint32_t>(stored.size()));
  zip.SetOutput(&out);
  if (!zip.Process()) {
    error = StorageErrorText(zip.GetError());
    return false;
  }
  payload.assign(out.GetData(), out.GetData() + out.GetSize());
  return true;
}

}  // namespace qxpack
