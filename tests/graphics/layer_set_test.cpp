#include "graphics/layer_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "foundation/alloc.h"
#include "graphics/layer.h"
#include "graphics/span_blend.h"

namespace {

uint32_t Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) {
  return r | (g << 8) | (b << 16) | (uint32_t{a} << 24);
}

std::unique_ptr<CQXF_Layer> Solid(int16_t x, int16_t y, uint16_t w, uint16_t h, uint32_t colour,
                                  bool rgb = false) {
  auto layer = std::make_unique<CQXF_Layer>();
  EXPECT_TRUE(layer->Create(x, y, w, h));
  EXPECT_TRUE(layer->Fill(colour, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  if (rgb) {
    EXPECT_TRUE(layer->DropAlpha());
  }
  return layer;
}

std::vector<uint8_t> Frame(CQXF_LayerSet& set) {
  const CQXF_Image* image = set.GetImage();
  const uint8_t* p = image->GetPlane(0);
  return std::vector<uint8_t>(p, p + 3 * image->GetPlaneSize());
}

uint8_t Red(CQXF_LayerSet& set, int x, int y) {
  return set.GetImage()->GetPlane(0)[y * set.GetImage()->GetWidth() + x];
}

// Every rule with the documented numbers: a bottom RGB layer of colour d, one
// layer of colour s with alpha a and opacity o above it, both paths.
TEST(LayerSetTest, BlendingRulesGiveTheDocumentedBytes) {
  struct Case {
    const char* rule;
    bool rgb;
    uint8_t s, d, a, o, expected;
  };
  const Case cases[] = {
      {"alpha 0 keeps the destination", false, 200, 17, 0, 255, 17},
      {"255 over 0", false, 255, 0, 255, 255, 255},
      {"0 over 255 at full alpha gives 1", false, 0, 255, 255, 255, 1},
      {"alpha 128, 255 over 0", false, 255, 0, 128, 255, 128},
      {"alpha 128, 0 over 255", false, 0, 255, 128, 255, 128},
      {"alpha 255, opacity 128", false, 255, 0, 255, 128, 128},
      {"alpha 255, opacity 128, 0 over 255", false, 0, 255, 255, 128, 128},
      {"alpha 0 at opacity 128", false, 255, 0, 0, 128, 0},
      {"RGB at opacity 128, 255 over 255", true, 255, 255, 0, 128, 254},
      {"RGB at opacity 128, 255 over 0", true, 255, 0, 0, 128, 127},
      {"RGB at opacity 255 copies", true, 9, 250, 0, 255, 9},
  };
  for (bool fast : {true, false}) {
    for (const Case& c : cases) {
      CQXF_LayerSet set;
      ASSERT_TRUE(set.Create(4, 1));
      set.SetFastPaths(fast);
      auto bottom = Solid(0, 0, 4, 1, Colour(c.d, c.d, c.d), true);
      auto top = Solid(0, 0, 4, 1, Colour(c.s, c.s, c.s, c.a), c.rgb);
      top->SetOpacity(c.o);
      set.AddLayer(bottom.get());
      set.AddLayer(top.get());
      ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
      EXPECT_EQ(Frame(set), std::vector<uint8_t>(12, c.expected)) << c.rule << (fast ? "" : " (plain)");
    }
  }
}

// The 16-bit loops rewrite the signed rules; check them over every d, s and
// alpha (and a spread of opacities) against the rules as documented.
TEST(LayerSetTest, FastLoopsMatchTheRulesForEveryByte) {
  CQXF_LayerSet set;
  ASSERT_TRUE(set.Create(256, 256));
  CQXF_Layer bottom, top;
  ASSERT_TRUE(bottom.Create(0, 0, 256, 256));
  ASSERT_TRUE(top.Create(0, 0, 256, 256));
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      for (uint32_t k = 0; k < 3; ++k) {
        bottom.GetPlane(k)[y * 256 + x] = static_cast<uint8_t>(x);
        top.GetPlane(k)[y * 256 + x] = static_cast<uint8_t>(y);
      }
    }
  }
  set.AddLayer(&bottom);
  set.AddLayer(&top);
  for (int o : {255, 254, 128, 1}) {
    for (int a = 0; a < 256; ++a) {
      top.SetOpacity(static_cast<uint8_t>(o));
      ASSERT_TRUE(top.Fill(uint32_t(a) << 24, 8, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
      ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
      const uint8_t* green = set.GetImage()->GetPlane(1);
      for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
          const uint8_t expected =
              o == 255 ? qxblend::BlendAlpha(d, s, a) : qxblend::BlendAlphaOpacity(d, s, a, o);
          ASSERT_EQ(green[s * 256 + d], expected) << "d " << d << " s " << s << " a " << a << " o " << o;
        }
      }
    }
  }
  ASSERT_TRUE(top.DropAlpha());
  for (int o = 1; o < 256; ++o) {
    top.SetOpacity(static_cast<uint8_t>(o));
    ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
    const uint8_t* blue = set.GetImage()->GetPlane(2);
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) {
        const uint8_t expected = o == 255 ? s : qxblend::BlendOpacity(d, s, o);
        ASSERT_EQ(blue[s * 256 + d], expected) << "d " << d << " s " << s << " o " << o;
      }
    }
  }
}

TEST(LayerSetTest, TheBottomSpanOfARowIsCopiedUnblended) {
  CQXF_LayerSet set;
  ASSERT_TRUE(set.Create(6, 2));
  ASSERT_TRUE(set.GetImage()->Fill(Colour(1, 1, 1), 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  // Transparent colour bytes 77 and a faint opacity: still copied as they are.
  auto bottom = Solid(0, 0, 6, 1, Colour(77, 78, 79, 0));
  bottom->SetOpacity(10);
  // On row 1 the lowest layer reaching it is this half-transparent one.
  auto upper = Solid(2, 0, 2, 2, Colour(200, 200, 200, 128));
  set.AddLayer(bottom.get());
  set.AddLayer(upper.get());
  ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  const uint8_t* g = set.GetImage()->GetPlane(1);
  EXPECT_EQ(std::vector<uint8_t>(g, g + 12),
            (std::vector<uint8_t>{78, 78, qxblend::BlendAlpha(78, 200, 128),
                                  qxblend::BlendAlpha(78, 200, 128), 78, 78,
                                  1, 1, 200, 200, 1, 1}));
}

TEST(LayerSetTest, HiddenAndInvisibleLayersContributeNothing) {
  CQXF_LayerSet set;
  ASSERT_TRUE(set.Create(3, 1));
  ASSERT_TRUE(set.GetImage()->Fill(Colour(5, 5, 5), 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  auto hidden = Solid(0, 0, 3, 1, Colour(100, 100, 100, 255));
  hidden->SetVisible(false);
  auto faded = Solid(0, 0, 3, 1, Colour(150, 150, 150, 255));
  faded->SetOpacity(0);
  set.AddLayer(hidden.get());
  set.AddLayer(faded.get());
  ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(Frame(set), std::vector<uint8_t>(9, 5));
  // The layer above them becomes the bottom span and is copied.
  auto shown = Solid(0, 0, 3, 1, Colour(20, 20, 20, 0));
  set.AddLayer(shown.get());
  ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(Frame(set), std::vector<uint8_t>(9, 20));
}

TEST(LayerSetTest, ComposeOnlyWritesTheClampedAreaThatLayersReach) {
  CQXF_LayerSet set;
  ASSERT_TRUE(set.Create(8, 6));
  ASSERT_TRUE(set.GetImage()->Fill(Colour(9, 9, 9), 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  // Reaches rows 0 to 2 and sticks out on the left of the frame.
  auto layer = Solid(-4, 0, 10, 3, Colour(50, 50, 50, 255));
  set.AddLayer(layer.get());
  struct Case {
    int32_t x0, y0, x1, y1;
  };
  // (-10, -10, 4, 2): clamped to columns 0..3, rows 0..1.
  ASSERT_TRUE(set.Compose(-10, -10, 4, 2));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(Red(set, x, y), (x < 4 && y < 2) ? 50 : 9) << x << "," << y;
    }
  }
  // Whole frame: rows 3 to 5 are reached by no layer and keep their bytes.
  ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Red(set, x, y), (x < 6 && y < 3) ? 50 : 9) << x << "," << y;
  }
  for (const Case& c : {Case{8, 0, 20, 6}, Case{0, 6, 8, 9}, Case{3, 3, 3, 5}, Case{-5, -5, 0, 0}}) {
    EXPECT_TRUE(set.Compose(c.x0, c.y0, c.x1, c.y1));
  }
}

TEST(LayerSetTest, ComposeLayerComposesTheLayersBounds) {
  CQXF_LayerSet set;
  ASSERT_TRUE(set.Create(6, 1));
  ASSERT_TRUE(set.GetImage()->Fill(0, 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  auto wide = Solid(0, 0, 6, 1, Colour(40, 40, 40, 255));
  auto small = Solid(2, 0, 2, 1, Colour(90, 90, 90, 255));
  set.AddLayer(wide.get());
  ASSERT_EQ(set.AddLayer(small.get()), 1);
  EXPECT_EQ(set.GetLayerCount(), 2u);
  EXPECT_EQ(set.GetLayer(1), small.get());
  EXPECT_EQ(set.GetLayer(2), nullptr);
  ASSERT_TRUE(set.ComposeLayer(1));
  EXPECT_EQ(Frame(set)[0], 0);
  EXPECT_EQ(Frame(set)[2], 90);
  EXPECT_EQ(Frame(set)[4], 0);
  EXPECT_FALSE(set.ComposeLayer(2));
  EXPECT_EQ(set.GetError(), qxerr::kNone);
}

TEST(LayerSetTest, ComposeBeforeCreateAndWithoutLayers) {
  CQXF_LayerSet set;
  EXPECT_FALSE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(set.GetError(), qxerr::kEmptyBuffer);
  ASSERT_TRUE(set.Create(2, 2));
  ASSERT_TRUE(set.GetImage()->Fill(Colour(3, 4, 5), 255, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(Frame(set), (std::vector<uint8_t>{3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}));
  set.Reset();
  EXPECT_EQ(set.GetLayerCount(), 0u);
  EXPECT_EQ(set.GetImage()->GetPixels(), nullptr);
}

// Composing never allocates, so the room for spans is made when a layer is
// added; a layer that cannot get it is not added.
TEST(LayerSetTest, AddLayerWithoutRoomForItsSpanIsRefused) {
  CQXF_LayerSet set;
  ASSERT_TRUE(set.Create(4, 1));
  auto a = Solid(0, 0, 4, 1, Colour(10, 10, 10, 255));
  auto b = Solid(0, 0, 4, 1, Colour(20, 20, 20, 255));
  ASSERT_EQ(set.AddLayer(a.get()), 0);
  qxf::FailNthAllocation(1);
  EXPECT_EQ(set.AddLayer(b.get()), -1);
  qxf::FailNthAllocation(0);
  EXPECT_EQ(set.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(set.GetLayerCount(), 1u);
  ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(Frame(set), std::vector<uint8_t>(12, 10));
  ASSERT_EQ(set.AddLayer(b.get()), 1);
  ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(Frame(set), std::vector<uint8_t>(12, 20));
}

// A frame shrunk behind the set's back through GetImage must bound every
// write by its real size.
TEST(LayerSetTest, ComposeFollowsTheTargetsRealSize) {
  CQXF_LayerSet set;
  ASSERT_TRUE(set.Create(50, 50));
  auto layer = Solid(0, 0, 50, 50, Colour(1, 2, 3, 255));
  set.AddLayer(layer.get());
  ASSERT_TRUE(set.GetImage()->Create(3, 2, CQXF_Image::kRGB));
  ASSERT_TRUE(set.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  EXPECT_EQ(Frame(set), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3}));
}

int Pick(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// A layer somewhere in or around a frame of fw x fh, with random colour and
// one of the alpha patterns the fast loops tell apart.
std::unique_ptr<CQXF_Layer> RandomLayer(std::mt19937& rng, uint16_t fw, uint16_t fh) {
  auto layer = std::make_unique<CQXF_Layer>();
  const auto w = static_cast<uint16_t>(Pick(rng, 1, 100));
  const auto h = static_cast<uint16_t>(Pick(rng, 1, 50));
  const auto x = static_cast<int16_t>(Pick(rng, -30, fw));
  const auto y = static_cast<int16_t>(Pick(rng, -20, fh));
  EXPECT_TRUE(layer->Create(x, y, w, h));
  uint8_t* p = layer->GetPlane(0);
  for (uint32_t j = 0; j < 3 * layer->GetPlaneSize(); ++j) p[j] = static_cast<uint8_t>(rng());
  uint8_t* a = layer->GetPlane(3);
  const int pattern = Pick(rng, 0, 5);
  for (uint32_t row = 0; row < h; ++row) {
    for (uint32_t col = 0; col < w; ++col) {
      const uint32_t edge = std::min(col, w - 1 - col);
      const auto any = static_cast<uint8_t>(rng());
      uint8_t v = 0;
      switch (pattern) {
        case 0: v = 0; break;
        case 1: v = 255; break;
        case 2: v = any; break;
        case 3: v = (col < w / 4 || col >= 3 * w / 4) ? 0 : 255; break;  // margins
        case 4: v = edge < 3 ? any : 255; break;                           // soft edges
        default: v = Pick(rng, 0, 2) == 0 ? 0 : (Pick(rng, 0, 1) ? 255 : any);
      }
      a[row * w + col] = v;
    }
  }
  if (Pick(rng, 0, 4) == 0) {
    EXPECT_TRUE(layer->DropAlpha());
  }
  const uint8_t opacities[] = {255, static_cast<uint8_t>(Pick(rng, 0, 255)), 128, 255};
  layer->SetOpacity(opacities[Pick(rng, 0, 3)]);
  layer->SetVisible(Pick(rng, 0, 9) != 0);
  return layer;
}

// The composition as documented, pixel by pixel and without any of the set's
// bookkeeping: in each row of the area, the lowest drawn layer reaching it is
// copied over its columns and every later one blended by its rule.
std::vector<uint8_t> ReferenceCompose(std::vector<uint8_t> frame, uint16_t fw, uint16_t fh,
                                      const std::vector<std::unique_ptr<CQXF_Layer>>& layers,
                                      QXRect area) {
  if (area.x0 == kNoCoord && area.y0 == kNoCoord && area.x1 == kNoCoord && area.y1 == kNoCoord) {
    area = QXRect{0, 0, fw, fh};
  }
  const int32_t x0 = std::max(area.x0, 0), y0 = std::max(area.y0, 0);
  const int32_t x1 = std::min<int32_t>(area.x1, fw), y1 = std::min<int32_t>(area.y1, fh);
  const size_t planeSize = size_t{fw} * fh;
  for (int32_t y = y0; y < y1; ++y) {
    bool lowest = true;
    for (const auto& layer : layers) {
      const QXRect b = layer->GetBounds();
      const int32_t cx0 = std::max(x0, b.x0), cx1 = std::min(x1, b.x1);
      if (!layer->IsVisible() || layer->GetOpacity() == 0 || y < b.y0 || y >= b.y1 ||
          y0 >= b.y1 || y1 <= b.y0 || cx0 >= cx1) {
        continue;
      }
      const int32_t o = layer->GetOpacity();
      const uint8_t* alpha = layer->GetPlane(3);
      for (int32_t x = cx0; x < cx1; ++x) {
        const size_t at = size_t(y - b.y0) * layer->GetWidth() + size_t(x - b.x0);
        for (uint32_t k = 0; k < 3; ++k) {
          uint8_t& d = frame[k * planeSize + size_t(y) * fw + size_t(x)];
          const uint8_t s = layer->GetPlane(k)[at];
          if (lowest) {
            d = s;
          } else if (alpha) {
            d = o == 255 ? qxblend::BlendAlpha(d, s, alpha[at])
                         : qxblend::BlendAlphaOpacity(d, s, alpha[at], o);
          } else {
            d = o == 255 ? s : qxblend::BlendOpacity(d, s, o);
          }
        }
      }
      lowest = false;
    }
  }
  return frame;
}

// Random stacks through the fast loops and through the plain rules must give
// the reference's bytes. Some frames are wide enough that a band of rows is
// blended a few rows at a time, and some stacks start with a layer under the
// whole frame, as a window's background is. Each iteration has its own
// seed; QX_COMPOSE_SEED=n reruns one.
TEST(LayerSetTest, ComposeMatchesAReferenceCompositorOnRandomStacks) {
  uint32_t firstSeed = 1, lastSeed = 400;
  if (const char* only = std::getenv("QX_COMPOSE_SEED")) {
    firstSeed = lastSeed = static_cast<uint32_t>(std::strtoul(only, nullptr, 10));
  }
  for (uint32_t seed = firstSeed; seed <= lastSeed; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const bool wide = Pick(rng, 0, 3) == 0;
    const auto fw = static_cast<uint16_t>(wide ? Pick(rng, 150, 600) : Pick(rng, 1, 90));
    const auto fh = static_cast<uint16_t>(Pick(rng, 1, 40));
    std::vector<std::unique_ptr<CQXF_Layer>> layers;
    if (Pick(rng, 0, 1) == 0) {
      layers.push_back(RandomLayer(rng, fw, fh));
      ASSERT_TRUE(layers.back()->Create(0, 0, fw, fh));
      uint8_t* p = layers.back()->GetPlane(0);
      for (uint32_t j = 0; j < 4 * layers.back()->GetPlaneSize(); ++j) p[j] = static_cast<uint8_t>(rng());
      layers.back()->SetVisible(true);
    }
    const int count = Pick(rng, 1, 8);
    for (int i = 0; i < count; ++i) layers.push_back(RandomLayer(rng, fw, fh));
    QXRect area{Pick(rng, -10, fw), Pick(rng, -10, fh), 0, 0};
    area.x1 = Pick(rng, area.x0, fw + 10);
    area.y1 = Pick(rng, area.y0, fh + 10);
    if (Pick(rng, 0, 5) == 0) area = QXRect{kNoCoord, kNoCoord, kNoCoord, kNoCoord};
    std::vector<uint8_t> before(3 * size_t{fw} * fh);
    std::mt19937 fill(seed);
    for (uint8_t& v : before) v = static_cast<uint8_t>(fill());
    const std::vector<uint8_t> expected = ReferenceCompose(before, fw, fh, layers, area);
    for (bool fast : {true, false}) {
      CQXF_LayerSet set;
      ASSERT_TRUE(set.Create(fw, fh));
      set.SetFastPaths(fast);
      std::memcpy(set.GetImage()->GetPlane(0), before.data(), before.size());
      for (auto& layer : layers) ASSERT_GE(set.AddLayer(layer.get()), 0);
      ASSERT_TRUE(set.Compose(area.x0, area.y0, area.x1, area.y1));
      ASSERT_EQ(Frame(set), expected) << (fast ? "fast" : "plain");
    }
  }
}

}  // namespace
