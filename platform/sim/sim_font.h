#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

namespace qxsim {

// Text of the simulated Windows' native controls, drawn with FreeType from a
// TrueType file so that pictures of the screen show what Windows would show,
// in a comparable font. Text is Windows-1252.
class SimFont {
public:
  SimFont() = default;
  ~SimFont();
  SimFont(const SimFont&) = delete;
  SimFont& operator=(const SimFont&) = delete;

  // Loads the face; false when the file is missing or not a font.
  bool Load(const std::string& path);
  bool IsLoaded() const { return m_face != nullptr; }

  // Line height and ascent in pixels for a CreateFontA height (< 0: the
  // character height, > 0: the cell height, 0: the default of 13 pixels).
  int32_t LineHeight(int32_t fontHeight);
  int32_t Ascent(int32_t fontHeight);
  int32_t TextWidth(const char* text, int32_t fontHeight);

  // Blends the text's coverage in colour (0xRRGGBB) into a top-down RGB
  // image of width × height, the top of its line at (x, y), clipped to the
  // rectangle clipLeft … clipRight, clipTop … clipBottom (exclusive).
  void Draw(uint8_t* rgb, int32_t width, int32_t height, int32_t x, int32_t y, const char* text,
            int32_t fontHeight, uint32_t colour, int32_t clipLeft, int32_t clipTop,
            int32_t clipRight, int32_t clipBottom);

private:
  bool SetHeight(int32_t fontHeight);

  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};

}  // namespace qxsim
