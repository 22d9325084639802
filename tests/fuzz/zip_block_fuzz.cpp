// A packed block from outside: unpack it; what unpacks must pack and unpack
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storage/zip_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CQXF_ZipBlock unpack;
  CQXF_Mem plain;
  unpack.SetInput(data, static_cast<uint32_t>(size));
  unpack.SetOutput(&plain);
  unpack.SetMode(CQXF_ZipBlock::kUnpack);
  if (!unpack.Process() || plain.GetSize() == 0) return 0;

  CQXF_ZipBlock pack, again;
  CQXF_Mem packed, back;
  pack.SetInput(plain);
  pack.SetOutput(&packed);
  pack.SetMode(CQXF_ZipBlock::kPackFast);
  if (!pack.Process()) std::abort();
  again.SetInput(packed);
  again.SetOutput(&back);
  again.SetMode(CQXF_ZipBlock::kUnpack);
  if (!again.Process() || back.GetSize() != plain.GetSize() ||
      std::memcmp(back.GetData(), plain.GetData(), plain.GetSize()) != 0) {
    std::abort();
  }
  return 0;
}
