#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/controls/more_fixture.h"
#include "tools/gallery/gallery.h"
#include "tools/qxpack/lib/skin.h"

namespace qxtest {
namespace {

// The gallery skin: one control of every kind, each drawn in all its looks.
class GallerySkinTest : public MoreTest {
protected:
  void SetUp() override {
    MoreTest::SetUp();
    const std::filesystem::path folder = DefaultSkinFolder().parent_path() / "gallery";
    qxpack::Problem problem;
    ASSERT_TRUE(skin.Load(folder, problem)) << problem.Format();
    std::string error;
    ASSERT_TRUE(qxgallery::RenderLooks(skin, PackageFromSkin(folder, system), rows, error))
        << error;
  }
  const qxgallery::Cell* Find(const std::string& name, const std::string& look) const {
    for (const qxgallery::Row& row : rows)
      for (const qxgallery::Cell& cell : row.cells)
        if (row.name == name && cell.look == look) return &cell;
    return nullptr;
  }
  static uint32_t At(const qxgallery::Cell& cell, uint32_t x, uint32_t y) {
    const uint8_t* p = cell.image.At(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }

  qxpack::Skin skin;
  std::vector<qxgallery::Row> rows;
};

TEST_F(GallerySkinTest, EveryKindInEveryLook) {
  ASSERT_EQ(rows.size(), skin.Controls().size());
  std::map<std::string, size_t> looks;
  for (const qxgallery::Row& row : rows) looks[row.kind] = row.cells.size();
  EXPECT_EQ(looks, (std::map<std::string, size_t>{{"button", 5},
                                                  {"check box", 10},
                                                  {"radio button", 7},
                                                  {"scroll bar", 4},
                                                  {"progress", 5},
                                                  {"static image", 2},
                                                  {"static text", 2},
                                                  {"edit", 4},
                                                  {"list", 4},
                                                  {"slider", 4},
                                                  {"ruler", 2}}));
}

TEST_F(GallerySkinTest, TheNewKindsShowTheirOwnLooks) {
  // The cells start 6 pixels before each control.
  const qxgallery::Cell* on = Find("Choice", "Normal On");
  const qxgallery::Cell* off = Find("Choice", "Normal Off");
  ASSERT_TRUE(on && off);
  EXPECT_NE(At(*on, 6 + 8, 6 + 8), At(*off, 6 + 8, 6 + 8));  // the dot in the middle

  const qxgallery::Cell* focused = Find("Name", "Focused");
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(At(*focused, 6 + 190, 6 + 15), 0xFFFFFFu);

  // The ruler: a major tick at its first position, its skin's colour; the
  // window's colour beside it.
  const qxgallery::Cell* ruler = Find("Scale", "Normal");
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(At(*ruler, 6, 6 + 21), 0xC4CCD8u);
  EXPECT_EQ(At(*ruler, 6 + 1, 6 + 21), 0x313741u);

  const qxgallery::Cell* normal = Find("Level", "Normal");
  const qxgallery::Cell* pressed = Find("Level", "Pressed");
  ASSERT_TRUE(normal && pressed);
  EXPECT_NE(normal->image.pixels, pressed->image.pixels);
}

}  // namespace
}  // namespace qxtest
