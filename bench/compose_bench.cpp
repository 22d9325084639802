// Composition, text rendering and the frame conversion of the default window,
// each beside pixman doing the same job in the same run. The stack mirrors the
// window "Main": a 598 x 447 background, its caption and 27 control layers of
// the sizes the wizard creates.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/layer.h"
#include "graphics/layer_set.h"
#include "graphics/offscreen_bitmap.h"
#include "graphics/text_layer.h"
#include "platform/platform.h"
#include "platform/sim/clock.h"
#include "platform/sim/sim_gui.h"
#include "storage/skin_format.h"

namespace {

constexpr uint16_t kFrameW = 598;
constexpr uint16_t kFrameH = 447;

enum class Look { kSolid, kRounded, kText, kSoft };

struct LayerSpec {
  int16_t x, y;
  uint16_t w, h;
  Look look;
  uint8_t opacity;
  bool visible;
};

// Background, captions, then the controls in creation order: page texts,
// buttons, the check box, the scroll bar, the progress bar and the labels.
const LayerSpec kStack[] = {
    {0, 0, kFrameW, kFrameH, Look::kRounded, 255, true},  // background
    {0, 0, kFrameW, 30, Look::kSoft, 255, true},          // caption, active
    {0, 0, kFrameW, 30, Look::kSoft, 255, false},         // caption, inactive
    {24, 44, 300, 22, Look::kText, 255, true},            // page title
    {24, 76, 520, 250, Look::kText, 255, true},           // licence text
    {548, 76, 16, 250, Look::kRounded, 255, true},        // scroll bar track
    {549, 90, 14, 60, Look::kRounded, 255, true},         // scroll bar thumb
    {548, 60, 16, 16, Look::kRounded, 255, true},         // scroll up
    {548, 326, 16, 16, Look::kRounded, 255, true},        // scroll down
    {24, 350, 380, 18, Look::kText, 255, false},          // destination path
    {410, 346, 90, 26, Look::kRounded, 255, false},       // Browse
    {24, 376, 200, 16, Look::kText, 255, false},          // free space
    {24, 392, 200, 16, Look::kText, 255, false},          // required space
    {24, 412, 16, 16, Look::kRounded, 255, false},        // check box
    {44, 412, 160, 16, Look::kText, 255, false},          // check box label
    {24, 350, 400, 14, Look::kRounded, 255, false},       // progress bar
    {24, 368, 400, 16, Look::kText, 255, false},          // status text
    {100, 400, 90, 26, Look::kRounded, 255, true},        // ReadMe
    {200, 400, 90, 26, Look::kRounded, 255, true},        // Back
    {300, 400, 90, 26, Look::kRounded, 255, true},        // Agree
    {300, 400, 90, 26, Look::kRounded, 255, false},       // Install
    {300, 400, 90, 26, Look::kRounded, 255, false},       // Finish
    {400, 400, 90, 26, Look::kRounded, 255, true},        // Disagree
    {500, 400, 90, 26, Look::kRounded, 255, true},        // Cancel
    {540, 6, 18, 18, Look::kRounded, 255, true},          // minimise
    {566, 6, 18, 18, Look::kRounded, 255, true},          // close
    {24, 330, 520, 14, Look::kText, 160, true},           // notes, dimmed
    {470, 40, 64, 64, Look::kSoft, 255, true},            // logo
    {0, 30, kFrameW, 417, Look::kSolid, 96, false},       // page dimmer
    {20, 4, 200, 20, Look::kText, 255, true},             // caption text
};

// The button under the pointer: the area a highlight recomposes.
constexpr int32_t kButtonX0 = 300, kButtonY0 = 400, kButtonX1 = 390, kButtonY1 = 426;

void Paint(CQXF_Layer& layer, Look look, std::mt19937& rng) {
  const uint32_t w = layer.GetWidth(), h = layer.GetHeight();
  for (uint32_t k = 0; k < 3; ++k) {
    uint8_t* p = layer.GetPlane(k);
    for (uint32_t i = 0; i < w * h; ++i) p[i] = static_cast<uint8_t>(rng());
  }
  uint8_t* a = layer.GetPlane(3);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t edge = std::min({x, y, w - 1 - x, h - 1 - y});
      uint8_t v = 255;
      switch (look) {
        case Look::kSolid: break;
        case Look::kRounded:  // one transparent pixel, then a two-pixel soft edge
          v = edge == 0 ? 0 : edge == 1 ? 96 : edge == 2 ? 192 : 255;
          break;
        case Look::kSoft: v = static_cast<uint8_t>(std::min<uint32_t>(255, 40 + edge * 24)); break;
        case Look::kText: {  // lines of ink 11 rows high every 15 rows
          const bool inLine = (y % 15) < 11;
          const uint32_t r = rng() % 8;
          v = !inLine ? 0 : r < 5 ? 0 : r < 7 ? static_cast<uint8_t>(rng()) : 255;
          break;
        }
      }
      a[y * w + x] = v;
    }
  }
}

struct Stack {
  std::vector<std::unique_ptr<CQXF_Layer>> layers;
  CQXF_LayerSet set;
  // pixman's side: premultiplied copies of the same layers to blend, and
  // their colour bytes alone for the lowest layer, which the set copies as
  // they are.
  std::vector<std::vector<uint32_t>> argb, rgb;
  std::vector<pixman_image_t*> images, copies;
  std::vector<uint32_t> frame;
  pixman_image_t* dest = nullptr;
  pixman_image_t* masks[256] = {};

  Stack() {
    std::mt19937 rng(7);
    set.Create(kFrameW, kFrameH);
    for (const LayerSpec& s : kStack) {
      auto layer = std::make_unique<CQXF_Layer>();
      layer->Create(s.x, s.y, s.w, s.h);
      Paint(*layer, s.look, rng);
      layer->SetOpacity(s.opacity);
      layer->SetVisible(s.visible);
      set.AddLayer(layer.get());
      std::vector<uint32_t> px(uint32_t{s.w} * s.h), raw(px.size());
      for (uint32_t i = 0; i < px.size(); ++i) {
        const uint32_t a = layer->GetPlane(3)[i];
        auto pm = [&](uint32_t k) { return (layer->GetPlane(k)[i] * a + 127) / 255; };
        px[i] = (a << 24) | (pm(0) << 16) | (pm(1) << 8) | pm(2);
        raw[i] = (uint32_t{layer->GetPlane(0)[i]} << 16) | (uint32_t{layer->GetPlane(1)[i]} << 8) |
                 layer->GetPlane(2)[i];
      }
      argb.push_back(std::move(px));
      rgb.push_back(std::move(raw));
      images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, argb.back().data(),
                                                s.w * 4));
      copies.push_back(pixman_image_create_bits(PIXMAN_x8r8g8b8, s.w, s.h, rgb.back().data(),
                                                s.w * 4));
      layers.push_back(std::move(layer));
    }
    frame.resize(uint32_t{kFrameW} * kFrameH);
    dest = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFrameW, kFrameH, frame.data(), kFrameW * 4);
  }
  ~Stack() {
    for (auto* image : images) pixman_image_unref(image);
    for (auto* image : copies) pixman_image_unref(image);
    for (auto* mask : masks) {
      if (mask) pixman_image_unref(mask);
    }
    pixman_image_unref(dest);
  }

  pixman_image_t* OpacityMask(uint8_t o) {
    if (!masks[o]) {
      pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(o * 257)};
      masks[o] = pixman_image_create_solid_fill(&c);
    }
    return masks[o];
  }

  // The same stack by pixman: the lowest layer's colours with SRC, the rest
  // OVER with the opacity as a solid mask, each clipped to the area.
  void PixmanCompose(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    bool first = true;
    for (size_t i = 0; i < layers.size(); ++i) {
      const CQXF_Layer& l = *layers[i];
      if (!l.IsVisible() || l.GetOpacity() == 0) continue;
      const QXRect b = l.GetBounds();
      const int32_t cx0 = std::max(x0, b.x0), cy0 = std::max(y0, b.y0);
      const int32_t cx1 = std::min(x1, b.x1), cy1 = std::min(y1, b.y1);
      if (cx0 >= cx1 || cy0 >= cy1) continue;
      pixman_image_t* mask = first || l.GetOpacity() == 255 ? nullptr : OpacityMask(l.GetOpacity());
      pixman_image_composite32(first ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, first ? copies[i] : images[i], mask,
                               dest, cx0 - b.x0, cy0 - b.y0, 0, 0, cx0, cy0, cx1 - cx0, cy1 - cy0);
      first = false;
    }
  }

  // Both sides compose the same pixels into the same picture, up to the
  // rounding of their rules (pixman's premultiplied OVER against the set's
  // shifts): the largest difference of a colour byte over the area.
  int32_t LargestDifference(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    set.Compose(x0, y0, x1, y1);
    PixmanCompose(x0, y0, x1, y1);
    const CQXF_Image& ours = *set.GetImage();
    int32_t largest = 0;
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        const uint32_t at = uint32_t(y) * kFrameW + uint32_t(x);
        for (uint32_t k = 0; k < 3; ++k) {
          const int32_t theirs = (frame[at] >> (16 - 8 * k)) & 0xFF;
          largest = std::max(largest, std::abs(theirs - ours.GetPlane(k)[at]));
        }
      }
    }
    return largest;
  }
};

Stack& TheStack() {
  static Stack stack;
  return stack;
}

void BM_Compose_FullFrame(benchmark::State& state) {
  Stack& s = TheStack();
  s.set.SetFastPaths(state.range(0) != 0);
  for (auto _ : state) {
    s.set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
    benchmark::ClobberMemory();
  }
  s.set.SetFastPaths(true);
  state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_Compose_FullFrame)->ArgName("fast")->Arg(1)->Arg(0);

void BM_Pixman_FullFrame(benchmark::State& state) {
  Stack& s = TheStack();
  for (auto _ : state) {
    s.PixmanCompose(0, 0, kFrameW, kFrameH);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
  state.counters["largest_difference"] = s.LargestDifference(0, 0, kFrameW, kFrameH);
}
BENCHMARK(BM_Pixman_FullFrame);

void BM_Compose_Button(benchmark::State& state) {
  Stack& s = TheStack();
  s.set.SetFastPaths(state.range(0) != 0);
  for (auto _ : state) {
    s.set.Compose(kButtonX0, kButtonY0, kButtonX1, kButtonY1);
    benchmark::ClobberMemory();
  }
  s.set.SetFastPaths(true);
  state.SetItemsProcessed(state.iterations() * (kButtonX1 - kButtonX0) * (kButtonY1 - kButtonY0));
}
BENCHMARK(BM_Compose_Button)->ArgName("fast")->Arg(1)->Arg(0);

void BM_Pixman_Button(benchmark::State& state) {
  Stack& s = TheStack();
  for (auto _ : state) {
    s.PixmanCompose(kButtonX0, kButtonY0, kButtonX1, kButtonY1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kButtonX1 - kButtonX0) * (kButtonY1 - kButtonY0));
  state.counters["largest_difference"] =
      s.LargestDifference(kButtonX0, kButtonY0, kButtonX1, kButtonY1);
}
BENCHMARK(BM_Pixman_Button);

// ---- Frame conversion --------------------------------------------------------

// The composed frame into the 24-bit section, beside pixman converting the
// same pixels from its 32-bit format into packed 24-bit.
void BM_Convert(benchmark::State& state) {
  Stack& s = TheStack();
  s.set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  qxsim::VirtualClock clock;
  qxsim::SimGui gui(clock);
  qxp::SetGui(&gui);
  {
    CQXF_OffscreenBitmap bitmap;
    bitmap.Create(kFrameW, kFrameH);
    const bool full = state.range(0) != 0;
    const int32_t x0 = full ? 0 : kButtonX0, y0 = full ? 0 : kButtonY0;
    const int32_t x1 = full ? kFrameW : kButtonX1, y1 = full ? kFrameH : kButtonY1;
    for (auto _ : state) {
      bitmap.CopyFrom(*s.set.GetImage(), x0, y0, x0, y0, x1, y1);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (x1 - x0) * (y1 - y0));
  }
  qxp::SetGui(nullptr);
}
BENCHMARK(BM_Convert)->ArgName("full")->Arg(1)->Arg(0);

void BM_Pixman_Convert(benchmark::State& state) {
  std::vector<uint32_t> source(uint32_t{kFrameW} * kFrameH, 0x00336699);
  const uint32_t stride = CQXF_OffscreenBitmap::StrideFor(kFrameW);
  std::vector<uint32_t> bits(stride * kFrameH / 4 + 1);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kFrameW, kFrameH, source.data(), kFrameW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r8g8b8, kFrameW, kFrameH, bits.data(), stride);
  const bool full = state.range(0) != 0;
  const int32_t x0 = full ? 0 : kButtonX0, y0 = full ? 0 : kButtonY0;
  const int32_t x1 = full ? kFrameW : kButtonX1, y1 = full ? kFrameH : kButtonY1;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * (x1 - x0) * (y1 - y0));
}
BENCHMARK(BM_Pixman_Convert)->ArgName("full")->Arg(1)->Arg(0);

// ---- Text ------------------------------------------------------------------

// A font of the package's range with glyphs of a 13-pixel text face.
std::vector<uint8_t> BenchFont() {
  std::mt19937 rng(3);
  std::vector<uint8_t> out(qxskin::kFontMagic, qxskin::kFontMagic + qxskin::kFontMagicSize);
  out.push_back(qxskin::kFontPackageFirst);
  out.push_back(qxskin::kFontPackageLast);
  for (uint32_t c = qxskin::kFontPackageFirst; c <= qxskin::kFontPackageLast; ++c) {
    const uint8_t w = c == ' ' ? 0 : static_cast<uint8_t>(4 + rng() % 5);
    const uint8_t h = c == ' ' ? 0 : static_cast<uint8_t>(7 + rng() % 6);
    out.push_back(static_cast<uint8_t>(rng() % 2 ? 0 : -1));
    out.push_back(c == ' ' ? 3 : 1);
    out.push_back(static_cast<uint8_t>(-static_cast<int>(h) + 2 + rng() % 2));
    out.push_back(w);
    out.push_back(h);
    for (uint32_t i = 0; i < uint32_t{w} * h; ++i) {
      const uint32_t r = rng() % 4;
      out.push_back(r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(rng()));
    }
  }
  return out;
}

std::string LicenceText() {
  const std::string line =
      "Permission is granted to install this plug-in on the computers you use.\n";
  std::string text;
  for (int i = 0; i < 16; ++i) text += line;
  return text;
}

void BM_Text_Render(benchmark::State& state) {
  const auto bytes = BenchFont();
  CQXF_Font font;
  font.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
  CQXF_TextLayer layer;
  layer.CreateFixed(24, 76, 520, 250);
  layer.SetFont(&font);
  const CQXF_String text(LicenceText().c_str());
  uint32_t colour = 1;
  for (auto _ : state) {
    layer.SetText(text, colour++ & 0xFFFFFF, 15, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * text.GetLength());
}
BENCHMARK(BM_Text_Render);

// pixman's side: the same glyphs as a8 images, composited over a cleared a8
// layer of the same size.
void BM_Pixman_Text(benchmark::State& state) {
  const auto bytes = BenchFont();
  CQXF_Font font;
  font.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
  int16_t ascent = 0, descent = 0;
  font.GetMetrics(ascent, descent);
  struct Glyph {
    pixman_image_t* image = nullptr;
    std::vector<uint8_t> bits;
    int16_t lb = 0, rb = 0, top = 0;
    uint32_t w = 0, h = 0;
  };
  std::vector<Glyph> glyphs(256);
  for (uint32_t c = font.GetFirstChar(); c <= font.GetLastChar(); ++c) {
    Glyph& g = glyphs[c];
    const uint8_t* cov = font.GetGlyph(static_cast<uint8_t>(c), g.lb, g.rb, g.top, g.w, g.h);
    if (g.w == 0 || g.h == 0) continue;
    const uint32_t stride = (g.w + 3) & ~3u;
    g.bits.assign(stride * g.h, 0);
    for (uint32_t y = 0; y < g.h; ++y) std::copy(cov + y * g.w, cov + (y + 1) * g.w, &g.bits[y * stride]);
    g.image = pixman_image_create_bits(PIXMAN_a8, g.w, g.h, reinterpret_cast<uint32_t*>(g.bits.data()), stride);
  }
  std::vector<uint32_t> alpha(520 * 250 / 4);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8, 520, 250, alpha.data(), 520);
  const std::string text = LicenceText();
  for (auto _ : state) {
    pixman_fill(alpha.data(), 520 / 4, 8, 0, 0, 520, 250, 0);
    int32_t penX = 0, penY = 0;
    for (unsigned char c : text) {
      if (c == '\n') {
        penX = 0;
        penY += 15;
        continue;
      }
      const Glyph& g = glyphs[c];
      if (penX == 0 && g.lb < 0) penX = -g.lb;
      const int32_t gx = penX + g.lb, gy = penY + ascent + g.top;
      if (g.image) {
        pixman_image_composite32(PIXMAN_OP_OVER, g.image, nullptr, dest, 0, 0, 0, 0, gx, gy,
                                 g.w, g.h);
      }
      penX = gx + static_cast<int32_t>(g.w) + g.rb;
    }
    benchmark::ClobberMemory();
  }
  for (Glyph& g : glyphs) {
    if (g.image) pixman_image_unref(g.image);
  }
  pixman_image_unref(dest);
  state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Pixman_Text);

}  // namespace
