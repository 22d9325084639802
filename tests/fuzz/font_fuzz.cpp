// Fonts come from the package: any bytes must load or fail cleanly, and a
// loaded font must measure and render any text, with any start point and
// tab stops, without reading past its records or writing outside the layer.
// Read in place it must be the same font; the installer's fitting of the
// text to a place (bytes 1 and 2 as signed widths) must stay inside it.
//
// Input: byte 0 the text length n (mod 64), byte 1 and 2 the start point,
// bytes 3.. the text, the rest the font resource.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "controls/line_fit.h"
#include "foundation/string.h"
#include "graphics/font.h"
#include "graphics/text_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t textLength = data[0] % 64;
  const auto startX = static_cast<int8_t>(data[1]);
  const auto startY = static_cast<int8_t>(data[2]);
  if (size < 3 + textLength) return 0;
  const char* text = reinterpret_cast<const char*>(data + 3);
  const uint8_t* fontBytes = data + 3 + textLength;
  const auto fontSize = static_cast<uint32_t>(size - 3 - textLength);

  CQXF_Font font;
  CQXF_Font inPlace;
  const bool loaded = font.LoadFromMemory(fontBytes, fontSize);
  if (inPlace.LoadInPlace(fontBytes, fontSize) != loaded) __builtin_trap();
  if (!loaded) return 0;
  // Raw bytes, NULs included: the way stored strings are read.
  CQXF_String string;
  char* buffer = string.SetLength(static_cast<uint32_t>(textLength));
  if (!buffer) return 0;
  std::memcpy(buffer, text, textLength);
  int32_t width = 0, height = 0;
  font.Measure(string, 15, width, height);
  int32_t inPlaceWidth = 0, inPlaceHeight = 0;
  inPlace.Measure(string, 15, inPlaceWidth, inPlaceHeight);
  if (inPlaceWidth != width || inPlaceHeight != height) __builtin_trap();
  qxctl::FitLines(string, font, startX);
  qxctl::ReflowLines(string, font, startY, inPlace, startX);
  for (uint32_t c = 0; c < 256; ++c) {
    int16_t lb, rb, top;
    uint32_t w, h;
    font.GetGlyph(static_cast<uint8_t>(c), lb, rb, top, w, h);
  }

  CQXF_TextLayer fixed;
  if (fixed.CreateFixed(0, 0, 24, 12)) {
    fixed.TabStops.Add(static_cast<uint16_t>(data[1]));
    fixed.TabStops.Add(3);
    fixed.SetFont(&font);
    fixed.SetText(string, 0x00FFFFFF, 7, startX, startY);
    fixed.SetText(string, 0, 0, -startX, -startY);
  }
  CQXF_TextLayer autoSize;
  autoSize.SetFont(&font);
  autoSize.SetText(string, 0x00102030, static_cast<uint16_t>(data[1]), 0, 0);
  return 0;
}
