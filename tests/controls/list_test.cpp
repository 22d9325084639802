#include "controls/list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/scroll_bar.h"
#include "platform/win_messages.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

using List = CQXF_CtrlList;
using namespace qxw;

constexpr uint32_t kGrey = 0xFF606060;
constexpr uint32_t kBlue = 0xFFC00000;  // the band: 0xAABBGGRR
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFF00FFFF;  // selected letters

// A list whose rectangle is (20, 20) - (220, 120), four rows of 20 pixels,
// its background pictures a little larger at (10, 10); beside it a vertical
// scroll bar with the track (230, 20) - (240, 120).
class ListTest : public MoreTest {
protected:
  void SetUp() override {
    MoreTest::SetUp();
    font = TestFont(11);
    ASSERT_NE(font, nullptr);
    const std::string list = "UIResources>Lists>L";
    const std::string bar = "UIResources>Scroll Bars>S";
    qxpack::RgbaImage map = SolidPicture(10, 5, 0xFF0000FF);
    for (uint32_t x = 0; x < 10; ++x) {
      for (uint32_t k = 0; k < 4; ++k) {
        map.At(x, 2)[k] = uint8_t(0xFFFF0000u >> (8 * k));
        map.At(x, 3)[k] = map.At(x, 4)[k] = uint8_t(0xFF00FF00u >> (8 * k));
      }
    }
    MoreSkin skin;
    skin.Window(300, 160, 0xFF000000)
        .Solid(list + ">Background_Normal", 10, 10, 220, 120, kGrey)
        .Solid(list + ">Background_Selected", 10, 10, 220, 120, kBlue)
        .Solid(list + ">Foreground_Normal", 20, 20, 200, 100, kWhite)
        .Solid(list + ">Foreground_Selected", 20, 20, 200, 100, kYellow)
        .RectWords(list, 20, 20, 220, 120)
        .Byte(bar + ">Is Vertical", 1)
        .Solid(bar + ">Thumb_Normal", 230, 20, 10, 5, 0xFF808080)
        .Image(bar + ">Thumb_Data", 230, 20, map)
        .RectWords(bar, 230, 20, 240, 120);
    ASSERT_TRUE(Show(skin.Build(system)));
    list_ = &Add<List>(qxctl::kList, "L");
    list_->SetFont(font.get());
    list_->SetVisibleRows(4);
  }
  void AddItems(int count) {
    for (int i = 0; i < count; ++i) list_->AddItem(("Item " + std::to_string(i)).c_str());
  }
  std::vector<int32_t> Selected() const {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < list_->GetItemCount(); ++i)
      if (list_->IsSelected(i)) out.push_back(int32_t(i));
    return out;
  }
  size_t SelectionNotices() {
    size_t n = 0;
    for (const Notice& notice : TakeNotices())
      if (notice.code == qxctl::kNotifySelectionChanged) ++n;
    return n;
  }
  // The colour planes of the text layer at a window point, 0xRRGGBB.
  uint32_t TextColour(int32_t x, int32_t y) const {
    const CQXF_TextLayer& layer = list_->GetTextLayer();
    const uint32_t at = uint32_t(y - 20) * layer.GetWidth() + uint32_t(x - 20);
    return uint32_t(layer.GetPlane(0)[at]) << 16 | uint32_t(layer.GetPlane(1)[at]) << 8 |
           layer.GetPlane(2)[at];
  }

  std::unique_ptr<CQXF_Font> font;
  List* list_ = nullptr;
};

TEST_F(ListTest, OnlyClicksInsideTheInsetSelect) {
  AddItems(3);
  struct Case {
    int32_t x, y;
    std::vector<int32_t> selected;
  };
  const Case cases[] = {
      {25, 30, {}},    // on the inner edge of the left inset
      {22, 30, {}},    // in the left inset
      {60, 25, {}},    // on the inner edge of the top inset
      {26, 26, {0}},   // the first pixel inside
      {219, 45, {1}},  // the last column, the second row
      {60, 65, {2}},
  };
  for (const Case& c : cases) {
    list_->SelectRange(-1, -1, true, false);
    TakeNotices();
    Click(c.x, c.y);
    EXPECT_EQ(Selected(), c.selected) << c.x << ", " << c.y;
    EXPECT_EQ(SelectionNotices(), c.selected.empty() ? 0u : 1u) << c.x << ", " << c.y;
  }
  // A click below the last item clears the selection, and says so.
  Click(60, 90);
  EXPECT_EQ(Selected(), std::vector<int32_t>{});
  EXPECT_EQ(SelectionNotices(), 1u);
}

TEST_F(ListTest, SelectingByKeys) {
  AddItems(6);
  list_->SetFocused(true);
  EXPECT_EQ(list_->GetShownLook(), List::kLookWorking);
  Key(VK_DOWN);
  EXPECT_EQ(Selected(), std::vector<int32_t>{0});
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_UP);
  EXPECT_EQ(Selected(), std::vector<int32_t>{1});
  Key(VK_END);
  EXPECT_EQ(Selected(), std::vector<int32_t>{5});
  Key(VK_HOME);
  EXPECT_EQ(Selected(), std::vector<int32_t>{0});
  Key(VK_NEXT);
  EXPECT_EQ(Selected(), std::vector<int32_t>{2});
  Key(VK_PRIOR);
  EXPECT_EQ(Selected(), std::vector<int32_t>{0});
  Key(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1}));
  // Keys the list has no use for go on to the window.
  EXPECT_FALSE(list_->OnKeyDown(qxctl::kKeyTab, 0));
}

TEST_F(ListTest, ShiftEndExtendsFromTheCurrentItemWithoutClearing) {
  AddItems(6);
  list_->SetMultiSelect(true);
  Click(60, 30);  // item 0
  gui.KeyDown(VK_CONTROL);
  Click(60, 85);  // item 3, toggled on
  gui.KeyUp(VK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 3}));
  Key(VK_END, {VK_SHIFT});
  EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 3, 4, 5}));
  EXPECT_EQ(list_->GetCurrent(), 5);
  EXPECT_EQ(list_->GetTop(), 3);
  // The mouse with Shift selects a range afresh, Ctrl toggles; rows count from the top.
  gui.KeyDown(VK_SHIFT);
  Click(60, 30);
  gui.KeyUp(VK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 4, 5}));
  gui.KeyDown(VK_CONTROL);
  Click(60, 45);
  gui.KeyUp(VK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 5}));
}

TEST_F(ListTest, AnItemBelowTheRowsScrollsToTheSecondToLastRow) {
  AddItems(10);
  list_->SelectRange(2, 2, true, false);
  EXPECT_EQ(list_->GetTop(), 0);  // row 2 of 4
  list_->SelectRange(3, 3, true, false);
  EXPECT_EQ(list_->GetTop(), 1);  // the last row moves up one
  list_->SelectRange(9, 9, true, false);
  EXPECT_EQ(list_->GetTop(), 7);
  list_->SelectRange(4, 4, true, false);
  EXPECT_EQ(list_->GetTop(), 4);
}

TEST_F(ListTest, SelectedItemsThroughTheirPictures) {
  AddItems(5);
  list_->SelectRange(1, 1, true, false);
  // Row 1 lies at y = 20 + 5 + 20 .. +20; its band and its letters' colours.
  EXPECT_EQ(TextColour(100, 50), 0xFFFF00u);
  EXPECT_EQ(TextColour(100, 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(215, 50), 0x0000C0u);
  EXPECT_EQ(Pixel(215, 30), 0x606060u);
  // Letters are drawn: somewhere in row 0 the text is opaque.
  const CQXF_TextLayer& layer = list_->GetTextLayer();
  uint32_t inked = 0;
  for (uint32_t y = 5; y < 25; ++y)
    for (uint32_t x = 0; x < layer.GetWidth(); ++x)
      inked += layer.GetPlane(3)[y * layer.GetWidth() + x] > 128;
  EXPECT_GT(inked, 10u);
  // Without multi-select only the first selected item is drawn selected.
  list_->SelectRange(0, 2, true, false);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Pixel(215, 30), 0x0000C0u);
  EXPECT_EQ(Pixel(215, 50), 0x606060u);
  list_->SetMultiSelect(true);
  list_->SetShowSelectionUnfocused(true);
  EXPECT_EQ(Pixel(215, 50), 0x0000C0u);
  // Hidden without the focus when asked.
  list_->SetShowSelectionUnfocused(false);
  EXPECT_EQ(Pixel(215, 30), 0x606060u);
  // Disabled: no disabled pictures, the normal ones dimmed.
  list_->SetEnabled(false);
  EXPECT_EQ(list_->GetShownLook(), List::kLookDisabled);
  EXPECT_EQ(list_->GetBackgroundLayer().GetOpacity(), 80);
  EXPECT_EQ(list_->GetTextLayer().GetOpacity(), 80);
}

TEST_F(ListTest, TheLinkedScrollBarFollowsAndScrolls) {
  AddItems(10);
  auto& bar = Add<CQXF_CtrlScrollBar>(qxctl::kScrollBar, "S");
  list_->LinkScrollBar(&bar);
  EXPECT_EQ(bar.GetRange(), 10u);
  EXPECT_EQ(bar.GetPage(), 4u);
  list_->SelectRange(5, 5, true, false);
  EXPECT_EQ(list_->GetTop(), 3);
  EXPECT_EQ(bar.GetPosition(), 3u);
  // The bar's moves scroll the list; its notifications stay with the list.
  TakeNotices();
  bar.SetPosition(1);
  EXPECT_EQ(list_->GetTop(), 1);
  EXPECT_TRUE(TakeNotices().empty());
  // The wheel over the list goes to the bar: toward the user, down.
  MoveTo(100, 60);
  Wheel(-1);
  EXPECT_EQ(list_->GetTop(), 2);
  EXPECT_EQ(bar.GetPosition(), 2u);
  // The bar keeps its last page full.
  list_->SelectRange(9, 9, true, false);
  EXPECT_EQ(bar.GetPosition(), 6u);
  EXPECT_EQ(list_->GetTop(), 6);
}

TEST_F(ListTest, RequiredValues) {
  const std::string list = "UIResources>Lists>M";
  for (const char* missing : {">Background_Selected", ">Foreground_Selected", ">Rect Top"}) {
    MoreSkin skin;
    skin.Window(100, 100, 0xFF000000);
    const auto put = [&](const char* value, auto&& add) {
      if (std::string(value) != missing) add(list + value);
    };
    put(">Background_Selected", [&](const std::string& p) { skin.Solid(p, 0, 0, 50, 50, kBlue); });
    put(">Foreground_Selected",
        [&](const std::string& p) { skin.Solid(p, 0, 0, 50, 50, kYellow); });
    put(">Rect Left", [&](const std::string& p) { skin.Word(p, 0); });
    put(">Rect Top", [&](const std::string& p) { skin.Word(p, 0); });
    put(">Rect Right", [&](const std::string& p) { skin.Word(p, 50); });
    put(">Rect Bottom", [&](const std::string& p) { skin.Word(p, 50); });
    EXPECT_TRUE(Refuses(skin.Build(system), qxctl::kList, "M")) << missing;
  }
}

}  // namespace
}  // namespace qxtest
