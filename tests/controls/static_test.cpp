#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/static_image.h"
#include "controls/static_text.h"
#include "graphics/font.h"
#include "graphics/text_layer.h"
#include "tests/controls/kinds_fixture.h"

namespace qxtest {
namespace {

using StaticImage = CQXF_CtrlStaticImage;
using StaticText = CQXF_CtrlStaticText;

class StaticImageTest : public KindsTest {
protected:
  void SetUp() override {
    KindsTest::SetUp();
    ASSERT_TRUE(ShowDefaultSkin());
    logo = &Add<StaticImage>(qxctl::kStaticImage, "Logo");
    picture = DefaultSkinPicture("Static Images/Logo/Normal.png");
  }
  ::testing::AssertionResult Shows(uint8_t opacity) {
    const QXRect r = logo->GetRect();
    return ShowsPicture(picture, r.x0, r.y0, opacity, DefaultBackground);
  }

  StaticImage* logo = nullptr;
  qxpack::RgbaImage picture;
};

TEST_F(StaticImageTest, OpacityAndTheDisabledLook) {
  EXPECT_EQ(logo->GetRect(), (QXRect{121, 134, 361, 274}));
  EXPECT_TRUE(Shows(255));
  logo->SetOpacity(128);
  EXPECT_TRUE(Shows(128));
  // The look stays, the opacity of the look comes back.
  logo->SetEnabled(true);
  EXPECT_TRUE(Shows(255));
  logo->SetEnabled(false);
  EXPECT_EQ(logo->GetShownLook(), qxctl::StaticLooks::kLookDisabled);
  EXPECT_TRUE(Shows(80));
  logo->SetOpacity(0);
  EXPECT_TRUE(ShowsOnly(logo->GetRect(), DefaultBackground));
}

TEST_F(StaticImageTest, HitWhenDisabledButHandlesNothing) {
  logo->SetEnabled(false);
  EXPECT_TRUE(logo->HitTest(121, 134));  // transparent corners count as inside
  EXPECT_TRUE(logo->HitTest(360, 273));
  EXPECT_FALSE(logo->HitTest(361, 200));
  EXPECT_FALSE(logo->OnMouseDown(200, 200, 0));
  EXPECT_FALSE(logo->OnMouseWheel(200, 200, 0, 1));
}

// A button with a static image laid over it: the image is hit first but
// hands every event on to the button.
TEST_F(StaticImageTest, EventsPassToTheControlBeneath) {
  window.reset();
  TestSkin skin;
  skin.Window(200, 120, 0x101010)
      .Solid("UIResources>Buttons>B>Normal", 20, 20, 40, 20, 0xFF808080)
      .Mask("UIResources>Buttons>B>Data", 20, 20, 40, 20, std::vector<uint8_t>(800, 255))
      .Solid("UIResources>Static Images>Over>Normal", 10, 10, 80, 50, 0x40FFFFFF);
  ASSERT_TRUE(Show(skin.Build(system)));
  CQXF_CtrlButton& button = Add<CQXF_CtrlButton>(qxctl::kButton, "B");
  StaticImage& over = Add<StaticImage>(qxctl::kStaticImage, "Over");
  over.SetEnabled(false);
  MoveTo(30, 30);
  EXPECT_EQ(button.GetShownLook(), CQXF_CtrlButton::kLookHighlighted);
  Press();
  Release();
  const std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].name, "B");
}

// A control that takes its children's notifications.
class ParentProbe : public CQXF_Control {
public:
  ParentProbe() : CQXF_Control(qxctl::kStaticImage) {}
  bool OnChildNotify(uint32_t code, int32_t childId, const char* childName, uint8_t childKind,
                     void* data) override {
    codes.push_back(code);
    const auto* point = static_cast<const StaticImage::MousePoint*>(data);
    points.push_back({point->x, point->y});
    if (code == qxctl::kNotifyChildWheel)
      delta = static_cast<const StaticImage::WheelPoint*>(data)->delta;
    return true;
  }
  std::vector<uint32_t> codes;
  std::vector<std::pair<int32_t, int32_t>> points;
  int16_t delta = 0;
};

TEST_F(StaticImageTest, ForwardsTheMouseToItsParent) {
  ParentProbe parent;
  logo->SetParent(&parent, true);
  EXPECT_TRUE(logo->OnMouseMove(130, 140, 0));
  EXPECT_TRUE(logo->OnMouseDown(131, 141, 0));
  EXPECT_TRUE(logo->OnMouseUp(132, 142, 0));
  EXPECT_TRUE(logo->OnMouseWheel(133, 143, 0, -2));
  EXPECT_EQ(parent.codes, (std::vector<uint32_t>{qxctl::kNotifyChildMove, qxctl::kNotifyChildDown,
                                                 qxctl::kNotifyChildUp, qxctl::kNotifyChildWheel}));
  EXPECT_EQ(parent.points.back(), (std::pair<int32_t, int32_t>{133, 143}));
  EXPECT_EQ(parent.delta, -2);
  EXPECT_TRUE(TakeNotices().empty());
  logo->SetParent(nullptr, false);
}

TEST_F(StaticImageTest, WithoutPicturesNothingIsDrawnOrHit) {
  window.reset();
  TestSkin skin;
  skin.Window(200, 120, 0x101010)
      .Solid("UIResources>Static Images>Off>Disabled", 10, 10, 30, 20, 0xFFFFFFFF)
      .Solid("UIResources>Static Images>Lost>Nothing", 10, 10, 30, 20, 0xFFFFFFFF);
  ASSERT_TRUE(Show(skin.Build(system)));
  // Only a disabled picture: nothing in the normal look, not hit there.
  StaticImage& off = Add<StaticImage>(qxctl::kStaticImage, "Off");
  EXPECT_TRUE(ShowsOnly({10, 10, 40, 30}, [](int32_t, int32_t) { return 0x101010u; }));
  EXPECT_FALSE(off.HitTest(15, 15));
  off.SetEnabled(false);
  EXPECT_TRUE(ShowsPicture(SolidPicture(30, 20, 0xFFFFFFFF), 10, 10, 255,
                           [](int32_t, int32_t) { return 0x101010u; }));
  EXPECT_TRUE(off.HitTest(15, 15));
  StaticImage& lost = Add<StaticImage>(qxctl::kStaticImage, "Lost");
  EXPECT_TRUE(qxctl::IsNoRect(lost.GetRect()));
  EXPECT_FALSE(lost.HitTest(15, 15));
}

using StaticTextFontTest = KindsTest;

// Until it has a font a text shows nothing, not its picture as a block.
TEST_F(StaticTextFontTest, NothingWithoutAFont) {
  ASSERT_TRUE(ShowDefaultSkin());
  StaticText& header = Add<StaticText>(qxctl::kStaticText, "Header");
  header.SetText("License Agreement", 14, 0, 0);
  header.Refresh();
  EXPECT_TRUE(ShowsOnly(header.GetRect(), DefaultBackground));
}

// "Header" of the default skin with the font "FG_14".
class StaticTextTest : public KindsTest {
protected:
  void SetUp() override {
    KindsTest::SetUp();
    ASSERT_TRUE(ShowDefaultSkin());
    header = &Add<StaticText>(qxctl::kStaticText, "Header");
    const int32_t index = window->LoadFont("FG_14");
    ASSERT_GE(index, 0);
    font = window->GetFont(index);
    header->SetFont(font);
    picture = DefaultSkinPicture("Static Texts/Header/Normal.png");
  }
  // The picture's colours through the glyphs of text, rendered here with a
  // text layer of the picture's size.
  qxpack::RgbaImage Through(const char* text, uint16_t lineSpacing) {
    CQXF_TextLayer glyphs;
    EXPECT_TRUE(glyphs.CreateFixed(0, 0, uint16_t(picture.width), uint16_t(picture.height)));
    glyphs.SetFont(font);
    glyphs.SetText(text, 0xFFFFFF, lineSpacing, 0, 0);
    qxpack::RgbaImage out = picture;
    for (uint32_t y = 0; y < out.height; ++y)
      for (uint32_t x = 0; x < out.width; ++x)
        out.At(x, y)[3] = glyphs.GetPlane(3)[y * out.width + x];
    return out;
  }
  ::testing::AssertionResult Shows(const qxpack::RgbaImage& shown, uint8_t opacity = 255) {
    const QXRect r = header->GetRect();
    return ShowsPicture(shown, r.x0, r.y0, opacity, DefaultBackground);
  }

  StaticText* header = nullptr;
  CQXF_Font* font = nullptr;
  qxpack::RgbaImage picture;
};

TEST_F(StaticTextTest, TextDrawnThroughItsPicture) {
  EXPECT_EQ(header->GetRect(), (QXRect{48, 38, 426, 66}));
  // No text yet: nothing but the window.
  EXPECT_TRUE(ShowsOnly(header->GetRect(), DefaultBackground));
  header->SetText("License Agreement", 14, 0, 0);
  header->Refresh();
  const qxpack::RgbaImage shown = Through("License Agreement", 14);
  EXPECT_TRUE(Shows(shown));
  // Disabled without a disabled picture: the same text, dimmed.
  header->SetEnabled(false);
  EXPECT_TRUE(Shows(shown, 80));
}

TEST_F(StaticTextTest, SetTextWithoutRefreshLeavesTheScreen) {
  header->SetText("First", 14, 0, 0);
  header->Refresh();
  const qxpack::RgbaImage first = Through("First", 14);
  header->SetText("Second", 14, 0, 0);
  EXPECT_TRUE(Shows(first));
  header->SetText(nullptr, 14, 0, 0);
  EXPECT_EQ(header->GetText().Compare("Second"), 0);
  header->Refresh();
  EXPECT_TRUE(Shows(Through("Second", 14)));
}

TEST_F(StaticTextTest, LinesStartAtTheCornerWithTheSpacingGiven) {
  header->SetText("A\nA", 14, 0, 0);
  const CQXF_TextLayer& layer = header->GetLayer();
  const uint32_t width = layer.GetWidth();
  const uint8_t* alpha = layer.GetPlane(3);
  // The first ink row and column, and the second line 14 rows lower.
  int32_t top = -1;
  int32_t left = int32_t(width);
  for (uint32_t y = 0; y < layer.GetHeight() && top < 0; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (alpha[y * width + x]) top = int32_t(y);
  for (uint32_t y = 0; y < layer.GetHeight(); ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (alpha[y * width + x] && int32_t(x) < left) left = int32_t(x);
  ASSERT_GE(top, 0);
  EXPECT_LT(top, 14);
  EXPECT_LT(left, 4);
  for (uint32_t x = 0; x < 20; ++x)
    EXPECT_EQ(alpha[uint32_t(top) * width + x], alpha[uint32_t(top + 14) * width + x]) << x;
}

}  // namespace
}  // namespace qxtest
