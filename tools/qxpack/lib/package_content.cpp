#include "tools/qxpack/lib/package_content.h"

#include "tools/qxpack/lib/host_file.h"

namespace qxpack {

PackageValue& PackageContent::Add(const std::string& path, ValueKind kind) {
  for (size_t end = path.find('>'); end != std::string::npos; end = path.find('>', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (m_folders.insert(folder).second) {
      m_values.emplace_back();
      m_values.back().path = folder;
    }
  }
  m_values.emplace_back();
  m_values.back().path = path;
  m_values.back().kind = kind;
  return m_values.back();
}

void PackageContent::AddNumber(const std::string& path, ValueKind kind, uint32_t value) {
  Add(path, kind).number = value;
}

void PackageContent::AddString(const std::string& path, const std::string& text) {
  Add(path, ValueKind::kString).text = text;
}

void PackageContent::AddBlock(const std::string& path, std::vector<uint8_t> bytes, bool packed,
                              CachedPacking cached) {
  PackageValue& value = Add(path, ValueKind::kBlock);
  value.bytes = std::move(bytes);
  value.packed = packed;
  if (packed) value.cached = std::move(cached);
}

void PackageContent::AddFileBlock(const std::string& path, const std::filesystem::path& source, uint64_t size) {
  PackageValue& value = Add(path, ValueKind::kBlock);
  value.source = source;
  value.sourceSize = size;
  value.packed = true;
}

bool LoadPayload(const PackageValue& value, std::vector<uint8_t>& bytes, std::string& error) {
  if (value.source.empty()) {
    bytes = value.bytes;
    return true;
  }
  if (!ReadWholeFile(value.source, bytes, error)) return false;
  if (bytes.size() != value.sourceSize) {
    error = "the file changed while the package was being built";
    return false;
  }
  return true;
}

const PackageValue* PackageContent::Find(const std::string& path) const {
  for (const PackageValue& value : m_values) {
    if (value.path == path) return &value;
  }
  return nullptr;
}

}  // namespace qxpack
