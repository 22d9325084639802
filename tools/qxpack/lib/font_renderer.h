#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/skin_format.h"
#include "tools/qxpack/lib/block_cache.h"
#include "tools/qxpack/lib/package_content.h"

namespace qxpack {

// What a skin asks for: an outline font file (TrueType or OpenType), the
// pixel size and the range of single-byte codes to render.
struct FontRequest {
  std::filesystem::path file;
  uint32_t pixelSize = 0;
  uint8_t first = qxskin::kFontPackageFirst;
  uint8_t last = qxskin::kFontPackageLast;
};

// True for the codes that get an empty glyph rather than a rendered one:
// control codes, DEL and the five codes Windows-1252 leaves unassigned.
bool IsEmptyGlyphCode(uint8_t code);

// Renders every code of the range with FreeType into the bitmap font payload
// (before packing): grey coverage, bearings and tops per glyph. Codes stand
// for their Windows-1252 characters. Fails when the font cannot be loaded,
// when it has no glyph for an assigned character of the range, or when a
// glyph's metrics do not fit the format's byte fields.
bool RenderBitmapFont(const FontRequest& desc, std::vector<uint8_t>& payload, std::string& error);

// A font file rendered at one or more sizes through the cache: a size met
// before with the same file bytes and range gives its payload and packed
// block without rendering. The file is read at most once, and only when a
// size must be rendered; what is rendered is rendered from the bytes its key
// is made of. Without a cache it renders as RenderBitmapFont does.
class CachedFontFile {
public:
  CachedFontFile(std::filesystem::path file, const BlockCache& cache) : m_file(std::move(file)), m_cache(cache) {}

  // `desc.file` must be this file. `cached` gets the block found or where
  // to keep the one packed. A payload found in the cache is unpacked only
  // when `needPayload` (a build measures its texts with the fonts that show
  // them alone); otherwise `payload` may stay empty.
  bool Render(const FontRequest& desc, bool needPayload, SharedBytes& payload, CachedPacking& cached,
              std::string& error);

private:
  std::filesystem::path m_file;
  const BlockCache& m_cache;
  bool m_digested = false;
  uint8_t m_digest[CQXF_MD5Block::kDigestSize] = {};
  uint64_t m_size = 0;
  std::vector<uint8_t> m_bytes;  // once read
};

}  // namespace qxpack
