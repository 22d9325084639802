#include "controls/scroll_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/controls/kinds_fixture.h"

namespace qxtest {
namespace {

using ScrollBar = CQXF_CtrlScrollBar;

// A vertical bar with the installer's track, (413, 65) to (426, 365): 300
// long. The background is one colour; the thumb picture is 5 rows, two of
// lead (colour A), one repeated (B), two of trail (C), as its segment map says.
class ScrollBarTest : public KindsTest {
protected:
  static constexpr uint32_t kWindowColour = 0x203040;
  static constexpr uint32_t kTrack = 0x706050;  // 0xRRGGBB; the picture is stored 0xAABBGGRR
  static constexpr uint32_t kLead = 0xC00000;
  static constexpr uint32_t kRepeat = 0x00C000;
  static constexpr uint32_t kTrail = 0x0000C0;
  static constexpr int32_t kTop = 65;
  static constexpr int32_t kBottom = 365;
  static constexpr int32_t kX = 419;  // across the middle of the track

  void SetUp() override {
    KindsTest::SetUp();
    qxpack::RgbaImage thumb = SolidPicture(13, 5, 0);
    qxpack::RgbaImage map = SolidPicture(13, 5, 0);
    const uint32_t rows[5] = {kLead, kLead, kRepeat, kTrail, kTrail};
    // Red marks the lead, blue the repeat, green the trail.
    const uint32_t marks[5] = {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00};
    for (uint32_t y = 0; y < 5; ++y) {
      for (uint32_t x = 0; x < 13; ++x) {
        uint8_t* p = thumb.At(x, y);
        p[0] = uint8_t(rows[y] >> 16);
        p[1] = uint8_t(rows[y] >> 8);
        p[2] = uint8_t(rows[y]);
        p[3] = 255;
        for (uint32_t k = 0; k < 4; ++k) map.At(x, y)[k] = uint8_t(marks[y] >> (8 * k));
      }
    }
    TestSkin skin;
    const std::string bar = "UIResources>Scroll Bars>S>";
    skin.Window(500, 420, kWindowColour)
        .Byte(bar + "Is Vertical", 1)
        .Solid(bar + "Background_Normal", 413, kTop, 13, 300, 0xFF000000u | 0x506070)
        .Image(bar + "Thumb_Normal", 413, kTop, thumb)
        .Image(bar + "Thumb_Data", 413, kTop, map)
        .Word(bar + "Rect Left", 413)
        .Word(bar + "Rect Top", kTop)
        .Word(bar + "Rect Right", 426)
        .Word(bar + "Rect Bottom", kBottom);
    ASSERT_TRUE(Show(skin.Build(system)));
    bar_ = &Add<ScrollBar>(qxctl::kScrollBar, "S");
  }

  // The thumb's rows on the screen: lead, repeat, trail, and the track
  // around it.
  ::testing::AssertionResult ShowsThumbAt(int32_t top, int32_t length) {
    for (int32_t y = kTop; y < kBottom; ++y) {
      uint32_t want = kTrack;
      if (y >= top && y < top + length) {
        const int32_t i = y - top;
        const uint32_t rgb = i < 2 ? kLead : i >= length - 2 ? kTrail : kRepeat;
        const uint8_t thumb[4] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
        want = BlendPixel(kTrack, thumb, 255);
      }
      if (Pixel(kX, y) != want) {
        return ::testing::AssertionFailure()
               << "row " << y << ": " << Hex(Pixel(kX, y)) << " instead of " << Hex(want);
      }
    }
    return ::testing::AssertionSuccess();
  }
  int32_t ThumbTop() const { return bar_->GetThumbRect().y0; }
  int32_t ThumbLength() const { return bar_->GetThumbRect().y1 - bar_->GetThumbRect().y0; }
  // The positions the notifications reported, of one code.
  std::vector<int64_t> Reported(uint32_t code) {
    std::vector<int64_t> values;
    for (const Notice& n : TakeNotices())
      if (n.code == code) values.push_back(n.value);
    return values;
  }

  ScrollBar* bar_ = nullptr;
};

TEST_F(ScrollBarTest, ThumbLengthFollowsRangeAndPage) {
  EXPECT_TRUE(bar_->IsVertical());
  EXPECT_TRUE(qxctl::IsNoRect(bar_->GetRect()));  // the base's: a bar has no rectangle
  const qxctl::ThumbSegments seg = bar_->GetSegments();
  EXPECT_EQ(seg.lead, 2);
  EXPECT_EQ(seg.repeat, 1);
  EXPECT_EQ(seg.trail, 2);
  // Range 100, page 10 at creation.
  EXPECT_EQ(ThumbLength(), 30);
  EXPECT_TRUE(ShowsThumbAt(kTop, 30));
  struct Case {
    uint32_t range;
    int32_t length;
  };
  for (const Case& c : {Case{100, 63}, Case{200, 31}, Case{400, 15}, Case{21, 300}}) {
    SCOPED_TRACE(c.range);
    bar_->SetRange(c.range, 21);
    EXPECT_EQ(ThumbLength(), c.length);
    EXPECT_TRUE(ShowsThumbAt(kTop, c.length));
  }
  // A range below the page is the page.
  bar_->SetRange(5, 21);
  EXPECT_EQ(bar_->GetRange(), 21u);
  EXPECT_EQ(ThumbLength(), 300);
}

TEST_F(ScrollBarTest, PositionPlacesTheThumb) {
  bar_->SetRange(100, 21);  // 237 pixels for 79 positions
  TakeNotices();
  bar_->SetPosition(10);
  EXPECT_EQ(ThumbTop(), kTop + 30);
  EXPECT_TRUE(ShowsThumbAt(kTop + 30, 63));
  bar_->SetPosition(500);
  EXPECT_EQ(bar_->GetPosition(), 79u);
  EXPECT_EQ(ThumbTop(), kBottom - 63);
  EXPECT_TRUE(ShowsThumbAt(kBottom - 63, 63));
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{10, 79}));
  // A smaller range takes the position with it.
  bar_->SetRange(50, 21);
  EXPECT_EQ(bar_->GetPosition(), 29u);
  EXPECT_EQ(ThumbTop(), kBottom - ThumbLength());
}

TEST_F(ScrollBarTest, MovesAtTheEndsStillNotify) {
  bar_->SetRange(100, 21);
  TakeNotices();
  EXPECT_EQ(bar_->LineUp(), 0u);
  EXPECT_EQ(bar_->PageUp(), 0u);
  bar_->SetPosition(79);
  EXPECT_EQ(bar_->LineDown(), 79u);
  EXPECT_EQ(bar_->PageDown(), 79u);
  EXPECT_EQ(bar_->GetPosition(), 79u);
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{0, 0, 79, 79, 79}));
  // Pages move page - 1; lines one.
  bar_->SetPosition(30);
  EXPECT_EQ(bar_->PageUp(), 30u);
  EXPECT_EQ(bar_->GetPosition(), 10u);
  bar_->PageUp();
  EXPECT_EQ(bar_->GetPosition(), 0u);
  bar_->PageDown();
  bar_->LineDown();
  EXPECT_EQ(bar_->GetPosition(), 21u);
}

TEST_F(ScrollBarTest, RangeEqualToPageNeverMoves) {
  bar_->SetRange(21, 21);
  TakeNotices();
  bar_->LineDown();
  bar_->PageDown();
  bar_->SetPosition(3);
  // The thumb fills the track: a press grabs it, and it cannot move.
  MoveTo(kX, kBottom - 10);
  Press();
  MoveTo(kX, kTop + 10);
  Release();
  EXPECT_EQ(bar_->GetPosition(), 0u);
  EXPECT_EQ(ThumbTop(), kTop);
  EXPECT_EQ(ThumbLength(), 300);
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{0, 0, 0, 0}));
}

TEST_F(ScrollBarTest, HoldingOnTheTrackPagesUntilTheThumbPassesTheCursor) {
  bar_->SetRange(100, 21);
  TakeNotices();
  // Below the thumb; each page moves 20 positions, 60 pixels.
  MoveTo(kX, kTop + 200);
  Press();
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{20}));
  Wait(549);
  EXPECT_TRUE(Reported(qxctl::kNotifyValueSet).empty());
  Wait(1);  // 500 ms before the repeat starts, 50 ms a page
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{40}));
  Wait(50);
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{60}));
  // The thumb (245 .. 308) now covers the cursor: no further page.
  EXPECT_LE(ThumbTop(), kTop + 200);
  Wait(200);
  EXPECT_TRUE(TakeNotices().empty());
  EXPECT_TRUE(ShowsThumbAt(kTop + 180, 63));
  Release();
  // Released: the repeat is over, also where the cursor goes next.
  MoveTo(kX, kBottom - 1);
  Wait(200);
  EXPECT_TRUE(Reported(qxctl::kNotifyValueSet).empty());
}

TEST_F(ScrollBarTest, DragReportsChangesThenTheFinalPosition) {
  bar_->SetRange(100, 21);  // 3 pixels a position
  TakeNotices();
  MoveTo(kX, kTop + 10);
  Press();
  EXPECT_TRUE(bar_->IsDragging());
  EXPECT_EQ(bar_->GetShownLook(), ScrollBar::kLookPressed);
  EXPECT_TRUE(TakeNotices().empty());  // grabbing the thumb pages nothing
  for (int32_t dy : {1, 2, 3, 4, 7, 9}) MoveTo(kX, kTop + 10 + dy);
  EXPECT_EQ(Reported(qxctl::kNotifyValueChanging), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(ThumbTop(), kTop + 9);
  EXPECT_TRUE(ShowsThumbAt(kTop + 9, 63));
  // Off the track the thumb stops at its end.
  MoveTo(kX + 40, kBottom + 40);
  EXPECT_EQ(ThumbTop(), kBottom - 63);
  EXPECT_EQ(Reported(qxctl::kNotifyValueChanging), (std::vector<int64_t>{79}));
  MoveTo(kX, kTop + 100);
  Release();
  std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].code, qxctl::kNotifyValueChanging);
  EXPECT_EQ(notices[1].code, qxctl::kNotifyValueSet);
  EXPECT_EQ(notices[1].value, 30);
  EXPECT_FALSE(bar_->IsDragging());
  // Where it was dropped it can be grabbed again.
  const int32_t dropped = ThumbTop();
  EXPECT_EQ(dropped, kTop + 90);
  MoveTo(kX, dropped + 1);
  Press();
  EXPECT_TRUE(bar_->IsDragging());
  EXPECT_TRUE(TakeNotices().empty());
  Release();
}

TEST_F(ScrollBarTest, WheelAwayFromTheUserMovesUp) {
  bar_->SetRange(100, 21);
  bar_->SetPosition(10);
  TakeNotices();
  MoveTo(kX, kTop + 150);
  Wheel(1);
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{9}));
  Wheel(-3);
  EXPECT_EQ(Reported(qxctl::kNotifyValueSet), (std::vector<int64_t>{10, 11, 12}));
}

TEST_F(ScrollBarTest, DisabledIsNotHitAndDimmed) {
  bar_->SetEnabled(false);
  EXPECT_EQ(bar_->GetShownLook(), ScrollBar::kLookDisabled);
  EXPECT_EQ(bar_->GetThumbLayer().GetOpacity(), 80);
  EXPECT_EQ(bar_->GetBackgroundLayer().GetOpacity(), 80);
  TakeNotices();
  MoveTo(kX, kBottom - 10);
  Press();
  Release();
  EXPECT_TRUE(TakeNotices().empty());
  const uint8_t track[4] = {0x70, 0x60, 0x50, 255};
  EXPECT_EQ(Pixel(kX, kBottom - 10), BlendPixel(kWindowColour, track, 80));
}

// Disabled or hidden while the mouse pages on the track or drags the thumb:
// the bar stops where it is, whatever the mouse does until and after the
// release, and no timer of it runs on.
TEST_F(ScrollBarTest, DisabledOrHiddenWhileHeldStopsPagingAndDragging) {
  struct Case {
    const char* what;
    int32_t pressY;
    bool hide;
  };
  for (const Case& c : {Case{"paging, disabled", kTop + 200, false},
                        Case{"paging, hidden", kTop + 200, true},
                        Case{"dragging, disabled", kTop + 10, false},
                        Case{"dragging, hidden", kTop + 10, true}}) {
    SCOPED_TRACE(c.what);
    bar_->SetRange(100, 21);
    bar_->SetPosition(0);
    MoveTo(kX, c.pressY);
    Press();
    MoveTo(kX, c.pressY + 3);
    Wait(560);  // paging repeats by now
    if (c.hide)
      bar_->SetHidden(true);
    else
      bar_->SetEnabled(false);
    EXPECT_EQ(gui.TimerCount(window->GetHwnd()), 0u);
    EXPECT_FALSE(bar_->IsDragging());
    const uint32_t position = bar_->GetPosition();
    const uint8_t look = c.hide ? bar_->GetShownLook() : ScrollBar::kLookDisabled;
    TakeNotices();
    MoveTo(kX, kBottom - 1);
    Wait(300);
    Release();
    Wait(300);
    EXPECT_EQ(bar_->GetPosition(), position);
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(bar_->GetShownLook(), look);
    EXPECT_EQ(gui.TimerCount(window->GetHwnd()), 0u);
    bar_->SetHidden(false);
    bar_->SetEnabled(true);
  }
}

// "AgreementScroll" of the default skin: vertical, track (414, 74) to
// (426, 369), Normal and Highlighted backgrounds, Normal, Highlighted and
// Pressed thumbs, no disabled pictures.
class DefaultScrollBarTest : public KindsTest {
protected:
  static constexpr int32_t kLeft = 414;
  static constexpr int32_t kTop = 74;
  static constexpr int32_t kBottom = 369;

  void SetUp() override {
    KindsTest::SetUp();
    ASSERT_TRUE(ShowDefaultSkin());
    bar = &Add<ScrollBar>(qxctl::kScrollBar, "AgreementScroll");
    // The segment map's column 0: red marks the lead, blue the repeat,
    // green the trail.
    const qxpack::RgbaImage map = Picture("Thumb_Data");
    for (uint32_t y = 0; y < map.height; ++y) {
      lead += map.At(0, y)[0] == 255;
      trail += map.At(0, y)[1] == 255;
      repeat += map.At(0, y)[2] == 255;
    }
  }
  static qxpack::RgbaImage Picture(const std::string& look) {
    return DefaultSkinPicture("Scroll Bars/AgreementScroll/" + look + ".png");
  }
  // The track with the background picture and the thumb picture stretched
  // to length at top, both at opacity.
  ::testing::AssertionResult Shows(const char* background, const char* thumb, int32_t top,
                                   int32_t length, uint8_t opacity) {
    const qxpack::RgbaImage back = Picture(background);
    const qxpack::RgbaImage knob = Picture(thumb);
    const int32_t stretch = length - lead - trail;
    for (int32_t y = kTop; y < kBottom; ++y) {
      for (int32_t x = kLeft; x < kLeft + int32_t(back.width); ++x) {
        uint32_t want = BlendPixel(DefaultBackground(x, y), back.At(x - kLeft, y - kTop), opacity);
        const int32_t i = y - top;
        if (i >= 0 && i < length) {
          const int32_t row = i < lead ? i
                              : i < lead + stretch ? lead + (i - lead) % std::max(repeat, 1)
                                                   : lead + repeat + (i - lead - stretch);
          want = BlendPixel(want, knob.At(uint32_t(x - kLeft), uint32_t(row)), opacity);
        }
        if (Pixel(x, y) != want) {
          return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") "
                                               << Hex(Pixel(x, y)) << " instead of " << Hex(want);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  ScrollBar* bar = nullptr;
  int32_t lead = 0;
  int32_t repeat = 0;
  int32_t trail = 0;
};

TEST_F(DefaultScrollBarTest, EachLookOnTheScreen) {
  EXPECT_EQ(bar->GetTrack(), (QXRect{kLeft, kTop, 426, kBottom}));
  // Range 100 and page 10 at creation: 295 / 10 gives a thumb of 29.
  ASSERT_EQ(bar->GetThumbRect().y1 - bar->GetThumbRect().y0, 29);
  EXPECT_TRUE(Shows("Background_Normal", "Thumb_Normal", kTop, 29, 255));
  bar->SetRange(200, 21);
  bar->SetPosition(100);
  const int32_t top = bar->GetThumbRect().y0;
  EXPECT_EQ(top, kTop + (295 - 30) * 100 / 179);
  EXPECT_TRUE(Shows("Background_Normal", "Thumb_Normal", top, 30, 255));
  MoveTo(420, kBottom - 5);
  EXPECT_EQ(bar->GetShownLook(), ScrollBar::kLookHighlighted);
  EXPECT_TRUE(Shows("Background_Highlighted", "Thumb_Highlighted", top, 30, 255));
  // Grabbed: no pressed background, the highlighted one stands in.
  MoveTo(420, top + 10);
  Press();
  EXPECT_EQ(bar->GetShownLook(), ScrollBar::kLookPressed);
  EXPECT_TRUE(Shows("Background_Highlighted", "Thumb_Pressed", top, 30, 255));
  Release();
  // Off the bar the window tells it nothing; hover polling notices.
  MoveTo(200, 200);
  Wait(50);
  EXPECT_TRUE(Shows("Background_Normal", "Thumb_Normal", top, 30, 255));
  // Disabled: the normal pictures, both layers dimmed.
  bar->SetEnabled(false);
  EXPECT_TRUE(Shows("Background_Normal", "Thumb_Normal", top, 30, 80));
}

// A horizontal bar: track (50, 100) to (250, 110), no background; the
// thumb picture 4 columns (lead 1, repeat 2, trail 1), two rows inset by one.
class HorizontalScrollBarTest : public KindsTest {
protected:
  static constexpr uint32_t kWindowColour = 0x000000;

  void SetUp() override {
    KindsTest::SetUp();
    qxpack::RgbaImage map = SolidPicture(4, 1, 0);
    const uint32_t marks[4] = {0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00};
    for (uint32_t x = 0; x < 4; ++x)
      for (uint32_t k = 0; k < 4; ++k) map.At(x, 0)[k] = uint8_t(marks[x] >> (8 * k));
    qxpack::RgbaImage thumb = SolidPicture(4, 2, 0xFFFFFFFF);
    for (uint32_t y = 0; y < 2; ++y) thumb.At(2, y)[1] = 0;  // the second repeat column
    TestSkin skin;
    const std::string bar = "UIResources>Scroll Bars>H>";
    skin.Window(300, 200, kWindowColour)
        .Image(bar + "Thumb_Normal", 50, 101, thumb)
        .Image(bar + "Thumb_Data", 50, 101, map)
        .Word(bar + "Rect Left", 50)
        .Word(bar + "Rect Top", 100)
        .Word(bar + "Rect Right", 250)
        .Word(bar + "Rect Bottom", 110);
    ASSERT_TRUE(Show(skin.Build(system)));
    bar_ = &Add<ScrollBar>(qxctl::kScrollBar, "H");
  }
  // The thumb on row 101, as its columns go: lead, repeat tiled, trail.
  ::testing::AssertionResult ShowsThumbAt(int32_t left, int32_t length) {
    for (int32_t x = 50; x < 250; ++x) {
      uint32_t want = kWindowColour;
      const int32_t i = x - left;
      if (i >= 0 && i < length) want = i > 0 && i < length - 1 && i % 2 == 0 ? 0xFF00FF : 0xFFFFFF;
      if (Pixel(x, 101) != want)
        return ::testing::AssertionFailure() << "column " << x << ": " << Hex(Pixel(x, 101));
    }
    if (Pixel(left, 100) != kWindowColour) return ::testing::AssertionFailure() << "row 100";
    return ::testing::AssertionSuccess();
  }

  ScrollBar* bar_ = nullptr;
};

TEST_F(HorizontalScrollBarTest, ThumbAlongTheTrackFromTheLeft) {
  EXPECT_FALSE(bar_->IsVertical());
  EXPECT_EQ(bar_->GetThumbRect(), (QXRect{50, 101, 70, 103}));  // 200 / 10
  EXPECT_TRUE(ShowsThumbAt(50, 20));
  bar_->SetRange(50, 10);  // 40 wide, 4 pixels a position
  bar_->SetPosition(10);
  EXPECT_EQ(bar_->GetThumbRect(), (QXRect{90, 101, 130, 103}));
  EXPECT_TRUE(ShowsThumbAt(90, 40));
  TakeNotices();
  // Left of the thumb pages left; a turn away from the user moves right.
  MoveTo(60, 105);
  Press();
  Release();
  EXPECT_EQ(bar_->GetPosition(), 1u);
  Wheel(1);
  EXPECT_EQ(bar_->GetPosition(), 2u);
  EXPECT_TRUE(ShowsThumbAt(58, 40));
}

// Without the segment map or a track word the bar is refused.
using ScrollBarSkinTest = KindsTest;

TEST_F(ScrollBarSkinTest, RequiredValuesMissing) {
  const std::string bar = "UIResources>Scroll Bars>S>";
  for (const char* missing : {"Thumb_Data", "Rect Left", "Rect Top", "Rect Right", "Rect Bottom"}) {
    SCOPED_TRACE(missing);
    TestSkin skin;
    skin.Window(100, 100, 0x102030);
    if (std::string(missing) != "Thumb_Data") skin.Solid(bar + "Thumb_Data", 0, 0, 4, 4, 0);
    skin.Solid(bar + "Thumb_Normal", 0, 0, 4, 4, 0xFFFFFFFF);
    const std::pair<const char*, uint16_t> track[] = {
        {"Rect Left", 0}, {"Rect Top", 0}, {"Rect Right", 50}, {"Rect Bottom", 50}};
    for (const auto& [word, value] : track)
      if (std::string(word) != missing) skin.Word(bar + word, value);
    EXPECT_TRUE(Refuses(skin.Build(system), qxctl::kScrollBar, "S"));
  }
}

}  // namespace
}  // namespace qxtest
