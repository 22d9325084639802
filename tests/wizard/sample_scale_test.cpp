// The sample setup's wizard at 100, 150 and 200 % as Wine shows it, without
// the layered shadow: the picture of its agreement page, the middles of the
// hit shapes of the buttons that take it to the end and the place of the
// blinking cooler, which the end-to-end test under Wine compares its
// screenshot with, clicks at and leaves out. At 200 % the page is the
// default skin's double pictures as they are drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "controls/button.h"
#include "controls/static_text.h"
#include "graphics/image_resample.h"
#include "graphics/text_layer.h"
#include "graphics/display_scale.h"
#include "graphics/layer_set.h"
#include "platform/sim/sim_screen.h"
#include "tests/wizard/wizard_fixture.h"
#include "tools/qxpack/lib/png_file.h"

namespace qxtest {
namespace {

constexpr uint32_t kAgreement = 4500;

class SampleWizard : public WizardTest {
protected:
  void SetUp() override {
    gui.SetLayeredWindowsAvailable(false);
    WizardTest::SetUp();
    gui.SetDisplayDpi(Dpi());
  }
  virtual uint32_t Dpi() const = 0;
  const char* PackageFile() const override { return QX_SAMPLE_PACKAGE; }
  std::string Output(const char* what, const char* ending) const {
    return std::string(QX_SCREENSHOT_DIR) + "/sample-" + what + "-" + std::to_string(Dpi()) +
           ending;
  }
  // The mean of the points of the part's hit shape, in window coordinates;
  // false when that point is not on the shape itself.
  bool ShapeMiddle(CWndMain::Part part, int32_t& x, int32_t& y) {
    CQXF_Control* control = Part(part);
    if (!control) return false;
    const QXRect r = control->GetRect();
    int64_t sx = 0, sy = 0, n = 0;
    for (int32_t j = r.y0; j < r.y1; ++j)
      for (int32_t i = r.x0; i < r.x1; ++i)
        if (control->HitTestShape(i, j)) sx += i, sy += j, ++n;
    if (n == 0) return false;
    x = static_cast<int32_t>(sx / n);
    y = static_cast<int32_t>(sy / n);
    return control->HitTestShape(x, y);
  }
};

class SampleAtScale : public SampleWizard, public ::testing::WithParamInterface<uint32_t> {
protected:
  uint32_t Dpi() const override { return GetParam(); }
};

class SampleAt100Then150 : public SampleWizard {
protected:
  uint32_t Dpi() const override { return qxgfx::kBaseDpi; }
};

class SampleAtDoubleScale : public SampleWizard {
protected:
  uint32_t Dpi() const override { return qxgfx::kDoubleDpi; }
};

TEST_P(SampleAtScale, TheAgreementPageAndTheButtonsMiddlesAsTheScreenShowsThem) {
  At(kAgreement, [&] {
    CWndMain& wizard = Wizard();
    ASSERT_EQ(wizard.GetDpi(), GetParam());
    ASSERT_FALSE(wizard.HasShadow());
    const qxp::WindowHandle native = wizard.GetHwnd();
    const int32_t w = wizard.GetWidth(), h = wizard.GetHeight();
    qxsim::SimScreen picture(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        picture.SetPixel(x, y, gui.RegionContains(native, x, y) ? gui.SurfacePixel(native, x, y)
                                                                : 0xFFFFFFu);
    EXPECT_TRUE(picture.SavePng(Output("agreement", ".png").c_str()));

    std::FILE* out = std::fopen(Output("clicks", ".txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    // Install and Finish share a place; Finish is shown only at the end.
    for (const auto& [part, name] : {std::pair{CWndMain::kAgree, "agree"},
                                     std::pair{CWndMain::kInstall, "install"},
                                     std::pair{CWndMain::kCancel, "cancel"}}) {
      int32_t x = 0, y = 0;
      EXPECT_TRUE(ShapeMiddle(part, x, y)) << name;
      std::fprintf(out, "%s %d %d\n", name, int(x), int(y));
    }
    // The cooler blinks while the pages are up: a screenshot leaves it out.
    const QXRect cooler = Part(CWndMain::kCooler)->GetRect();
    std::fprintf(out, "cooler %d %d %d %d\n", int(cooler.x0), int(cooler.y0), int(cooler.x1),
                 int(cooler.y1));
    std::fclose(out);
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

// Whether a layer above index in the stack draws at (x, y).
bool DrawnAbove(const CQXF_LayerSet& layers, uint32_t index, int32_t x, int32_t y) {
  for (uint32_t i = index + 1; i < layers.GetLayerCount(); ++i) {
    const CQXF_Layer* layer = layers.GetLayer(i);
    if (!layer || !layer->IsVisible() || layer->GetOpacity() == 0 || !layer->GetPixels()) continue;
    const QXRect b = layer->GetBounds();
    if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1) continue;
    if (layer->GetFormat() != CQXF_Image::kRGBA ||
        layer->GetPlane(3)[uint32_t(y - b.y0) * layer->GetWidth() + uint32_t(x - b.x0)] > 0) {
      return true;
    }
  }
  return false;
}

int32_t IndexOf(const CQXF_LayerSet& layers, const CQXF_Layer* layer) {
  for (uint32_t i = 0; i < layers.GetLayerCount(); ++i)
    if (layers.GetLayer(i) == layer) return int32_t(i);
  return -1;
}

// The documented blend of a layer's pixel over what lies beneath it.
uint8_t Over(uint8_t d, uint8_t s, uint8_t a) {
  return static_cast<uint8_t>((d - (((d - s) * a) >> 8)) & 0xFF);
}

// At 200 % with the default skin's double pictures the screen is those
// pictures composed, nothing resampled: each pixel of the background where
// nothing lies over it is the picture file's, and each pixel of a button is
// its picture file's pixel blended over what lies beneath by the layer
// set's documented rule.
TEST_F(SampleAtDoubleScale, TheScreenIsTheDoublePicturesComposed) {
  At(kAgreement, [&] {
    CWndMain& wizard = Wizard();
    CQXF_LayerSet& layers = wizard.GetLayerSet();
    const CQXF_Image& frame = *layers.GetImage();
    auto* agree = static_cast<CQXF_CtrlButton*>(Part(CWndMain::kAgree));
    auto* cancel = static_cast<CQXF_CtrlButton*>(Part(CWndMain::kCancel));
    ASSERT_EQ(agree->GetShownLook(), CQXF_CtrlButton::kLookNormal) << "the pointer is off it";
    struct Shown {
      const char* file;
      CQXF_Layer* layer;
    };
    for (const Shown& shown :
         {Shown{"Windows/Main/Background@2x.png", &wizard.GetBackground()},
          Shown{"Buttons/Agree/Normal@2x.png", const_cast<CQXF_Layer*>(&agree->GetLayer())},
          Shown{"Buttons/Cancel/Normal@2x.png", const_cast<CQXF_Layer*>(&cancel->GetLayer())}}) {
      qxpack::PngPicture png;
      std::string error;
      ASSERT_TRUE(qxpack::ReadPng(std::string(QX_DEFAULT_SKIN) + "/" + shown.file, png, error))
          << error;
      const QXRect b = shown.layer->GetBounds();
      ASSERT_EQ(png.image.width, uint32_t(b.x1 - b.x0)) << shown.file;
      ASSERT_EQ(png.image.height, uint32_t(b.y1 - b.y0)) << shown.file;
      const int32_t index = IndexOf(layers, shown.layer);
      ASSERT_GE(index, 0) << shown.file;
      const bool bottom = index == 0;
      // What lies beneath the picture: the frame composed without it.
      std::vector<uint8_t> beneath;
      if (!bottom) {
        shown.layer->SetVisible(false);
        wizard.Compose(b.x0, b.y0, b.x1, b.y1);
        for (uint32_t k = 0; k < 3; ++k)
          for (int32_t y = b.y0; y < b.y1; ++y)
            for (int32_t x = b.x0; x < b.x1; ++x)
              beneath.push_back(frame.GetPlane(k)[uint32_t(y) * frame.GetWidth() + uint32_t(x)]);
        shown.layer->SetVisible(true);
        wizard.Compose(b.x0, b.y0, b.x1, b.y1);
      }
      const uint32_t size = png.image.width * png.image.height;
      int32_t checked = 0, differ = 0;
      for (uint32_t y = 0; y < png.image.height; ++y) {
        for (uint32_t x = 0; x < png.image.width; ++x) {
          const uint8_t* p = png.image.At(x, y);
          const int32_t wx = b.x0 + int32_t(x), wy = b.y0 + int32_t(y);
          if ((bottom && p[3] != 255) || DrawnAbove(layers, uint32_t(index), wx, wy)) continue;
          uint32_t rgb = 0;
          for (uint32_t k = 0; k < 3; ++k) {
            const uint8_t value = bottom ? p[k] : Over(beneath[k * size + y * png.image.width + x], p[k], p[3]);
            rgb = rgb << 8 | value;
          }
          ++checked;
          differ += gui.SurfacePixel(wizard.GetHwnd(), wx, wy) != rgb;
        }
      }
      EXPECT_GT(checked, int32_t(size / 4)) << shown.file;
      EXPECT_EQ(differ, 0) << shown.file << ": of " << checked << " pixels";
    }
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

// The share of a text layer's covered pixels that are covered only in part:
// the grey at the edges of its strokes.
double GreyShare(const CQXF_Image& text) {
  const uint8_t* alpha = text.GetPlane(3);
  uint64_t grey = 0, covered = 0;
  for (uint32_t i = 0; i < text.GetPlaneSize(); ++i) {
    covered += alpha[i] > 0;
    grey += alpha[i] > 0 && alpha[i] < 255;
  }
  return covered ? double(grey) / double(covered) : 1.0;
}

// At 150 % the agreement's text comes from the font rendered for 150 %: its
// strokes' edges are as sharp as at 100 %, with no more grey than there,
// where the 100 % letters resampled to 150 % smear every edge into grey.
TEST_F(SampleAt100Then150, TheTextAt150IsAsSharpAsAt100) {
  double at100 = 0, resampled = 0, at150 = 0;
  const auto measure = [&](double& share, double* scaled) {
    gui.After(kAgreement, [&, scaled] {
      const CQXF_TextLayer& text =
          static_cast<CQXF_CtrlStaticText*>(Part(CWndMain::kBigText))->GetLayer();
      share = GreyShare(text);
      if (scaled) {
        CQXF_Image up;
        ASSERT_TRUE(ResampleImage(text, up, uint16_t(qxgfx::ScaleCoord(text.GetWidth(), 144)),
                                  uint16_t(qxgfx::ScaleCoord(text.GetHeight(), 144))));
        *scaled = GreyShare(up);
      }
      Click(CWndMain::kCancel);
    });
    EXPECT_EQ(app->Run(), CApp::kExitCancelled);
  };
  measure(at100, &resampled);
  app.reset();
  gui.SetDisplayDpi(144);
  app = std::make_unique<CApp>();
  measure(at150, nullptr);
  ASSERT_EQ(Wizard().GetDpi(), 144u);
  EXPECT_LE(at150, at100) << "resampled 100 % letters: " << resampled;
  EXPECT_GT(resampled, at100) << "the measure tells resampled letters apart";
}

INSTANTIATE_TEST_SUITE_P(Scales, SampleAtScale, ::testing::Values(96u, 144u, 192u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

}  // namespace
}  // namespace qxtest
