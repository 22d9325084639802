// The offscreen bitmap on the real GDI (under Wine): the section Windows
// makes has the stride the conversion writes by, and a blit lands where the
// clamped rectangle says.
#include <gtest/gtest.h>

#include "graphics/image.h"
#include "graphics/offscreen_bitmap.h"
#include "platform/platform.h"
#include "platform/win32/win32_gui.h"
#include "platform/win32/win32_gui_handles.h"

namespace {

class OffscreenBitmapGdiTest : public testing::Test {
protected:
  void SetUp() override {
    qxp::SetGui(&gui);
    HDC screen = ::GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    memory = CreateCompatibleDC(screen);
    target = CreateCompatibleBitmap(screen, 16, 8);
    ::ReleaseDC(nullptr, screen);
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(target, nullptr);
    previous = SelectObject(memory, target);
    RECT all{0, 0, 16, 8};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  void TearDown() override {
    SelectObject(memory, previous);
    DeleteObject(target);
    DeleteDC(memory);
    qxp::SetGui(nullptr);
  }

  qxwin32::Win32Gui gui;
  HDC memory = nullptr;
  HBITMAP target = nullptr;
  HGDIOBJ previous = nullptr;
};

TEST_F(OffscreenBitmapGdiTest, TheSectionHasTheStrideOfA24BitDib) {
  for (uint16_t width : {1, 2, 3, 598}) {
    CQXF_OffscreenBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(width, 2)) << bitmap.GetError();
    EXPECT_EQ(bitmap.GetStride(), CQXF_OffscreenBitmap::StrideFor(width));
    EXPECT_NE(bitmap.GetBits(), nullptr);
  }
}

TEST_F(OffscreenBitmapGdiTest, ConvertedPixelsReachTheDeviceContext) {
  CQXF_Image image;
  ASSERT_TRUE(image.Create(4, 3, CQXF_Image::kRGBA));
  for (uint32_t i = 0; i < 12; ++i) {
    image.GetPlane(0)[i] = static_cast<uint8_t>(20 * i);
    image.GetPlane(1)[i] = static_cast<uint8_t>(255 - 10 * i);
    image.GetPlane(2)[i] = static_cast<uint8_t>(7 * i);
    image.GetPlane(3)[i] = 0;  // ignored
  }
  CQXF_OffscreenBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(4, 3));
  ASSERT_TRUE(bitmap.CopyFrom(image, kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord, kNoCoord));
  // Clamped on the left by 2: drawn from bitmap column 0 at dx + 2.
  ASSERT_TRUE(bitmap.Blit(qxwin32::FromHdc(memory), 5, 1, -2, 0, 3, 3)) << bitmap.GetError();
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      const uint32_t i = y * 4 + x;
      const COLORREF expected = RGB(20 * i, 255 - 10 * i, 7 * i);
      EXPECT_EQ(GetPixel(memory, 7 + x, 1 + y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(GetPixel(memory, 6, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(memory, 10, 1), RGB(0, 0, 0));
}

}  // namespace
