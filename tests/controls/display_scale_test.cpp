// Every kind of the gallery skin drawn at 150 % and 200 % display scale: the
// skin's 100 % layout with each edge, point and hot spot at its scaled place,
// hit shapes that keep inside inside, and input arithmetic in the scaled
// pixels. The 100 % window of the same package is the reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/edit_line.h"
#include "controls/list.h"
#include "controls/progress.h"
#include "controls/radio_button.h"
#include "controls/ruler.h"
#include "controls/scroll_bar.h"
#include "controls/slider.h"
#include "controls/static_image.h"
#include "controls/static_text.h"
#include "graphics/display_scale.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

struct Part {
  uint8_t kind;
  const char* name;
};

// The gallery skin's controls, in its own order.
const Part kParts[] = {{qxctl::kButton, "Go"},           {qxctl::kStaticText, "Title"},
                       {qxctl::kCheckBox, "Option"},     {qxctl::kRadioButton, "Choice"},
                       {qxctl::kEditLine, "Name"},       {qxctl::kList, "Items"},
                       {qxctl::kSlider, "Level"},        {qxctl::kScrollBar, "Scroll"},
                       {qxctl::kRuler, "Scale"},         {qxctl::kStaticImage, "Badge"},
                       {qxctl::kProgress, "Progress"}};
constexpr size_t kGo = 0, kTitle = 1, kOption = 2, kChoice = 3, kName = 4, kItems = 5,
                 kLevel = 6, kScroll = 7, kProgressPart = 10;

// What a control shows of its geometry, whatever its kind.
QXRect Bounds(CQXF_Control& control) {
  switch (control.GetKind()) {
    case qxctl::kSlider:
      return static_cast<CQXF_CtrlSlider&>(control).GetBackgroundLayer().GetBounds();
    case qxctl::kScrollBar:
      return static_cast<CQXF_CtrlScrollBar&>(control).GetTrack();
    case qxctl::kList:
      return static_cast<CQXF_CtrlList&>(control).GetListRect();
    case qxctl::kStaticText:
      return static_cast<CQXF_CtrlStaticText&>(control).GetLayer().GetBounds();
    default:
      return control.GetRect();
  }
}

std::string Describe(const QXRect& r) {
  return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) +
         ", " + std::to_string(r.y1) + ")";
}

class ScaledGallery : public MoreTest, public ::testing::WithParamInterface<uint32_t> {
protected:
  void SetUp() override {
    MoreTest::SetUp();
    package = PackageFromSkin(DefaultSkinFolder().parent_path() / "gallery", system);
    ASSERT_FALSE(package.empty());
  }

  // The gallery's window with every control, at a display scale.
  void ShowAt(uint32_t dpi) {
    window.reset();
    gui.SetDisplayDpi(dpi);
    app.followsScale = true;
    ASSERT_TRUE(Show(package));
    ASSERT_EQ(window->GetDpi(), dpi);
    controls.clear();
    for (const Part& part : kParts) controls.push_back(&Add<CQXF_Control>(part.kind, part.name));
    TakeNotices();
  }
  int32_t S(int32_t value) const { return qxgfx::ScaleCoord(value, GetParam()); }
  QXRect S(const QXRect& r) const { return QXRect{S(r.x0), S(r.y0), S(r.x1), S(r.y1)}; }
  template <class Kind>
  Kind& Get(size_t part) {
    return *static_cast<Kind*>(controls[part]);
  }

  Bytes package;
  std::vector<CQXF_Control*> controls;
};

TEST_P(ScaledGallery, EveryRectangleIsTheHundredPercentOneWithItsEdgesScaled) {
  ShowAt(96);
  std::vector<QXRect> base;
  for (CQXF_Control* control : controls) base.push_back(Bounds(*control));
  ShowAt(GetParam());
  for (size_t i = 0; i < controls.size(); ++i) {
    const QXRect got = Bounds(*controls[i]);
    EXPECT_EQ(got, S(base[i])) << kParts[i].name << ": " << Describe(got) << " at 100 % "
                               << Describe(base[i]);
  }
}

TEST_P(ScaledGallery, HitShapesKeepInsideInside) {
  // Each pixel of a scaled shape is inside exactly when the 100 % pixel
  // under its centre is: the button's mask, the check box's and the radio
  // button's, the slider's hot zone, the rectangles of the edit line, the
  // list and the scroll bar's track.
  struct Shape {
    size_t part;
    QXRect area;
    std::vector<bool> inside;
  };
  ShowAt(96);
  std::vector<Shape> shapes;
  for (size_t part : {kGo, kOption, kChoice, kName, kItems, kLevel, kScroll}) {
    Shape shape{part, QXRect{0, 0, 600, 320}, {}};
    for (int32_t y = shape.area.y0; y < shape.area.y1; ++y)
      for (int32_t x = shape.area.x0; x < shape.area.x1; ++x)
        shape.inside.push_back(controls[part]->HitTestShape(x, y));
    shapes.push_back(shape);
  }
  const uint32_t dpi = GetParam();
  ShowAt(dpi);
  for (const Shape& shape : shapes) {
    CQXF_Control& control = *controls[shape.part];
    const uint32_t width = uint32_t(shape.area.x1 - shape.area.x0);
    uint32_t inside = 0, wrong = 0;
    std::string first;
    for (int32_t y = S(shape.area.y0); y < S(shape.area.y1); ++y) {
      for (int32_t x = S(shape.area.x0); x < S(shape.area.x1); ++x) {
        const bool got = control.HitTestShape(x, y);
        // Compared only away from the scaled edges, where the pixel under
        // the centre is the one each rounding agrees on.
        const int32_t fx = int32_t((2 * int64_t{x} + 1) * 96 / (2 * int64_t{dpi}));
        const int32_t fy = int32_t((2 * int64_t{y} + 1) * 96 / (2 * int64_t{dpi}));
        const bool edge = (2 * int64_t{x} + 1) * 96 % (2 * int64_t{dpi}) == 0 ||
                          (2 * int64_t{y} + 1) * 96 % (2 * int64_t{dpi}) == 0;
        inside += got;
        const auto at = [&](int32_t px, int32_t py) {
          return bool(shape.inside[size_t(py) * width + size_t(px)]);
        };
        bool stable = !edge;
        for (int32_t dy = -1; dy <= 1 && stable; ++dy)
          for (int32_t dx = -1; dx <= 1 && stable; ++dx) {
            const int32_t px = fx + dx, py = fy + dy;
            if (px < 0 || py < 0 || px >= shape.area.x1 || py >= shape.area.y1) continue;
            stable = at(px, py) == at(fx, fy);
          }
        if (!stable || got == at(fx, fy)) continue;
        if (wrong++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
    EXPECT_GT(inside, 0u) << kParts[shape.part].name;
    EXPECT_EQ(wrong, 0u) << kParts[shape.part].name << ": first at " << first;
  }
}

TEST_P(ScaledGallery, AClickAtTheScaledMaskCentrePressesTheButton) {
  ShowAt(96);
  const QXRect base = controls[kGo]->GetRect();
  const int32_t cx = (base.x0 + base.x1) / 2, cy = (base.y0 + base.y1) / 2;
  ASSERT_TRUE(controls[kGo]->HitTestShape(cx, cy));
  ShowAt(GetParam());
  // The middle of the 100 % centre pixel, where it lies at this scale.
  const int32_t x = int32_t((2 * int64_t{cx} + 1) * GetParam() / 192);
  const int32_t y = int32_t((2 * int64_t{cy} + 1) * GetParam() / 192);
  ASSERT_TRUE(controls[kGo]->HitTestShape(x, y));
  MoveTo(x, y);
  Press();
  EXPECT_TRUE(Get<CQXF_CtrlButton>(kGo).IsPressed());
  Release();
  const std::vector<Notice> notices = TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, qxctl::kNotifyClicked);
  EXPECT_EQ(notices[0].name, "Go");
}

TEST_P(ScaledGallery, TheSliderPathAndHotSpotScale) {
  ShowAt(96);
  auto& base = Get<CQXF_CtrlSlider>(kLevel);
  std::vector<CQXF_CtrlSlider::Point> points;
  for (uint32_t i = 0; i < base.GetPointCount(); ++i) points.push_back(base.GetPoint(i));
  const bool wraps = base.GetWrapAround();
  base.MoveToPoint(5, false);
  const QXRect thumbAt5 = base.GetThumbLayer().GetBounds();
  ShowAt(GetParam());
  auto& slider = Get<CQXF_CtrlSlider>(kLevel);
  ASSERT_EQ(slider.GetPointCount(), points.size());
  EXPECT_EQ(slider.GetWrapAround(), wraps);
  for (uint32_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(slider.GetPoint(i).x, S(points[i].x)) << i;
    EXPECT_EQ(slider.GetPoint(i).y, S(points[i].y)) << i;
    EXPECT_EQ(slider.GetPoint(i).value, points[i].value) << i;
  }
  // The hot spot lands on the point: the thumb sits where its scaled
  // picture's edges put it.
  slider.MoveToPoint(5, false);
  EXPECT_EQ(slider.GetThumbLayer().GetBounds(), S(thumbAt5));
  // A press in the hot zone a little right of point 7 takes the thumb there.
  TakeNotices();
  MoveTo(S(points[7].x) + 1, S(points[7].y));
  Press();
  Release();
  EXPECT_EQ(slider.GetPointIndex(), 7);
}

TEST_P(ScaledGallery, TheScrollBarThumbTravelsTheScaledTrack) {
  ShowAt(96);
  auto& base = Get<CQXF_CtrlScrollBar>(kScroll);
  base.SetRange(100, 20);
  const int32_t baseLength = base.GetThumbRect().y1 - base.GetThumbRect().y0;
  const qxctl::ThumbSegments baseSegments = base.GetSegments();
  ShowAt(GetParam());
  auto& bar = Get<CQXF_CtrlScrollBar>(kScroll);
  bar.SetRange(100, 20);
  const qxctl::ThumbSegments segments = bar.GetSegments();
  const double scale = GetParam() / 96.0;
  EXPECT_LE(std::abs(segments.lead - baseSegments.lead * scale), 1.0);
  EXPECT_LE(std::abs(segments.trail - baseSegments.trail * scale), 1.0);
  const QXRect track = bar.GetTrack();
  const QXRect thumb = bar.GetThumbRect();
  EXPECT_EQ(thumb.y0, track.y0);
  EXPECT_LE(std::abs((thumb.y1 - thumb.y0) - baseLength * scale), 2.0)
      << "thumb " << thumb.y1 - thumb.y0 << " at 100 % " << baseLength;
  // Dragged by its middle to past the track's end: the last position, the
  // thumb at the end; then back by half the travel: the middle position.
  const int32_t grabX = (thumb.x0 + thumb.x1) / 2, grabY = (thumb.y0 + thumb.y1) / 2;
  MoveTo(grabX, grabY);
  Press();
  MoveTo(grabX, track.y1 + 40);
  EXPECT_EQ(bar.GetPosition(), 80u);
  EXPECT_EQ(bar.GetThumbRect().y1, track.y1);
  const int32_t travel = (track.y1 - track.y0) - (thumb.y1 - thumb.y0);
  MoveTo(grabX, grabY + travel / 2);
  Release();
  EXPECT_NEAR(double(bar.GetPosition()), 40.0, 1.0);
  // The wheel moves a line a notch, as at 100 %.
  bar.SetPosition(10);
  MoveTo(grabX, (track.y0 + track.y1) / 2);
  Wheel(-2);
  EXPECT_EQ(bar.GetPosition(), 12u);
}

TEST_P(ScaledGallery, TextStartsAtTheScaledPenPositions) {
  // The title's lines, drawn with a font of the scaled size, start where
  // the 100 % layout's pen positions scale to: each line's first inked row
  // lies its scaled pen below the first one's.
  // Small letters, so that three lines fit the title's 20 pixels; a
  // spacing whose scaled rounding would add up to a pixel by line 3.
  const std::unique_ptr<CQXF_Font> font = TestFont(uint32_t(S(4)));
  ASSERT_NE(font, nullptr);
  ShowAt(GetParam());
  auto& title = Get<CQXF_CtrlStaticText>(kTitle);
  title.SetFont(font.get());
  title.SetText("I\nI\nI", 5, 3, 1);
  const CQXF_TextLayer& layer = title.GetLayer();
  std::vector<int32_t> firstRows;
  int32_t firstColumn = -1;
  bool previous = false;
  for (int32_t y = 0; y < layer.GetHeight(); ++y) {
    bool inked = false;
    for (int32_t x = 0; x < layer.GetWidth(); ++x) {
      if (layer.GetPlane(3)[size_t(y) * layer.GetWidth() + size_t(x)] == 0) continue;
      inked = true;
      if (firstColumn < 0 || x < firstColumn) firstColumn = x;
    }
    if (inked && !previous) firstRows.push_back(y);
    previous = inked;
  }
  ASSERT_EQ(firstRows.size(), 3u);
  EXPECT_EQ(firstRows[1] - firstRows[0], S(1 + 5) - S(1));
  EXPECT_EQ(firstRows[2] - firstRows[0], S(1 + 10) - S(1));
  // The letter's own bearing lies between the pen and its ink.
  int16_t lb = 0, rb = 0, top = 0;
  uint32_t gw = 0, gh = 0;
  font->GetGlyph('I', lb, rb, top, gw, gh);
  EXPECT_EQ(firstColumn, S(3) + (lb > 0 ? lb : 0));
}

TEST_P(ScaledGallery, MovedToTheScaleItShowsWhatAWindowMadeThereShows) {
  // The same state in both windows: a scrolled bar, a slider moved on, a
  // checked box, a list with a selection, a field with text, a dimmed
  // button and the progress at 30.
  const auto prepare = [this] {
    Get<CQXF_CtrlScrollBar>(kScroll).SetRange(100, 20);
    Get<CQXF_CtrlScrollBar>(kScroll).SetPosition(40);
    Get<CQXF_CtrlSlider>(kLevel).MoveToPoint(5, false);
    controls[kOption]->SetChecked(true, false);
    auto& list = Get<CQXF_CtrlList>(kItems);
    for (const char* item : {"one", "two", "three"}) list.AddItem(item);
    list.SelectRange(1, 1, true, false);
    Get<CQXF_CtrlEditLine>(kName).SetText("typed");
    controls[kGo]->SetDisabledAlpha(120);
    controls[kGo]->SetEnabled(false);
    Get<CQXF_CtrlProgress>(kProgressPart).SetValue(30);
    window->Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
    window->Redraw(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  };
  const auto surface = [this] {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < window->GetHeight(); ++y)
      for (int32_t x = 0; x < window->GetWidth(); ++x)
        pixels.push_back(gui.SurfacePixel(window->GetHwnd(), x, y));
    return pixels;
  };
  ShowAt(GetParam());
  prepare();
  std::vector<QXRect> made;
  for (CQXF_Control* control : controls) made.push_back(Bounds(*control));
  const QXRect thumb = Get<CQXF_CtrlScrollBar>(kScroll).GetThumbRect();
  const QXRect knob = Get<CQXF_CtrlSlider>(kLevel).GetThumbLayer().GetBounds();
  const std::vector<uint32_t> wanted = surface();

  ShowAt(96);
  prepare();
  gui.SetDisplayDpi(GetParam());
  gui.RunPending();
  ASSERT_EQ(window->GetDpi(), GetParam());
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(controls[i]->GetDpi(), GetParam()) << kParts[i].name;
    EXPECT_EQ(Bounds(*controls[i]), made[i]) << kParts[i].name;
  }
  EXPECT_EQ(Get<CQXF_CtrlScrollBar>(kScroll).GetThumbRect(), thumb);
  EXPECT_EQ(Get<CQXF_CtrlScrollBar>(kScroll).GetPosition(), 40u);
  EXPECT_EQ(Get<CQXF_CtrlSlider>(kLevel).GetThumbLayer().GetBounds(), knob);
  EXPECT_TRUE(Get<CQXF_CtrlList>(kItems).IsSelected(1));
  EXPECT_EQ(std::string(Get<CQXF_CtrlEditLine>(kName).GetText().GetBuffer()), "typed");
  EXPECT_FALSE(controls[kGo]->IsEnabled());
  window->Redraw(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  const std::vector<uint32_t> got = surface();
  ASSERT_EQ(got.size(), wanted.size());
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != wanted[i] && wrong++ == 0) first = i;
  EXPECT_EQ(wrong, 0u) << "first at (" << first % window->GetWidth() << ", "
                       << first / window->GetWidth() << "): " << Hex(got[first]) << " instead of "
                       << Hex(wanted[first]);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledGallery, ::testing::Values(144u, 192u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

}  // namespace
}  // namespace qxtest
