#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"

class CQXF_Storage;
class CQXF_String;

// A pre-rendered bitmap font from the package: one glyph record per code of
// a contiguous range, each a coverage bitmap with its bearings and its top
// relative to the baseline.
class CQXF_Font : public CQXF_FrameWork {
public:
  CQXF_Font();

  // Reads the packed block at path. A missing block leaves the storage's
  // code, a damaged pack the unpacker's, a bad layout kFontInvalid.
  bool Load(CQXF_Storage& storage, const CQXF_String& path);
  // Takes an unpacked font resource (copied into the font); a bad layout
  // leaves kFontInvalid and the font not loaded.
  bool LoadFromMemory(const uint8_t* data, uint32_t size);
  // The same without the copy, for a reader that holds the resource
  // anyway: the bytes must stay, unchanged, for as long as the font is used.
  bool LoadInPlace(const uint8_t* data, uint32_t size);

  uint8_t GetFirstChar() const { return m_first; }
  uint8_t GetLastChar() const { return m_last; }
  bool IsLoaded() const { return m_lineHeight != 0; }
  bool HasGlyph(uint8_t code) const { return m_glyphs[code] != nullptr; }

  // Coverage bytes of the glyph (width * height, rows top to bottom), or null
  // with kCharOutOfRange for a code outside the font.
  const uint8_t* GetGlyph(uint8_t code, int16_t& leftBearing, int16_t& rightBearing,
                          int16_t& top, uint32_t& width, uint32_t& height);
  bool GetMetrics(int16_t& ascent, int16_t& descent) const;
  int16_t GetLineHeight() const { return m_lineHeight; }

  // Size of the ink of text laid out with the given line spacing: newlines
  // start lines, bytes the font lacks (tabs too) are skipped. The width does
  // not include the last glyph's right bearing.
  bool Measure(const uint8_t* text, uint32_t length, uint32_t lineSpacing, int32_t& width,
               int32_t& height);
  bool Measure(const CQXF_String& text, uint32_t lineSpacing, int32_t& width, int32_t& height);

  // The width of text measured a piece at a time, each piece going on
  // where the last stopped: after any pieces, `ink` is the width Measure
  // gives their bytes together (0 for a font not loaded).
  struct Pen {
    int64_t x = 0;
    int64_t ink = 0;
  };
  void Advance(Pen& pen, const uint8_t* text, uint32_t length) const;
  // How many of the first bytes of text come before the first glyph that
  // takes the ink past `width` (`length` when none does): for a width of 0
  // or more, the longest start of text that Measure finds at most that wide.
  uint32_t FitPrefix(const uint8_t* text, uint32_t length, int32_t width) const;

private:
  void Unload();
  bool Parse(const uint8_t* data, uint32_t size);

  uint8_t m_first = 0;
  uint8_t m_last = 0;
  CQXF_Mem m_data;
  const uint8_t* m_glyphs[256];
  int16_t m_lineHeight = 0;
  int16_t m_ascent = 0;
  int16_t m_descent = 0;
};
