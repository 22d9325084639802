// The wizard on a display at 150 % and 200 %: its window, its native edit
// field and its font at the scale, and the user's clicks at the controls'
// scaled shapes taking it from the agreement to the end of an installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/static_text.h"
#include "graphics/display_scale.h"
#include "graphics/font.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "wizard/page_texts.h"
#include "tests/wizard/wizard_fixture.h"

namespace qxtest {
namespace {

constexpr uint32_t kAgreement = 4500;
constexpr uint32_t kDestination = 5000;
constexpr uint32_t kAfterRun = 12000;

class WizardScale : public WizardTest, public ::testing::WithParamInterface<uint32_t> {
protected:
  void SetUp() override {
    WizardTest::SetUp();
    gui.SetDisplayDpi(GetParam());
  }
  int32_t S(int32_t value) const { return qxgfx::ScaleCoord(value, GetParam()); }
  // The 100 % field spans (56, 106)-(419, 125): each edge scaled, and its
  // font's letters 13 pixels high, scaled.
  void ExpectEditFieldAtScale() {
    CWndMain& wizard = Wizard();
    qxp::Rect frame, edit;
    gui.GetWindowRect(wizard.GetHwnd(), frame);
    gui.GetWindowRect(wizard.GetEditWindow(), edit);
    const QXRect place{edit.left - frame.left, edit.top - frame.top, edit.right - frame.left,
                       edit.bottom - frame.top};
    EXPECT_EQ(place, (QXRect{S(56), S(106), S(419), S(125)}));
    EXPECT_EQ(wizard.GetEditRect(), place);
    const qxp::FontParams* font = gui.FontSpecOf(gui.EditFont(wizard.GetEditWindow()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->height, -S(13));
  }
  void Shot(const std::string& page) {
    gui.SaveScreenPng((std::string(QX_SCREENSHOT_DIR) + "/" + page + "-" +
                       std::to_string(GetParam()) + "dpi.png")
                          .c_str());
  }
};

TEST_P(WizardScale, TheWindowTheEditFieldAndItsFontScale) {
  At(kAgreement, [&] {
    CWndMain& wizard = Wizard();
    EXPECT_EQ(wizard.GetDpi(), GetParam());
    // The 600 × 460 window keeps its size in inches.
    const double scale = GetParam() / 96.0;
    EXPECT_LE(std::abs(wizard.GetWidth() - 600 * scale), 1.0) << wizard.GetWidth();
    EXPECT_LE(std::abs(wizard.GetHeight() - 460 * scale), 1.0) << wizard.GetHeight();
    Shot("agreement");
    Click(CWndMain::kAgree);
  });
  At(kDestination, [&] {
    CWndMain& wizard = Wizard();
    ASSERT_TRUE(wizard.IsEditShown());
    ExpectEditFieldAtScale();
    Shot("destination");
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

TEST_P(WizardScale, ClicksAtTheScaledShapesInstallToTheEnd) {
  const char kDest[] = "C:\\Filters\\Scaled\\";
  At(kAgreement, [&] { Click(CWndMain::kAgree); });
  At(kDestination, [&] { Wizard().SetEditText(kDest); });
  At(kDestination + 200, [&] {
    ASSERT_TRUE(Enabled(CWndMain::kInstall));
    Click(CWndMain::kInstall);
  });
  At(kAfterRun, [&] {
    EXPECT_EQ(Wizard().GetLastResult(), CInstallationRun::kComplete);
    EXPECT_TRUE(Enabled(CWndMain::kFinish));
    Shot("finished");
    Click(CWndMain::kFinish);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_TRUE(std::filesystem::exists(sim.Drives().HostPath("C:\\Filters\\Scaled\\Sharpen.8bf")));
}

// Started on a 100 % display that then changes to the scale: every part
// moves to its scaled place, the edit field and its font follow, and the
// clicks still take the wizard to the end.
class WizardScaleChange : public WizardScale {
protected:
  void SetUp() override {
    WizardTest::SetUp();
    gui.SetDisplayDpi(96);
  }
};

TEST_P(WizardScaleChange, ThePagesFollowTheWindowToTheNewScale) {
  std::vector<QXRect> before;
  At(kAgreement, [&] {
    for (int i = 0; i < CWndMain::kPartCount; ++i) {
      CQXF_Control* control = Part(static_cast<CWndMain::Part>(i));
      before.push_back(control ? control->GetRect() : qxctl::kNoRect);
    }
    gui.SetDisplayDpi(GetParam());
    gui.RunPending();
    EXPECT_EQ(Wizard().GetDpi(), GetParam());
    for (int i = 0; i < CWndMain::kPartCount; ++i) {
      CQXF_Control* control = Part(static_cast<CWndMain::Part>(i));
      if (!control || qxctl::IsNoRect(before[size_t(i)])) continue;
      const QXRect& r = before[size_t(i)];
      EXPECT_EQ(control->GetRect(), (QXRect{S(r.x0), S(r.y0), S(r.x1), S(r.y1)}))
          << CWndMain::PartName(static_cast<CWndMain::Part>(i));
    }
    Shot("agreement-changed");
    Click(CWndMain::kAgree);
  });
  At(kDestination, [&] {
    CWndMain& wizard = Wizard();
    ASSERT_TRUE(wizard.IsEditShown());
    ExpectEditFieldAtScale();
    Shot("destination-changed");
    wizard.SetEditText("C:\\Filters\\Moved\\");
  });
  At(kDestination + 200, [&] { Click(CWndMain::kInstall); });
  At(kAfterRun, [&] {
    EXPECT_EQ(Wizard().GetLastResult(), CInstallationRun::kComplete);
    Click(CWndMain::kFinish);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_TRUE(std::filesystem::exists(sim.Drives().HostPath("C:\\Filters\\Moved\\Sharpen.8bf")));
  // The edit fonts and clip regions of 100 % went with the change: once the
  // wizard is gone, nothing of it is left.
  app.reset();
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
}

// The vendor's texts, fitted to their places by the package tool, at every
// supported scale with the fonts rendered for it: each line of the header,
// the agreement, the read-me and the notes ends inside its static text.
struct FitCase {
  const char* package;
  uint32_t dpi;
};

class WizardTextFit : public WizardTest, public ::testing::WithParamInterface<FitCase> {
protected:
  const char* PackageFile() const override { return GetParam().package; }
  void SetUp() override {
    WizardTest::SetUp();
    gui.SetDisplayDpi(GetParam().dpi);
  }
  // The lines of text that overflow the part drawn from startX.
  std::vector<std::string> Overflowing(CWndMain::Part part, const std::string& text,
                                       int16_t startX) {
    auto* control = static_cast<CQXF_CtrlStaticText*>(Part(part));
    std::vector<std::string> wide;
    if (!control) return {"no " + std::string(CWndMain::PartName(part))};
    CQXF_Font* font = control->GetLayer().GetFont();
    if (!font) return {"no font"};
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      int32_t width = 0, height = 0;
      if (font->Measure(CQXF_String(line.c_str()), 0, width, height) &&
          control->Scaled(startX) + width > control->GetLayer().GetWidth())
        wide.push_back(line);
      start = end + 1;
    }
    return wide;
  }
  // The lines of the shown text that are a word on their own though the
  // next line's first word would have fitted after it, and that are not a
  // line of their own in the text at 100 % either: words orphaned by a
  // break the 100 % wrap made.
  std::vector<std::string> Orphans(CWndMain::Part part, const std::string& shown,
                                   const std::string& stored, int16_t startX) {
    auto* control = static_cast<CQXF_CtrlStaticText*>(Part(part));
    if (!control || !control->GetLayer().GetFont()) return {"no font"};
    CQXF_Font& font = *control->GetLayer().GetFont();
    const auto lines = [](const std::string& text) {
      std::vector<std::string> out;
      size_t start = 0;
      while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
      }
      return out;
    };
    const std::vector<std::string> before = lines(stored), after = lines(shown);
    std::vector<std::string> orphans;
    for (size_t i = 0; i + 1 < after.size(); ++i) {
      const std::string& line = after[i];
      const std::string& next = after[i + 1];
      if (line.empty() || line.find(' ') != std::string::npos || next.empty() || next[0] == ' ') continue;
      const std::string joined = line + " " + next.substr(0, next.find(' '));
      int32_t width = 0, height = 0;
      font.Measure(CQXF_String(joined.c_str()), 0, width, height);
      if (control->Scaled(startX) + width > control->GetLayer().GetWidth()) continue;
      if (std::find(before.begin(), before.end(), line) == before.end()) orphans.push_back(line);
    }
    return orphans;
  }
  std::string Value(const char* path) {
    CQXF_String value;
    app->GetStorage()->GetString(path, value);
    return value.GetBuffer();
  }
};

TEST_P(WizardTextFit, EveryLineEndsInsideItsPlace) {
  const auto shown = [&](CWndMain::Part part) {
    auto* control = static_cast<CQXF_CtrlStaticText*>(Part(part));
    return control ? std::string(control->GetLayer().GetText().GetBuffer()) : std::string();
  };
  const auto body = [&] { return std::string(Wizard().GetLines().GetText().GetBuffer()); };
  At(kAgreement, [&] {
    EXPECT_EQ(Overflowing(CWndMain::kHeader, shown(CWndMain::kHeader), qxwiz::kHeaderPlace.startX),
              std::vector<std::string>{});
    EXPECT_EQ(Overflowing(CWndMain::kSetupTxtNotes, shown(CWndMain::kSetupTxtNotes),
                          qxwiz::kNotesPlace.startX),
              std::vector<std::string>{});
    EXPECT_EQ(Overflowing(CWndMain::kBigText, body(), qxwiz::kBodyPlace.startX),
              std::vector<std::string>{});
    EXPECT_EQ(Orphans(CWndMain::kBigText, body(), Value(qxschema::kAgreementPath),
                      qxwiz::kBodyPlace.startX),
              std::vector<std::string>{});
    Click(CWndMain::kAgree);
  });
  At(kDestination, [&] { Click(CWndMain::kReadMe); });
  At(kDestination + 200, [&] {
    EXPECT_EQ(Overflowing(CWndMain::kBigText, body(), qxwiz::kBodyPlace.startX),
              std::vector<std::string>{});
    EXPECT_EQ(Overflowing(CWndMain::kBigText, shown(CWndMain::kBigText), qxwiz::kBodyPlace.startX),
              std::vector<std::string>{});
    EXPECT_EQ(Orphans(CWndMain::kBigText, body(), Value(qxschema::kReadMePath),
                      qxwiz::kBodyPlace.startX),
              std::vector<std::string>{});
    Click(CWndMain::kCancel);
  });
  Run();
}

INSTANTIATE_TEST_SUITE_P(
    Scales, WizardTextFit,
    ::testing::ValuesIn([] {
      std::vector<FitCase> cases;
      std::vector<const char*> packages{QX_WIZARD_PACKAGE, QX_WORLD_PACKAGE};
#ifdef QX_SAMPLE_PACKAGE
      packages.push_back(QX_SAMPLE_PACKAGE);
#endif
      for (const char* package : packages)
        for (uint32_t dpi : qxgfx::kSupportedDpis) cases.push_back({package, dpi});
      return cases;
    }()),
    [](const ::testing::TestParamInfo<FitCase>& info) {
      const std::string package = info.param.package;
      const char* name = package == QX_WORLD_PACKAGE ? "world" : package == QX_WIZARD_PACKAGE ? "main" : "sample";
      return name + std::to_string(info.param.dpi) + "dpi";
    });

INSTANTIATE_TEST_SUITE_P(Scales, WizardScaleChange, ::testing::Values(144u, 192u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

INSTANTIATE_TEST_SUITE_P(Scales, WizardScale, ::testing::Values(144u, 192u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

}  // namespace
}  // namespace qxtest
