#include "tools/gallery/gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "tests/controls/kinds_fixture.h"
#include "tools/qxpack/lib/skin.h"

namespace qxtest {
namespace {

class GalleryTest : public KindsTest {
protected:
  void SetUp() override {
    KindsTest::SetUp();
    qxpack::Problem problem;
    ASSERT_TRUE(skin.Load(DefaultSkinFolder(), problem)) << problem.Format();
    std::string error;
    ASSERT_TRUE(qxgallery::RenderLooks(skin, PackageFromSkin(DefaultSkinFolder(), system), rows,
                                       error))
        << error;
  }
  const qxgallery::Row* Find(const std::string& name) const {
    for (const qxgallery::Row& row : rows)
      if (row.name == name) return &row;
    return nullptr;
  }
  const qxgallery::Cell* Find(const std::string& name, const std::string& look) const {
    const qxgallery::Row* row = Find(name);
    if (!row) return nullptr;
    for (const qxgallery::Cell& cell : row->cells)
      if (cell.look == look) return &cell;
    return nullptr;
  }
  // The cell shows picture at (left, top) of the window over the window's
  // background, with the cell's margin of 6 around the control.
  ::testing::AssertionResult CellShows(const qxgallery::Cell& cell, const std::string& file,
                                       int32_t left, int32_t top, uint8_t opacity) {
    const qxpack::RgbaImage picture = DefaultSkinPicture(file);
    if (cell.image.width != picture.width + 12 || cell.image.height != picture.height + 12)
      return ::testing::AssertionFailure() << "cell " << cell.image.width << " x "
                                           << cell.image.height;
    for (uint32_t y = 0; y < picture.height; ++y) {
      for (uint32_t x = 0; x < picture.width; ++x) {
        const uint8_t* got = cell.image.At(x + 6, y + 6);
        const uint32_t rgb = uint32_t(got[0]) << 16 | uint32_t(got[1]) << 8 | got[2];
        const uint32_t want = BlendPixel(DefaultBackground(left + int32_t(x), top + int32_t(y)),
                                         picture.At(x, y), opacity);
        if (rgb != want)
          return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << Hex(rgb)
                                               << " instead of " << Hex(want);
      }
    }
    return ::testing::AssertionSuccess();
  }

  qxpack::Skin skin;
  std::vector<qxgallery::Row> rows;
};

TEST_F(GalleryTest, EveryControlInEveryLookAsTheScreenShowsIt) {
  // Every control of the skin has a row: all of its kinds are built.
  EXPECT_EQ(rows.size(), skin.Controls().size());
  const qxgallery::Row* agree = Find("Agree");
  ASSERT_NE(agree, nullptr);
  std::vector<std::string> looks;
  for (const qxgallery::Cell& cell : agree->cells) looks.push_back(cell.look);
  EXPECT_EQ(looks, (std::vector<std::string>{"Normal", "Highlighted", "Pressed",
                                             "Pressed Mouse Out", "Disabled"}));
  EXPECT_TRUE(CellShows(*Find("Agree", "Pressed"), "Buttons/Agree/Pressed.png", 250, 382, 255));
  EXPECT_TRUE(CellShows(*Find("Agree", "Pressed Mouse Out"), "Buttons/Agree/Normal.png", 250, 382,
                        255));
  EXPECT_TRUE(CellShows(*Find("Agree", "Disabled"), "Buttons/Agree/Normal.png", 250, 382, 80));
  ASSERT_EQ(Find("AddIcons")->cells.size(), 10u);
  EXPECT_TRUE(CellShows(*Find("AddIcons", "Pressed On"), "Check Boxes/AddIcons/Pressed On.png", 56,
                        185, 255));
  EXPECT_TRUE(CellShows(*Find("AddIcons", "Highlighted Off"),
                        "Check Boxes/AddIcons/Highlighted Off.png", 56, 185, 255));
  EXPECT_EQ(Find("Progress")->cells.size(), 5u);
  EXPECT_EQ(Find("AgreementScroll")->cells.size(), 4u);
}

TEST_F(GalleryTest, OneSheetWithRoomForEveryCell) {
  std::unique_ptr<CQXF_Font> font = qxgallery::LabelFont(skin);
  ASSERT_NE(font, nullptr);
  const qxpack::RgbaImage sheet = qxgallery::LayOut(rows, font.get());
  uint32_t height = 0;
  for (const qxgallery::Row& row : rows) {
    uint32_t width = 0;
    uint32_t tallest = 0;
    for (const qxgallery::Cell& cell : row.cells) {
      width += cell.image.width;
      tallest = std::max(tallest, cell.image.height);
    }
    EXPECT_GT(sheet.width, width) << row.name;
    height += tallest + uint32_t(font->GetLineHeight());
  }
  EXPECT_GT(sheet.height, height);
}

}  // namespace
}  // namespace qxtest
