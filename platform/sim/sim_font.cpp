#include "platform/sim/sim_font.h"

#include <algorithm>
#include <cstdlib>

namespace qxsim {
namespace {

// Windows-1252's 0x80 … 0x9F; 0 marks the five unassigned codes.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t ToUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
  return c;
}

constexpr int32_t kDefaultHeight = 13;

}  // namespace

SimFont::~SimFont() {
  if (m_face) FT_Done_Face(m_face);
  if (m_library) FT_Done_FreeType(m_library);
}

bool SimFont::Load(const std::string& path) {
  if (!m_library && FT_Init_FreeType(&m_library) != 0) {
    m_library = nullptr;
    return false;
  }
  if (m_face) {
    FT_Done_Face(m_face);
    m_face = nullptr;
  }
  if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0) {
    m_face = nullptr;
    return false;
  }
  return true;
}

// CreateFontA's negative height is the em size (character height without the
// internal leading); a positive one is the whole cell, ascent plus descent.
bool SimFont::SetHeight(int32_t fontHeight) {
  if (!m_face) return false;
  int32_t pixels = fontHeight == 0 ? kDefaultHeight : std::abs(fontHeight);
  if (fontHeight > 0 && m_face->ascender - m_face->descender > 0) {
    pixels = static_cast<int32_t>(static_cast<int64_t>(fontHeight) * m_face->units_per_EM /
                                  (m_face->ascender - m_face->descender));
  }
  pixels = std::clamp(pixels, 1, 512);
  return FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) == 0;
}

int32_t SimFont::LineHeight(int32_t fontHeight) {
  if (!SetHeight(fontHeight)) return 0;
  return static_cast<int32_t>((m_face->size->metrics.ascender - m_face->size->metrics.descender) >>
                              6);
}

int32_t SimFont::Ascent(int32_t fontHeight) {
  if (!SetHeight(fontHeight)) return 0;
  return static_cast<int32_t>(m_face->size->metrics.ascender >> 6);
}

int32_t SimFont::TextWidth(const char* text, int32_t fontHeight) {
  if (!SetHeight(fontHeight)) return 0;
  int64_t advance = 0;
  for (const char* p = text; *p; ++p) {
    const uint32_t code = ToUnicode(static_cast<unsigned char>(*p));
    if (FT_Load_Char(m_face, code, FT_LOAD_DEFAULT) == 0) advance += m_face->glyph->advance.x;
  }
  return static_cast<int32_t>(advance >> 6);
}

void SimFont::Draw(uint8_t* rgb, int32_t width, int32_t height, int32_t x, int32_t y,
                   const char* text, int32_t fontHeight, uint32_t colour, int32_t clipLeft,
                   int32_t clipTop, int32_t clipRight, int32_t clipBottom) {
  if (!SetHeight(fontHeight)) return;
  clipLeft = std::max(clipLeft, 0);
  clipTop = std::max(clipTop, 0);
  clipRight = std::min(clipRight, width);
  clipBottom = std::min(clipBottom, height);
  const int32_t baseline = y + static_cast<int32_t>(m_face->size->metrics.ascender >> 6);
  const uint8_t ink[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour)};
  int64_t penX = static_cast<int64_t>(x) << 6;
  for (const char* p = text; *p; ++p) {
    const uint32_t code = ToUnicode(static_cast<unsigned char>(*p));
    if (FT_Load_Char(m_face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = m_face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int32_t left = static_cast<int32_t>(penX >> 6) + glyph->bitmap_left;
    const int32_t top = baseline - glyph->bitmap_top;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (uint32_t row = 0; row < bitmap.rows; ++row) {
        const int32_t py = top + static_cast<int32_t>(row);
        if (py < clipTop || py >= clipBottom) continue;
        const uint8_t* coverage = bitmap.buffer + static_cast<int64_t>(row) * bitmap.pitch;
        for (uint32_t col = 0; col < bitmap.width; ++col) {
          const int32_t px = left + static_cast<int32_t>(col);
          const uint32_t a = coverage[col];
          if (px < clipLeft || px >= clipRight || a == 0) continue;
          uint8_t* dst = rgb + (static_cast<size_t>(py) * width + px) * 3;
          for (int c = 0; c < 3; ++c)
            dst[c] = static_cast<uint8_t>((ink[c] * a + dst[c] * (255 - a) + 127) / 255);
        }
      }
    }
    penX += glyph->advance.x;
  }
}

}  // namespace qxsim
