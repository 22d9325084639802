#include "tools/qxpack/lib/skin_sheet.h"

#include <algorithm>
#include <string_view>

#include "storage/package_schema.h"

namespace qxpack {
namespace {

// The edit line's normal background (R, G, B, A); it draws no skin image.
constexpr uint8_t kEditBackground[4] = {217, 217, 217, 128};

void BlendPixel(uint8_t* dst, const uint8_t* src) {
  const unsigned a = src[3];
  if (a == 0) return;
  const unsigned da = dst[3];
  // Straight (not premultiplied) alpha: out = src over dst.
  const unsigned outA = a * 255 + da * (255 - a);  // scaled by 255
  for (int c = 0; c < 3; ++c) {
    const unsigned value = src[c] * a * 255 + dst[c] * da * (255 - a);
    dst[c] = static_cast<uint8_t>(outA == 0 ? 0 : (value + outA / 2) / outA);
  }
  dst[3] = static_cast<uint8_t>((outA + 127) / 255);
}

void DrawLook(RgbaImage& sheet, const SkinLook& look) {
  for (uint32_t y = 0; y < look.height; ++y) {
    const uint32_t sy = look.top + y;
    if (sy >= sheet.height) break;
    for (uint32_t x = 0; x < look.width; ++x) {
      const uint32_t sx = look.left + x;
      if (sx >= sheet.width) break;
      BlendPixel(sheet.At(sx, sy), look.image.At(x, y));
    }
  }
}

uint32_t NumberOf(const SkinElement& element, const char* name) {
  for (const SkinNumber& number : element.numbers) {
    if (number.name == name) return number.value;
  }
  return 0;
}

void DrawElement(RgbaImage& sheet, const SkinElement& element) {
  for (const char* name : element.desc->firstLooks) {
    const SkinLook* look = element.FindLook(name);
    if (look != nullptr && look->form == LookForm::kImage) DrawLook(sheet, *look);
  }
  if (std::string_view(element.desc->tomlName) != "edit") return;
  const uint32_t right = std::min(NumberOf(element, qxschema::kRectRight), sheet.width);
  const uint32_t bottom = std::min(NumberOf(element, qxschema::kRectBottom), sheet.height);
  for (uint32_t y = NumberOf(element, qxschema::kRectTop); y < bottom; ++y) {
    for (uint32_t x = NumberOf(element, qxschema::kRectLeft); x < right; ++x) {
      BlendPixel(sheet.At(x, y), kEditBackground);
    }
  }
}

}  // namespace

RgbaImage ComposeSkinSheet(const Skin& skin) {
  RgbaImage sheet;
  sheet.Resize(skin.WindowWidth(), skin.WindowHeight());
  DrawElement(sheet, skin.Window());
  for (const SkinElement& control : skin.Controls()) DrawElement(sheet, control);
  return sheet;
}

}  // namespace qxpack
