// The virtual screen: blits into shaped windows, clip regions, the layered
// shadow's alpha, the edit field's colours, and the PNG of it all.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sim/clock.h"
#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"
#include "recording_handler.h"

namespace {

using qxtest::MakePopup;
using qxtest::RecordingHandler;

constexpr uint32_t kWhite = 0xFFFFFF;

// Fills a 24-bit section with a colour per picture row (rows counted from
// the top): what the offscreen bitmap holds after a frame conversion.
void FillRows(const qxp::Dib& dib, uint32_t (*colourOfRow)(int32_t)) {
  for (int32_t y = 0; y < dib.height; ++y) {
    uint8_t* row = dib.bits + static_cast<size_t>(dib.height - 1 - y) * dib.stride;
    const uint32_t rgb = colourOfRow(y);
    for (int32_t x = 0; x < dib.width; ++x) {
      row[x * 3 + 0] = static_cast<uint8_t>(rgb);
      row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
}

class SimScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    gui.ShowWindow(window, qxw::SW_SHOW);
    gui.RunPending();
  }

  // Blits the whole section through a window DC, as a redraw does.
  void BlitAll(const qxp::Dib& dib, qxp::RegionHandle clip = nullptr) {
    const qxp::DcHandle dc = gui.GetDC(window);
    ASSERT_NE(dc, nullptr);
    if (clip) {
      ASSERT_TRUE(gui.SelectClipRegion(dc, clip));
    }
    EXPECT_EQ(gui.BlitDib(dc, 0, 0, dib.width, dib.height, dib.handle, 0, 0), qxp::GdiResult::kOk);
    gui.ReleaseDC(window, dc);
  }

  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  RecordingHandler handler{gui};
  qxp::WindowHandle window = MakePopup(gui, &handler, 200, 100, 60, 40);
};

TEST_F(SimScreenTest, SectionsHaveTheDibStrideAndStartZeroed) {
  struct StrideCase {
    int32_t width, bits;
    uint32_t stride;
  };
  const StrideCase cases[] = {{1, 24, 4}, {598, 24, 1796}, {3, 32, 12}};
  for (const StrideCase& c : cases) {
    qxp::Dib dib;
    ASSERT_EQ(gui.CreateDib(c.width, 2, c.bits, dib), qxp::GdiResult::kOk);
    EXPECT_EQ(dib.stride, c.stride) << c.width;
    EXPECT_EQ(dib.bits[dib.stride * 2 - 1], 0);
    gui.FreeDib(dib.handle);
  }
  qxp::Dib dib;
  EXPECT_EQ(gui.CreateDib(0, 5, 24, dib), qxp::GdiResult::kFailed);
  EXPECT_EQ(gui.CreateDib(5, 5, 16, dib), qxp::GdiResult::kFailed);
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
}

TEST_F(SimScreenTest, ABlitShowsInsideTheRegionAndTheDesktopOutside) {
  // A diamond-ish outline: rows get narrower towards the bottom.
  std::vector<qxp::Rect> rows;
  for (int32_t y = 0; y < 40; ++y) rows.push_back({y / 2, y, 60 - y / 2, y + 1});
  const qxp::RegionHandle outline =
      gui.CreateRectListRegion(rows.data(), static_cast<uint32_t>(rows.size()), {0, 0, 60, 40});
  ASSERT_TRUE(gui.SetWindowRegion(window, outline, false));
  qxp::Dib dib;
  ASSERT_EQ(gui.CreateDib(60, 40, 24, dib), qxp::GdiResult::kOk);
  FillRows(dib, [](int32_t y) -> uint32_t {
    return y == 0 ? 0xFF0000 : y == 39 ? 0x0000FF : 0x00C000;
  });
  BlitAll(dib);

  EXPECT_EQ(gui.ScreenPixel(200, 100), 0xFF0000u);  // the picture's top row at the window's top
  EXPECT_EQ(gui.ScreenPixel(230, 139), 0x0000FFu);  // and its bottom row, from the first bytes
  EXPECT_EQ(gui.ScreenPixel(230, 120), 0x00C000u);
  EXPECT_EQ(gui.ScreenPixel(200, 139), kWhite);  // cut away by the region
  EXPECT_EQ(gui.ScreenPixel(259, 120), kWhite);
  EXPECT_EQ(gui.ScreenPixel(199, 100), kWhite);           // beside the window
  EXPECT_EQ(gui.SurfacePixel(window, 0, 39), 0x0000FFu);  // the window keeps what was drawn

  gui.MoveWindow(window, 10, 10, 60, 40, false);
  EXPECT_EQ(gui.ScreenPixel(40, 30), 0x00C000u);
  EXPECT_EQ(gui.ScreenPixel(230, 120), kWhite);
  gui.ShowWindow(window, qxw::SW_HIDE);
  EXPECT_EQ(gui.ScreenPixel(40, 30), kWhite);
  gui.FreeDib(dib.handle);
}

TEST_F(SimScreenTest, APartialBlitAndAClipRegionLimitWhatChanges) {
  qxp::Dib dib;
  ASSERT_EQ(gui.CreateDib(60, 40, 24, dib), qxp::GdiResult::kOk);
  FillRows(dib, [](int32_t) -> uint32_t { return 0x102030; });
  // The window without a field at (10, 10)-(30, 20), as the wizard clips.
  const qxp::RegionHandle clip = gui.CreateRectRegion(0, 0, 60, 40);
  const qxp::RegionHandle field = gui.CreateRectRegion(10, 10, 30, 20);
  gui.CombineRegion(clip, clip, field, qxw::RGN_XOR);
  BlitAll(dib, clip);
  EXPECT_EQ(gui.SurfacePixel(window, 5, 5), 0x102030u);
  EXPECT_EQ(gui.SurfacePixel(window, 15, 15), 0u);  // never drawn: black

  FillRows(dib, [](int32_t) -> uint32_t { return 0xA0A4 * 256 + 0x7D; });
  const qxp::DcHandle dc = gui.GetDC(window);
  EXPECT_EQ(gui.BlitDib(dc, 40, 30, 30, 30, dib.handle, 0, 0), qxp::GdiResult::kOk);
  gui.ReleaseDC(window, dc);
  EXPECT_EQ(gui.SurfacePixel(window, 39, 30), 0x102030u);
  EXPECT_EQ(gui.SurfacePixel(window, 59, 39), 0xA0A47Du);
  EXPECT_EQ(gui.BlitDib(dc, 0, 0, 1, 1, dib.handle, 0, 0), qxp::GdiResult::kNoDeviceContext);
  gui.FreeRegion(clip);
  gui.FreeRegion(field);
  gui.FreeDib(dib.handle);
  EXPECT_EQ(gui.Misuses().size(), 1u);  // the released DC
  EXPECT_EQ(gui.LiveGdiObjects(), 0u);
}

TEST_F(SimScreenTest, TheLayeredShadowIsBlendedWithItsAlpha) {
  gui.SetDesktopColour(0xC0C0C0);
  RecordingHandler shadowHandler{gui};
  const qxp::WindowHandle shadow =
      MakePopup(gui, &shadowHandler, 192, 92, 82, 62, window,
                qxw::WS_EX_NOACTIVATE | qxw::WS_EX_LAYERED | qxw::WS_EX_TRANSPARENT);
  // The shadow's region leaves out the window's own outline.
  const qxp::RegionHandle region = gui.CreateRectRegion(0, 0, 82, 62);
  const qxp::RegionHandle inner = gui.CreateRectRegion(8, 8, 68, 48);
  gui.CombineRegion(region, region, inner, qxw::RGN_DIFF);
  gui.FreeRegion(inner);
  ASSERT_TRUE(gui.SetWindowRegion(shadow, region, false));
  gui.SetWindowPos(shadow, window, 0, 0, 0, 0,
                   qxw::SWP_NOSIZE | qxw::SWP_NOMOVE | qxw::SWP_NOACTIVATE | qxw::SWP_SHOWWINDOW);
  EXPECT_EQ(gui.ScreenPixel(195, 95), 0xC0C0C0u);  // nothing until it has its pixels

  qxp::Dib dib;
  ASSERT_EQ(gui.CreateDib(82, 62, 32, dib), qxp::GdiResult::kOk);
  // Fill the outline moved by 11 with grey 200, then keep only the alpha, as
  // the shadow rendering does (its blur is left out here).
  const qxp::RegionHandle outline = gui.CreateRectRegion(11, 11, 71, 51);
  ASSERT_TRUE(gui.FillDibRegion(dib.handle, outline, 0xC8C8C8));
  gui.FreeRegion(outline);
  for (uint32_t i = 0; i < dib.stride * 62; i += 4) {
    dib.bits[i + 3] = dib.bits[i];
    dib.bits[i] = dib.bits[i + 1] = dib.bits[i + 2] = 0;
  }
  ASSERT_TRUE(gui.UpdateLayered(shadow, dib.handle));
  gui.FreeDib(dib.handle);

  const uint32_t blended = (0xC0 * 55 + 127) / 255;  // 192 · (255 − 200) / 255
  const uint32_t shade = blended * 0x010101;
  EXPECT_EQ(gui.ScreenPixel(262, 142), shade);     // right of and below the window
  EXPECT_EQ(gui.ScreenPixel(202, 102), 0u);        // the window itself: never drawn, black
  EXPECT_EQ(gui.ScreenPixel(193, 93), 0xC0C0C0u);  // alpha 0
  EXPECT_EQ(gui.WindowFromPoint({262, 142}), nullptr);

  gui.SetLayeredWindowsAvailable(false);
  EXPECT_FALSE(gui.LayeredWindowsAvailable());
  EXPECT_FALSE(gui.UpdateLayered(shadow, dib.handle));
}

TEST_F(SimScreenTest, TheEditFieldShowsTheColoursItsParentAnswers) {
  const qxp::BrushHandle editBrush = gui.CreateSolidBrush(0x7DA4A0);      // RGB(160, 164, 125)
  const qxp::BrushHandle disabledBrush = gui.CreateSolidBrush(0x6A8C88);  // RGB(136, 140, 106)
  handler.answer = [&](qxp::WindowHandle, uint32_t message, uintptr_t wParam,
                       intptr_t) -> std::optional<intptr_t> {
    const qxp::DcHandle dc = qxp::HandleFrom<qxp::DcHandle>(static_cast<intptr_t>(wParam));
    if (message == qxw::WM_CTLCOLOREDIT) {
      gui.SetDcColours(dc, 0x7DA4A0, 0x0C1010);
      return qxp::ValueOf(editBrush);
    }
    if (message == qxw::WM_CTLCOLORSTATIC) {
      gui.SetDcColours(dc, 0x6A8C88, 0x607E7B);
      return qxp::ValueOf(disabledBrush);
    }
    return std::nullopt;
  };
  qxp::WindowParams desc;
  desc.className = "EDIT";
  desc.style = qxw::WS_CHILD | qxw::ES_AUTOHSCROLL;
  desc.x = 2;
  desc.y = 2;
  desc.width = 56;
  desc.height = 19;
  desc.parent = window;
  const qxp::WindowHandle edit = gui.CreateNativeWindow(desc);
  qxp::FontParams font;
  font.height = -13;
  font.weight = qxw::FW_BOLD;
  const qxp::FontHandle editFont = gui.MakeFont(font);
  gui.SendWindowMessage(edit, qxw::WM_SETFONT, static_cast<uintptr_t>(qxp::ValueOf(editFont)), 0);
  gui.SetText(edit, "C:\\");
  gui.ShowWindow(edit, qxw::SW_SHOW);

  auto countColour = [&](uint32_t rgb) {
    int n = 0;
    for (int32_t y = 102; y < 121; ++y) {
      for (int32_t x = 202; x < 258; ++x) n += gui.ScreenPixel(x, y) == rgb;
    }
    return n;
  };
  auto countDark = [&](uint32_t limit) {
    int n = 0;
    for (int32_t y = 102; y < 121; ++y) {
      for (int32_t x = 202; x < 258; ++x) n += (gui.ScreenPixel(x, y) >> 8 & 0xFF) < limit;
    }
    return n;
  };
  EXPECT_EQ(gui.ScreenPixel(257, 120), 0xA0A47Du);
  EXPECT_GT(countColour(0xA0A47D), 56 * 19 / 2);
  EXPECT_GT(countDark(60), 10) << "no glyphs in the text colour";  // RGB(16, 16, 12)
  EXPECT_EQ(gui.EditFont(edit), editFont);

  gui.EnableWindow(edit, false);
  EXPECT_EQ(gui.ScreenPixel(257, 120), 0x888C6Au);
  EXPECT_EQ(countColour(0xA0A47D), 0);
  EXPECT_EQ(countDark(60), 0);  // the disabled text colour is light
  EXPECT_TRUE(gui.Misuses().empty());

  gui.FreeFont(editFont);  // still the field's font
  EXPECT_EQ(gui.Misuses().size(), 1u);
}

TEST_F(SimScreenTest, TheScreenSavesAsAPng) {
  qxp::Dib dib;
  ASSERT_EQ(gui.CreateDib(60, 40, 24, dib), qxp::GdiResult::kOk);
  FillRows(dib, [](int32_t y) -> uint32_t { return y < 20 ? 0x336699 : 0x996633; });
  BlitAll(dib);
  gui.FreeDib(dib.handle);
  const std::string path = ::testing::TempDir() + "sim_screen_test.png";
  const qxp::Rect area{190, 90, 270, 150};
  ASSERT_TRUE(gui.SaveScreenPng(path.c_str(), &area));
  const qxp::Rect offScreen{2000, 0, 2100, 10};
  EXPECT_FALSE(gui.SaveScreenPng(path.c_str(), &offScreen));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  ASSERT_EQ(image.width, 80u);
  ASSERT_EQ(image.height, 60u);
  auto at = [&](int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 80 + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  EXPECT_EQ(at(0, 0), kWhite);
  EXPECT_EQ(at(10, 10), 0x336699u);
  EXPECT_EQ(at(69, 49), 0x996633u);
  std::remove(path.c_str());
}

}  // namespace
