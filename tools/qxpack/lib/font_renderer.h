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
struct FontSpec {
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
bool RenderBitmapFont(const FontSpec& desc, std::vector<uint8_t>& payload, std::string& error);

// RenderBitmapFont through the cache: a font file met before with the same
// bytes, size and range gives its payload and packed block without
// rendering; otherwise the font is rendered from the bytes its key is made
// of, and `cached` says where to keep its block.
bool RenderBitmapFont(const FontSpec& desc, const BlockCache& cache, std::vector<uint8_t>& payload,
                      CachedPacking& cached, std::string& error);

}  // namespace qxpack
