#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "tests/controls/kinds_fixture.h"
#include "tools/qxpack/lib/package_content.h"

namespace qxtest {

// Skins made value by value, with the numbers and raw blocks the framework's
// further kinds read.
class MoreSkin {
public:
  MoreSkin& Window(uint16_t width, uint16_t height, uint32_t rgba);
  MoreSkin& Image(const std::string& path, uint16_t left, uint16_t top,
                  const qxpack::RgbaImage& image);
  MoreSkin& Solid(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                  uint16_t height, uint32_t rgba);
  // A mask solid everywhere.
  MoreSkin& FullMask(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                     uint16_t height);
  MoreSkin& Byte(const std::string& path, uint8_t value);
  MoreSkin& Word(const std::string& path, uint16_t value);
  MoreSkin& DWord(const std::string& path, uint32_t value);
  // A block kept as it is, not packed.
  MoreSkin& Stored(const std::string& path, const std::vector<uint8_t>& bytes);
  // "Rect Left" .. "Rect Bottom" below folder.
  MoreSkin& RectWords(const std::string& folder, uint16_t left, uint16_t top, uint16_t right,
                      uint16_t bottom);
  Bytes Build(qxp::ISystem& system) const { return PackageFromContent(m_content, system); }

private:
  qxpack::PackageContent m_content;
};

// DejaVu Sans at size pixels, codes 32 to 126, rendered by qxpack.
std::unique_ptr<CQXF_Font> TestFont(uint32_t size);

// The kinds' fixture with keys and characters.
class MoreTest : public KindsTest {
protected:
  // A key press with the modifiers held meanwhile (virtual keys).
  void Key(int32_t virtualKey, std::initializer_list<int32_t> held = {});
  void Type(const char* text);
  void Click(int32_t x, int32_t y);
};

}  // namespace qxtest
