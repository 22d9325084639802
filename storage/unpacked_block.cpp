#include "storage/unpacked_block.h"

#include "foundation/mem.h"
#include "foundation/string.h"
#include "storage/storage.h"
#include "storage/zip_block.h"

namespace qxstore {

bool UnpackBlock(CQXF_Storage& storage, const CQXF_String& path, CQXF_Mem& out,
                 CQXF_ErrorManager& failure) {
  CQXF_Mem packed;
  if (!storage.GetBlock(path, packed)) {
    failure.CopyError(storage);
    return false;
  }
  CQXF_ZipBlock zip;
  zip.SetMode(CQXF_ZipBlock::kUnpack);
  zip.SetInput(packed);
  zip.SetOutput(&out);
  if (!zip.Process()) {
    failure.CopyError(zip);
    return false;
  }
  return true;
}

}  // namespace qxstore
