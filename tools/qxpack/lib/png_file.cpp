#include "tools/qxpack/lib/png_file.h"

#include "tools/qxpack/lib/host_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace qxpack {
namespace {

// libpng reports errors by longjmp. The functions that call setjmp below hold
// no C++ objects and change no locals after it, so the jump skips nothing;
// everything with a destructor lives in the caller.
struct PngSource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  char message[160] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->pos) png_error(png, "the file ends too early");
  std::memcpy(out, source->data + source->pos, length);
  source->pos += length;
}

struct PngReadHandle {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadHandle() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool hasAlpha = false;
  bool isGrey = false;
  size_t rowBytes = 0;
};

bool ReadHeader(PngReadHandle& handle, PngSource& source, PngHeader& header) {
  if (setjmp(png_jmpbuf(handle.png))) return false;
  png_set_read_fn(handle.png, &source, ReadFromMemory);
  png_set_user_limits(handle.png, kMaxPngSide, kMaxPngSide);
  png_read_info(handle.png, handle.info);
  const png_byte colourType = png_get_color_type(handle.png, handle.info);
  const png_byte depth = png_get_bit_depth(handle.png, handle.info);
  const bool hasTrns = png_get_valid(handle.png, handle.info, PNG_INFO_tRNS) != 0;
  header.width = png_get_image_width(handle.png, handle.info);
  header.height = png_get_image_height(handle.png, handle.info);
  header.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
  header.isGrey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(handle.png);
  if (header.isGrey && depth < 8) png_set_expand_gray_1_2_4_to_8(handle.png);
  if (hasTrns) png_set_tRNS_to_alpha(handle.png);
  if (depth == 16) png_set_strip_16(handle.png);
  if (header.isGrey) png_set_gray_to_rgb(handle.png);
  if (!header.hasAlpha) png_set_filler(handle.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(handle.png);
  png_read_update_info(handle.png, handle.info);
  header.rowBytes = png_get_rowbytes(handle.png, handle.info);
  return true;
}

bool ReadRows(PngReadHandle& handle, png_bytepp rows) {
  if (setjmp(png_jmpbuf(handle.png))) return false;
  png_read_image(handle.png, rows);
  png_read_end(handle.png, nullptr);
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, PngPicture& picture, std::string& error) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  PngSource source;
  source.data = data;
  source.size = size;
  PngReadHandle handle;
  handle.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnPngError, OnPngWarning);
  if (handle.png != nullptr) handle.info = png_create_info_struct(handle.png);
  if (handle.info == nullptr) {
    error = "out of memory";
    return false;
  }
  PngHeader header;
  if (!ReadHeader(handle, source, header)) {
    error = std::string("broken PNG: ") + source.message;
    return false;
  }
  if (static_cast<uint64_t>(header.width) * header.height > kMaxPngPixels) {
    error = "the picture is too large";
    return false;
  }
  if (header.rowBytes != static_cast<size_t>(header.width) * 4) {
    error = "unsupported PNG layout";
    return false;
  }
  picture.image.Resize(header.width, header.height);
  picture.hasAlpha = header.hasAlpha;
  picture.isGrey = header.isGrey;
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = picture.image.At(0, y);
  if (!ReadRows(handle, rows.data())) {
    error = std::string("broken PNG: ") + source.message;
    return false;
  }
  return true;
}

bool ReadPng(const std::filesystem::path& file, PngPicture& picture, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, error)) return false;
  return DecodePng(bytes.data(), bytes.size(), picture, error);
}

namespace {

bool WriteWithSimplifiedApi(const std::filesystem::path& file, uint32_t width, uint32_t height,
                            png_uint_32 format, const uint8_t* buffer, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  if (png_image_write_to_file(&image, file.c_str(), 0, buffer, 0, nullptr) == 0) {
    error = std::string("cannot write the PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string& error) {
  if (image.width == 0 || image.height == 0) {
    error = "cannot write an empty picture";
    return false;
  }
  return WriteWithSimplifiedApi(file, image.width, image.height, PNG_FORMAT_RGBA,
                                image.pixels.data(), error);
}

bool WriteGreyPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                  const uint8_t* plane, std::string& error) {
  if (width == 0 || height == 0) {
    error = "cannot write an empty picture";
    return false;
  }
  return WriteWithSimplifiedApi(file, width, height, PNG_FORMAT_GRAY, plane, error);
}

}  // namespace qxpack
