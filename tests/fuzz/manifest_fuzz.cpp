// libFuzzer target for the readers of the vendor's input: the manifest and
// skin.toml (structure checks only; no file is opened) and the PNG decoder
// behind every skin look. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  qxpack::Problem problem;
  switch (data[0] % 3) {
    case 0: {
      qxpack::Manifest manifest;
      if (!manifest.Parse(text, "fuzz.toml", "/nonexistent", problem)) (void)problem.Format();
      break;
    }
    case 1: {
      qxpack::Skin skin;
      if (!skin.Parse(text, "skin.toml", "/nonexistent", problem)) (void)problem.Format();
      break;
    }
    default: {
      qxpack::PngPicture picture;
      std::string error;
      qxpack::DecodePng(data + 1, size - 1, picture, error);
      break;
    }
  }
  return 0;
}
