// A container image from outside: verify, open over memory, read everything.
#include <cstddef>
#include <cstdint>

#include "storage/storage.h"
#include "storage_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CQXF_Storage storage;
  storage.VerifyDigest(data, static_cast<uint32_t>(size));
  if (storage.OpenMemory(data, static_cast<uint32_t>(size))) ReadEverything(storage);
  return 0;
}
