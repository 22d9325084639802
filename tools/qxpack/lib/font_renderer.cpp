#include "tools/qxpack/lib/font_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <zlib.h>

#include <cstdio>

#include "storage/format.h"
#include "storage/skin_format.h"
#include "tools/qxpack/lib/win1252.h"

namespace qxpack {
namespace {

struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

bool FitsSigned8(long v) { return v >= -128 && v <= 127; }

std::string DescribeCode(uint8_t code, char32_t unicode) {
  char text[64];
  std::snprintf(text, sizeof text, "code %u (U+%04X '", static_cast<unsigned>(code),
                static_cast<unsigned>(unicode));
  std::string description = text;
  win1252::AppendUtf8(description, unicode);
  return description + "')";
}

bool AppendGlyph(FT_Face face, uint8_t code, std::vector<uint8_t>& payload, std::string& error) {
  char32_t unicode = 0;
  win1252::ToUnicode(code, unicode);
  const FT_UInt index = FT_Get_Char_Index(face, unicode);
  if (index == 0) {
    error = "the font has no glyph for " + DescribeCode(code, unicode);
    return false;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
    error = "FreeType cannot render " + DescribeCode(code, unicode);
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width * bitmap.rows != 0) {
    error = "FreeType gave no grey bitmap for " + DescribeCode(code, unicode);
    return false;
  }
  const long left = slot->bitmap_left;
  const long top = -static_cast<long>(slot->bitmap_top);
  const long advance = (slot->advance.x + 32) >> 6;
  const long right = advance - left - static_cast<long>(bitmap.width);
  if (bitmap.width > 255 || bitmap.rows > 255 || !FitsSigned8(left) || !FitsSigned8(top) ||
      !FitsSigned8(right)) {
    error = "the glyph for " + DescribeCode(code, unicode) +
            " is too large for the bitmap font format at this size";
    return false;
  }
  payload.push_back(static_cast<uint8_t>(static_cast<int8_t>(left)));
  payload.push_back(static_cast<uint8_t>(static_cast<int8_t>(right)));
  payload.push_back(static_cast<uint8_t>(static_cast<int8_t>(top)));
  payload.push_back(static_cast<uint8_t>(bitmap.width));
  payload.push_back(static_cast<uint8_t>(bitmap.rows));
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const long rowStart = bitmap.pitch >= 0 ? static_cast<long>(y) * bitmap.pitch
                                            : static_cast<long>(bitmap.rows - 1 - y) * -bitmap.pitch;
    const uint8_t* row = bitmap.buffer + rowStart;
    payload.insert(payload.end(), row, row + bitmap.width);
  }
  return true;
}

}  // namespace

bool IsEmptyGlyphCode(uint8_t code) {
  char32_t unicode;
  return code < 0x20 || code == 0x7F || !win1252::ToUnicode(code, unicode);
}

namespace {

// `file`: the font's bytes when they were read already, else it is opened by name.
bool RenderFace(const FontRequest& desc, const std::vector<uint8_t>* file, std::vector<uint8_t>& payload,
            std::string& error) {
  payload.clear();
  if (desc.first > desc.last) {
    error = "the first code is above the last";
    return false;
  }
  if (desc.pixelSize == 0 || desc.pixelSize > 255) {
    error = "the pixel size must be 1 to 255";
    return false;
  }
  FreeTypeFace ft;
  if (FT_Init_FreeType(&ft.library) != 0) {
    error = "FreeType cannot start";
    return false;
  }
  const FT_Error opened = file ? FT_New_Memory_Face(ft.library, file->data(), static_cast<FT_Long>(file->size()), 0, &ft.face)
                               : FT_New_Face(ft.library, desc.file.c_str(), 0, &ft.face);
  if (opened != 0) {
    error = "not a font FreeType can read";
    return false;
  }
  if (FT_Set_Pixel_Sizes(ft.face, 0, desc.pixelSize) != 0) {
    error = "the font cannot be set to " + std::to_string(desc.pixelSize) + " pixels";
    return false;
  }
  payload.assign(qxskin::kFontMagic, qxskin::kFontMagic + qxskin::kFontMagicSize);
  payload.push_back(desc.first);
  payload.push_back(desc.last);
  for (unsigned code = desc.first; code <= desc.last; ++code) {
    if (IsEmptyGlyphCode(static_cast<uint8_t>(code))) {
      payload.insert(payload.end(), qxskin::kGlyphHeaderSize, 0);
      continue;
    }
    if (!AppendGlyph(ft.face, static_cast<uint8_t>(code), payload, error)) return false;
  }
  return true;
}

// The payload of a packed block.
bool UnpackPayload(const SharedBytes& block, SharedBytes& payload) {
  uint32_t unpacked = 0, packed = 0;
  if (!qxfmt::ReadBlockHeader(block.data(), static_cast<uint32_t>(block.size()), unpacked, packed)) return false;
  std::vector<uint8_t> bytes(unpacked);
  uLongf size = unpacked;
  if (uncompress(bytes.data(), &size, block.data() + qxfmt::kBlockHeaderSize, packed) != Z_OK || size != unpacked) {
    return false;
  }
  payload = SharedBytes(std::move(bytes));
  return true;
}

// RenderFace into bytes that can be shared.
bool RenderShared(const FontRequest& desc, const std::vector<uint8_t>* file, SharedBytes& payload,
                  std::string& error) {
  std::vector<uint8_t> bytes;
  const bool rendered = RenderFace(desc, file, bytes, error);
  payload = SharedBytes(std::move(bytes));
  return rendered;
}

}  // namespace

bool RenderBitmapFont(const FontRequest& desc, std::vector<uint8_t>& payload, std::string& error) {
  return RenderFace(desc, nullptr, payload, error);
}

bool CachedFontFile::Render(const FontRequest& desc, bool needPayload, SharedBytes& payload, CachedPacking& cached,
                            std::string& error) {
  cached = CachedPacking();
  // A file that cannot be read is FreeType's to report, as without a cache.
  if (!m_cache.Enabled()) return RenderShared(desc, nullptr, payload, error);
  if (!m_digested) {
    if (!m_cache.FileDigest(m_file, m_digest, m_size, &m_bytes, error)) return RenderShared(desc, nullptr, payload, error);
    m_digested = true;
  }
  const auto keyOf = [&desc](const uint8_t* digest, uint64_t size) {
    return CacheKeyMaker("bitmap font")
        .Add(digest, CQXF_MD5Block::kDigestSize)
        .Add(size)
        .Add(desc.pixelSize)
        .Add(desc.first)
        .Add(desc.last)
        .Finish();
  };
  if (m_cache.Find(keyOf(m_digest, m_size), payload, cached.block) &&
      (!needPayload || !payload.empty() || UnpackPayload(cached.block, payload))) {
    return true;
  }
  payload.clear();
  cached.block.clear();
  if (m_bytes.empty()) {
    if (!m_cache.ReadFile(m_file, m_bytes, m_digest, error)) return RenderShared(desc, nullptr, payload, error);
    m_size = m_bytes.size();
  }
  if (!RenderShared(desc, &m_bytes, payload, error)) return false;
  cached.keepAs = keyOf(m_digest, m_size);
  if (needPayload) cached.meta = payload;
  return true;
}

}  // namespace qxpack
