#include "tools/qxpack/lib/package_sink.h"

namespace qxpack {

bool PackageSink::SetBlockValue(size_t, const PackageValue& value) {
  if (!value.cached.block.empty()) {
    m_loadError = "the cache gave the packed block, not its payload";
    return false;
  }
  if (value.source.empty()) return SetBlock(value.path, value.bytes, value.packed);
  std::vector<uint8_t> payload;
  if (!LoadPayload(value, payload, m_loadError)) return false;
  return SetBlock(value.path, payload, value.packed);
}

bool WritePackageContent(const PackageContent& content, PackageSink& sink, std::string& error) {
  const std::vector<PackageValue>& values = content.Values();
  for (size_t index = 0; index < values.size(); ++index) {
    const PackageValue& value = values[index];
    bool written = false;
    switch (value.kind) {
      case ValueKind::kFolder: written = sink.CreateFolder(value.path); break;
      case ValueKind::kByte:
      case ValueKind::kWord:
      case ValueKind::kDWord: written = sink.SetNumber(value.path, value.kind, value.number); break;
      case ValueKind::kString: written = sink.SetString(value.path, value.text); break;
      case ValueKind::kBlock: written = sink.SetBlockValue(index, value); break;
    }
    if (!written) {
      error = "cannot write \"" + value.path + "\": " + (sink.LoadError().empty() ? sink.LastError() : sink.LoadError());
      return false;
    }
  }
  return true;
}

}  // namespace qxpack
