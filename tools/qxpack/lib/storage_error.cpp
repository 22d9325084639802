#include "tools/qxpack/lib/storage_error.h"

#include "foundation/error_manager.h"

namespace qxpack {

std::string StorageErrorText(uint16_t code) {
  const char* words = "failed";
  switch (code) {
    case qxerr::kOutOfMemory: words = "out of memory"; break;
    case qxerr::kFileOpen: words = "cannot open the file"; break;
    case qxerr::kFileWrite: words = "cannot write the file"; break;
    case qxerr::kFileRead: words = "cannot read the file"; break;
    case qxerr::kFileSeek: words = "cannot position in the file"; break;
    case qxerr::kBlockDamaged: words = "damaged packed block"; break;
    case qxerr::kPackNoSpace:
    case qxerr::kPackFailed: words = "cannot pack"; break;
    case qxerr::kDigestMismatch: words = "the digest does not match"; break;
    case qxerr::kNotContainer: words = "not a container (wrong magic or damaged records)"; break;
    case qxerr::kNoSuchPath: words = "no such path"; break;
    case qxerr::kReadOnly: words = "the container is read-only"; break;
    case qxerr::kPathExists: words = "the path exists already"; break;
    case qxerr::kBadParent: words = "the parent is missing or not a folder"; break;
    case qxerr::kWrongKind: words = "the value has another kind"; break;
    case qxerr::kFontInvalid: words = "bad magic or a glyph record running past the data"; break;
    default: break;
  }
  return std::string(words) + " (error " + std::to_string(code) + ")";
}

}  // namespace qxpack
