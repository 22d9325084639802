/*
 * Builds small skins in memory and drives keyboard and mouse input for the control tests. Each
 * skin call adds one entry to the shared package content and returns the same object, so calls
 * chain until Build turns the content into a package. The font helper renders and loads a bitmap
 * font, and the input helpers deliver what they queue before returning.
 */
#include "tests/controls/more_fixture.h"

#include "tools/qxpack/lib/font_renderer.h"
#include "tools/qxpack/lib/image_block.h"

namespace qxtest {

MoreSkin& MoreSkin::Window(uint16_t width, uint16_t height, uint32_t rgba) {
  // The colour is 0xAABBGGRR with its alpha, so an opaque red window is 0xFF0000FF.
  return Solid("UIResources>Windows>Main>Background", 0, 0, width, height, rgba);
}

MoreSkin& MoreSkin::Image(const std::string& path, uint16_t left, uint16_t top,
                          const qxpack::RgbaImage& image) {
  m_content.AddBlock(path, qxpack::EncodeImageBlock(left, top, image), true);
  return *this;
}

MoreSkin& MoreSkin::Solid(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                          uint16_t height, uint32_t rgba) {
  return Image(path, left, top, SolidPicture(width, height, rgba));
}

MoreSkin& MoreSkin::FullMask(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                             uint16_t height) {
  // Widening before the multiplication keeps a large mask, such as 65535 x 65535, from overflowing
  // int.
  const std::vector<uint8_t> plane(size_t{width} * height, 255);
  m_content.AddBlock(path, qxpack::EncodeMaskBlock(left, top, width, height, plane), true);
  return *this;
}

MoreSkin& MoreSkin::Byte(const std::string& path, uint8_t value) {
  m_content.AddNumber(path, qxpack::ValueKind::kByte, value);
  return *this;
}

MoreSkin& MoreSkin::Word(const std::string& path, uint16_t value) {
  m_content.AddNumber(path, qxpack::ValueKind::kWord, value);
  return *this;
}

MoreSkin& MoreSkin::DWord(const std::string& path, uint32_t value) {
  m_content.AddNumber(path, qxpack::ValueKind::kDWord, value);
  return *this;
}

MoreSkin& MoreSkin::Stored(const std::string& path, const std::vector<uint8_t>& bytes) {
  m_content.AddBlock(path, bytes, false);
  return *this;
}

MoreSkin& MoreSkin::RectWords(const std::string& folder, uint16_t left, uint16_t top,
                              uint16_t right, uint16_t bottom) {
  return Word(folder + ">Rect Left", left)
      .Word(folder + ">Rect Top", top)
      .Word(folder + ">Rect Right", right)
      .Word(folder + ">Rect Bottom", bottom);
}

std::unique_ptr<CQXF_Font> TestFont(uint32_t size) {
  qxpack::FontRequest desc;
  desc.file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  desc.pixelSize = size;
  desc.first = 32;
  desc.last = 126;
  std::vector<uint8_t> payload;
  std::string error;
  // A failed rendering fails the test and gives null, so callers check the pointer before using
  // it.
  if (!qxpack::RenderBitmapFont(desc, payload, error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  auto font = std::make_unique<CQXF_Font>();
  EXPECT_TRUE(font->LoadFromMemory(payload.data(), uint32_t(payload.size())));
  return font;
}

void MoreTest::Key(int32_t virtualKey, std::initializer_list<int32_t> held) {
  // The modifiers go down first and stay down until the pending input has run, so the key is
  // handled while they are held.
  for (int32_t k : held) gui.KeyDown(k);
  gui.PressKey(virtualKey);
  gui.RunPending();
  for (int32_t k : held) gui.KeyUp(k);
  gui.RunPending();
}

void MoreTest::Type(const char* text) {
  gui.TypeText(text);
  gui.RunPending();
}

void MoreTest::Click(int32_t x, int32_t y) {
  // Press and Release take no point of their own, so the mouse must be moved first.
  MoveTo(x, y);
  Press();
  Release();
}

}  // namespace qxtest
