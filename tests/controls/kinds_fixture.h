#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "platform/sim/sim_gui.h"
#include "platform/sim/sim_system.h"
#include "tests/window/skin_package.h"
#include "tools/qxpack/lib/package_content.h"
#include "tools/qxpack/lib/rgba_image.h"
#include "window/window.h"

namespace qxtest {

// The package of a skin folder, built by qxpack's own reader and writer.
// Both write through a host file with plain stdio, then give the system
// services back to `system`.
Bytes PackageFromSkin(const std::filesystem::path& folder, qxp::ISystem& system);
// A container holding exactly the content.
Bytes PackageFromContent(const qxpack::PackageContent& content, qxp::ISystem& system);
// The skin's default folder in the source tree.
std::filesystem::path DefaultSkinFolder();
// A PNG of the default skin, relative to its folder.
qxpack::RgbaImage DefaultSkinPicture(const std::string& file);

// Small skins, made value by value.
class TestSkin {
public:
  // "UIResources>Windows>Main>Background": opaque, all one colour (0xRRGGBB).
  TestSkin& Window(uint16_t width, uint16_t height, uint32_t rgb);
  TestSkin& Image(const std::string& path, uint16_t left, uint16_t top,
                  const qxpack::RgbaImage& image);
  TestSkin& Solid(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                  uint16_t height, uint32_t rgba);
  TestSkin& Mask(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                 uint16_t height, const std::vector<uint8_t>& plane);
  TestSkin& Byte(const std::string& path, uint8_t value);
  TestSkin& Word(const std::string& path, uint16_t value);
  Bytes Build(qxp::ISystem& system) const { return PackageFromContent(m_content, system); }

private:
  qxpack::PackageContent m_content;
};

// A picture of one colour (0xAABBGGRR: byte 0 red ... byte 3 alpha).
qxpack::RgbaImage SolidPicture(uint32_t width, uint32_t height, uint32_t rgba);

// "1A2B3C": a pixel for a failure message.
std::string Hex(uint32_t rgb);

// The compositor's rule for one channel of a layer over what lies below:
// d - ((d - s) * a >> 8) at full opacity, with a * opacity >> 16 otherwise.
uint8_t BlendChannel(uint8_t below, uint8_t source, uint8_t alpha, uint8_t opacity);
// One pixel (0xRRGGBB) of a picture pixel over one below.
uint32_t BlendPixel(uint32_t below, const uint8_t* rgba, uint8_t opacity);

// A notification as the window received it.
struct Notice {
  uint32_t code;
  int32_t index;
  std::string name;
  uint8_t kind;
  int64_t value;  // the data as the kind defines it; -1 for none
};

// A window that records its controls' notifications; the data is read as
// each code's sender defines it.
class NoticeWindow : public CQXF_Window {
public:
  bool OnControlNotify(uint32_t code, int32_t index, const char* name, uint8_t kind,
                       void* data) override;
  std::vector<Notice> notices;
};

// The simulated machine on a black desktop, the package open, and its
// window "Main" shown at (kWindowX, kWindowY).
class KindsTest : public ::testing::Test {
protected:
  static constexpr int32_t kWindowX = 40;
  static constexpr int32_t kWindowY = 30;

  void SetUp() override;
  void TearDown() override;

  // Opens the package and shows its window; false (with a test failure)
  // when either does not work.
  bool Show(const Bytes& package);
  // Shows the package, in which the control's skin lacks a required value:
  // the factory refuses the control with code 192, keeps nothing, and the
  // window reports nothing. The window is closed again.
  ::testing::AssertionResult Refuses(const Bytes& package, uint8_t kind, const char* name);
  // A control of the window, created through the factory.
  template <class Kind>
  Kind& Add(uint8_t kind, const char* name) {
    const int32_t index = window->CreateControl(kind, name);
    EXPECT_GE(index, 0) << name << ": error " << window->GetError();
    CQXF_Control* control = window->GetControl(index < 0 ? 0 : index);
    return *static_cast<Kind*>(control);
  }

  // The default skin's package (built once) shown.
  bool ShowDefaultSkin();

  // The virtual screen at a window point, 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y);
  // What lies below the controls of the default skin: its window background.
  static uint32_t DefaultBackground(int32_t x, int32_t y);
  // Every pixel of picture, placed at (left, top) in the window, on the
  // screen as the blending rules put it over below (0xRRGGBB at window points).
  ::testing::AssertionResult ShowsPicture(const qxpack::RgbaImage& picture, int32_t left,
                                          int32_t top, uint8_t opacity,
                                          const std::function<uint32_t(int32_t, int32_t)>& below);
  // The window's rectangle shows below alone.
  ::testing::AssertionResult ShowsOnly(const QXRect& area,
                                       const std::function<uint32_t(int32_t, int32_t)>& below);
  // Mouse input at window points, delivered at once.
  void MoveTo(int32_t x, int32_t y);
  void Press();
  void Release();
  void Wheel(int32_t notches);
  // Lets the virtual clock run for ms, delivering what falls due.
  void Wait(uint32_t ms);
  std::vector<Notice> TakeNotices();

  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  qxsim::SimSystem system{clock};
  TestApp app;
  std::unique_ptr<NoticeWindow> window;
};

}  // namespace qxtest
