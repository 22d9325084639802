// The layout of the sample's page texts at every display scale, the part of
// a warm `qxpack build` that is neither reading nor writing: the whole phase
// as the build runs it, and the installer's re-flow of each text at each
// scale beside the plain fitting it was first written as.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/line_fit.h"
#include "graphics/display_scale.h"
#include "graphics/font.h"
#include "tests/controls/line_fit_reference.h"
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/page_texts.h"
#include "tools/qxpack/lib/skin.h"
#include "wizard/page_texts.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
  qxpack::Manifest manifest;
  qxpack::Skin skin;
};

// Read once: the skin renders its fonts at every scale, which a warm build
// takes from its cache.
const Sample& TheSample() {
  static const std::unique_ptr<Sample> sample = [] {
    auto loaded = std::make_unique<Sample>();
    qxpack::Problem problem;
    if (!loaded->manifest.Load(fs::path(QX_BENCH_SOURCE_DIR) / "samples/sample/manifest.toml", problem) ||
        !loaded->skin.Load(loaded->manifest.SkinFolder(), problem)) {
      std::fprintf(stderr, "the sample does not load: %s\n", problem.Format().c_str());
      std::exit(1);
    }
    return loaded;
  }();
  return *sample;
}

void BM_LayOutPageTexts(benchmark::State& state) {
  const Sample& sample = TheSample();
  std::vector<qxpack::ProductString> texts;
  for (auto _ : state) {
    qxpack::Problem problem;
    if (!qxpack::LayOutPageTexts(sample.manifest, sample.skin, texts, problem)) {
      state.SkipWithError(problem.Format().c_str());
      return;
    }
    benchmark::DoNotOptimize(texts.data());
  }
}
BENCHMARK(BM_LayOutPageTexts)->Unit(benchmark::kMicrosecond);

// One text as the package holds it, and what the installer re-flows it
// with at one scale.
struct ReflowCase {
  CQXF_String text;
  CQXF_Font* baseFont;
  int32_t baseWidth;
  CQXF_Font* font;
  int32_t width;
};

struct LoadedFont {
  std::unique_ptr<CQXF_Font> base;
  std::vector<std::pair<uint32_t, std::unique_ptr<CQXF_Font>>> scaled;
};

std::unique_ptr<CQXF_Font> LoadFont(const qxpack::SharedBytes& payload) {
  auto font = std::make_unique<CQXF_Font>();
  if (!font->LoadFromMemory(payload.data(), static_cast<uint32_t>(payload.size()))) std::exit(1);
  return font;
}

// The width of a static text's lines at dpi, as the wizard places them.
int32_t PlaceWidth(const qxpack::Skin& skin, const qxwiz::TextPlace& place, uint32_t dpi) {
  uint32_t left = 0xFFFFFFFF, right = 0;
  for (const qxpack::SkinElement& control : skin.Controls()) {
    if (control.name != place.part) continue;
    for (const qxpack::SkinLook& look : control.looks) {
      left = std::min<uint32_t>(left, look.left);
      right = std::max<uint32_t>(right, look.left + look.width);
    }
  }
  using qxgfx::ScaleCoord;
  return ScaleCoord(static_cast<int32_t>(right), dpi) - ScaleCoord(static_cast<int32_t>(left), dpi) -
         ScaleCoord(place.startX, dpi);
}

// The sample's wrapped texts at each of the other six scales.
const std::vector<ReflowCase>& ReflowCases() {
  static std::vector<LoadedFont> fonts;
  static const std::vector<ReflowCase> cases = [] {
    const Sample& sample = TheSample();
    std::vector<qxpack::ProductString> texts;
    qxpack::Problem problem;
    if (!qxpack::LayOutPageTexts(sample.manifest, sample.skin, texts, problem)) std::exit(1);
    const struct {
      const char* name;
      const qxwiz::TextPlace* place;
    } pages[] = {{"Agreement", &qxwiz::kBodyPlace}, {"ReadMe", &qxwiz::kBodyPlace}, {"Notes", &qxwiz::kNotesPlace}};
    std::vector<ReflowCase> made;
    fonts.reserve(std::size(pages));
    for (const auto& page : pages) {
      const auto text = std::find_if(texts.begin(), texts.end(),
                                     [&](const qxpack::ProductString& t) { return t.name == page.name; });
      const auto skinFont = std::find_if(sample.skin.Fonts().begin(), sample.skin.Fonts().end(),
                                         [&](const qxpack::SkinFont& f) { return f.name == page.place->font; });
      if (text == texts.end() || skinFont == sample.skin.Fonts().end()) std::exit(1);
      LoadedFont& loaded = fonts.emplace_back();
      loaded.base = LoadFont(skinFont->payload);
      for (const qxpack::ScaledFont& scaled : skinFont->scaled) {
        loaded.scaled.emplace_back(scaled.dpi, LoadFont(scaled.payload));
      }
      for (const auto& [dpi, font] : loaded.scaled) {
        made.push_back({CQXF_String(text->text.c_str()), loaded.base.get(),
                        PlaceWidth(sample.skin, *page.place, qxgfx::kBaseDpi), font.get(),
                        PlaceWidth(sample.skin, *page.place, dpi)});
      }
    }
    return made;
  }();
  return cases;
}

template <CQXF_String (*Reflow)(const CQXF_String&, CQXF_Font&, int32_t, CQXF_Font&, int32_t)>
void BM_ReflowLines(benchmark::State& state) {
  const std::vector<ReflowCase>& cases = ReflowCases();
  for (auto _ : state) {
    for (const ReflowCase& c : cases) {
      CQXF_String shown = Reflow(c.text, *c.baseFont, c.baseWidth, *c.font, c.width);
      benchmark::DoNotOptimize(shown.GetBuffer());
    }
  }
}
BENCHMARK(BM_ReflowLines<qxctl::ReflowLines>)->Name("BM_ReflowLines")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReflowLines<qxtest::reference::ReflowLines>)
    ->Name("BM_ReflowLines_Reference")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
