// A container file from outside, plain or indexed: open it for reading and
// read everything; open it for update, write, delete and commit; a file that
// took the writes must carry a digest that matches, and is read once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_files.h"
#include "storage/storage.h"
#include "storage_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFiles files;
  if (!files.Put(data, size)) return 0;
  const CQXF_String path(files.Path().c_str());
  {
    CQXF_Storage storage;
    if (storage.OpenFile(path, CQXF_Storage::kRead)) ReadEverything(storage);
  }
  bool wrote = false;
  {
    CQXF_Storage storage;
    if (storage.OpenFile(path, CQXF_Storage::kUpdate)) {
      const CQXF_String first = storage.GetPathCount() ? storage.GetPath(0) : CQXF_String("none");
      wrote = storage.SetDWord("fuzz", 1);
      if (storage.GetType(first) == 0) wrote = storage.SetString(first + ">fuzz", "text") || wrote;
      storage.SetString(first, "replaced");
      storage.Delete(first);
      if (!storage.Close()) std::abort();
    }
  }
  if (wrote) {
    const std::string image = files.Get();
    CQXF_Storage storage;
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    if (!storage.VerifyDigest(bytes, static_cast<uint32_t>(image.size()))) std::abort();
    if (storage.OpenFile(path, CQXF_Storage::kRead)) ReadEverything(storage);
  }
  return 0;
}
