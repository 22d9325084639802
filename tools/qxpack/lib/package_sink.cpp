#include "tools/qxpack/lib/package_sink.h"

namespace qxpack {

bool WritePackageContent(const PackageContent& content, PackageSink& sink, std::string& error) {
  for (const PackageValue& value : content.Values()) {
    bool written = false;
    switch (value.kind) {
      case ValueKind::kFolder: written = sink.CreateFolder(value.path); break;
      case ValueKind::kByte:
      case ValueKind::kWord:
      case ValueKind::kDWord: written = sink.SetNumber(value.path, value.kind, value.number); break;
      case ValueKind::kString: written = sink.SetString(value.path, value.text); break;
      case ValueKind::kBlock: written = sink.SetBlock(value.path, value.bytes, value.packed); break;
    }
    if (!written) {
      error = "cannot write \"" + value.path + "\": " + sink.LastError();
      return false;
    }
  }
  return true;
}

}  // namespace qxpack
