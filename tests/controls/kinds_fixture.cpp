/*
 * Makes skin packages for the control tests, shows their window on a simulated machine and checks
 * what appears there. Content made value by value or loaded from a skin folder goes through a
 * scratch file into bytes, which Show opens as the application's package before it creates the
 * window. Input helpers feed the simulated GUI and then run its pending work; pixel checks read
 * its screen and compare it with colours computed here. The platform's GUI and system pointers are
 * global: SetUp installs them and TearDown clears them. Helpers that use the window need a
 * successful Show first.
 */
#include "tests/controls/kinds_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/platform.h"
#include "tests/support/native_files.h"
#include "tools/qxpack/lib/image_block.h"
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/package_file.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"

namespace qxtest {

namespace {

// Names the file after the running test, so that different tests do not share one. Outside a test
// there is no test info, and the name is plain "package".
std::filesystem::path ScratchFile() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "qx-controls-kinds";
  std::filesystem::create_directories(folder);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "package";
  // Parameterised tests have slashes in their names: "Sizes/Fit.Works/0" becomes
  // "Sizes_Fit.Works_0". Left in, they would name subfolders that nobody creates.
  for (char& c : name)
    if (c == '/') c = '_';
  return folder / (name + ".qxs");
}

}  // namespace

std::filesystem::path DefaultSkinFolder() {
  // The environment variable wins over the path compiled in through the macro of the same name.
  const char* source = std::getenv("QX_SOURCE_DIR");
  return std::filesystem::path(source ? source : QX_SOURCE_DIR) / "skins" / "default";
}

qxpack::RgbaImage DefaultSkinPicture(const std::string& file) {
  qxpack::PngPicture picture;
  std::string error;
  EXPECT_TRUE(qxpack::ReadPng(DefaultSkinFolder() / file, picture, error)) << file << ": " << error;
  return picture.image;
}

// Swaps the global system services for native ones only while the package is written. They must be
// given back before return, as `files` is a local and the global pointer would outlive it. A
// failed write is reported as a test failure that does not stop the test.
Bytes PackageFromContent(const qxpack::PackageContent& content, qxp::ISystem& system) {
  NativeFileSystem files;
  qxp::SetSystem(&files);
  const std::filesystem::path file = ScratchFile();
  std::string error;
  const bool written = qxpack::WritePackageFile(content, file, error);
  qxp::SetSystem(&system);
  EXPECT_TRUE(written) << error;
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  return bytes;
}

// Returns no bytes when the skin does not load, which ShowDefaultSkin takes as failure.
Bytes PackageFromSkin(const std::filesystem::path& folder, qxp::ISystem& system) {
  qxpack::Skin skin;
  qxpack::Problem problem;
  if (!skin.Load(folder, problem)) {
    ADD_FAILURE() << "the skin " << folder << " does not load: " << problem.Format();
    return {};
  }
  qxpack::Manifest none;
  qxpack::PackageContent content;
  EXPECT_TRUE(qxpack::BuildPackageContent(none, skin, content, problem)) << problem.Format();
  return PackageFromContent(content, system);
}

qxpack::RgbaImage SolidPicture(uint32_t width, uint32_t height, uint32_t rgba) {
  qxpack::RgbaImage image;
  image.Resize(width, height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (uint32_t k = 0; k < 4; ++k) image.At(x, y)[k] = uint8_t(rgba >> (8 * k));
  return image;
}

TestSkin& TestSkin::Window(uint16_t width, uint16_t height, uint32_t rgb) {
  // Swaps red and blue, since the picture's byte 0 is red: 0x112233 becomes 0xFF332211. Bits above
  // the low 24 are dropped, so 0xFF000000 gives opaque black.
  const uint32_t rgba = 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return Solid("UIResources>Windows>Main>Background", 0, 0, width, height, rgba);
}

TestSkin& TestSkin::Image(const std::string& path, uint16_t left, uint16_t top,
                          const qxpack::RgbaImage& image) {
  m_content.AddBlock(path, qxpack::EncodeImageBlock(left, top, image), true);
  return *this;
}

TestSkin& TestSkin::Solid(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                          uint16_t height, uint32_t rgba) {
  return Image(path, left, top, SolidPicture(width, height, rgba));
}

TestSkin& TestSkin::Mask(const std::string& path, uint16_t left, uint16_t top, uint16_t width,
                         uint16_t height, const std::vector<uint8_t>& plane) {
  m_content.AddBlock(path, qxpack::EncodeMaskBlock(left, top, width, height, plane), true);
  return *this;
}

TestSkin& TestSkin::Byte(const std::string& path, uint8_t value) {
  m_content.AddNumber(path, qxpack::ValueKind::kByte, value);
  return *this;
}

TestSkin& TestSkin::Word(const std::string& path, uint16_t value) {
  m_content.AddNumber(path, qxpack::ValueKind::kWord, value);
  return *this;
}

std::string Hex(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", rgb);
  return text;
}

// The shift rounds down, so full alpha is not exact both ways: 255 over 0 gives 255, but 0 over
// 255 gives 255 - (65025 >> 8) = 1. With opacity 128, 0 over 255 at alpha 255 gives h = 32640 and
// 255 - 127 = 128. The product fits 16 bits, being at most 255 * 254 here.
uint8_t BlendChannel(uint8_t below, uint8_t source, uint8_t alpha, uint8_t opacity) {
  const int32_t d = below;
  const int32_t s = source;
  if (opacity == 255) return uint8_t(d - (((d - s) * alpha) >> 8));
  const int32_t h = int32_t(uint16_t(alpha * opacity));
  return uint8_t(d - (((d - s) * h) >> 16));
}

uint32_t BlendPixel(uint32_t below, const uint8_t* rgba, uint8_t opacity) {
  uint32_t out = 0;
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t shift = 16 - 8 * k;  // red is the high byte of 0xRRGGBB
    out |= uint32_t(BlendChannel(uint8_t(below >> shift), rgba[k], rgba[3], opacity)) << shift;
  }
  return out;
}

bool NoticeWindow::OnControlNotify(uint32_t code, int32_t index, const char* name, uint8_t kind,
                                   void* data) {
  // The value is copied out during the call, so a notice holds no pointer to the sender's data. A
  // sender that reports -1 looks the same as one without data.
  int64_t value = -1;
  if (data) {
    // A check box reports its new state as one byte; every other sender
    // here reports a 32-bit value.
    if (code == qxctl::kNotifyClicked && kind == qxctl::kCheckBox)
      value = *static_cast<const uint8_t*>(data);
    else
      value = *static_cast<const int32_t*>(data);
  }
  notices.push_back(Notice{code, index, name ? name : "", kind, value});
  return true;
}

void KindsTest::SetUp() {
  qxp::SetGui(&gui);
  qxp::SetSystem(&system);
  gui.SetWorkArea({0, 0, 1024, 738});
  gui.SetDesktopColour(0x000000);
  clock.AdvanceTo(100000);
  app.shadows = false;
}

void KindsTest::TearDown() {
  // The window goes while the simulated GUI and system are still installed; as a member it would
  // otherwise be destroyed after they are cleared.
  window.reset();
  qxp::SetGui(nullptr);
  qxp::SetSystem(nullptr);
}

// Runs the pending work at the end so that a test starts with the window's first messages handled.
// If creation fails, `window` still points to the window object, so callers must go by the result
// and not by the pointer.
bool KindsTest::Show(const Bytes& package) {
  if (!app.Open(package)) {
    ADD_FAILURE() << "the package does not open";
    return false;
  }
  window = std::make_unique<NoticeWindow>();
  if (!window->CreateFromResources(kWindowX, kWindowY, nullptr, "Main")) {
    ADD_FAILURE() << "the window is not created: error " << window->GetError();
    return false;
  }
  window->Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
  window->Show();
  gui.RunPending();
  return true;
}

bool KindsTest::ShowDefaultSkin() {
  // Built by the first test that asks and kept for the rest of the process. An empty result is
  // kept too: later calls then return false without a new failure message.
  static const Bytes package = PackageFromSkin(DefaultSkinFolder(), system);
  qxp::SetSystem(&system);
  return !package.empty() && Show(package);
}

::testing::AssertionResult KindsTest::Refuses(const Bytes& package, uint8_t kind,
                                             const char* name) {
  if (!Show(package)) return ::testing::AssertionFailure() << "no window";
  const int32_t index = window->CreateControl(kind, name);
  // Everything is read before the window is destroyed, and all four values go into the failure
  // message.
  const uint16_t error = window->GetError();
  const uint32_t count = window->GetControlCount();
  const size_t notices = window->notices.size();
  window.reset();
  if (index == -1 && error == qxerr::kSkinValueMissing && count == 0 && notices == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "index " << index << ", error " << error << ", "
                                       << count << " controls, " << notices << " notices";
}

// Points outside the picture count as black, the colour SetUp gives the desktop. Negative
// coordinates are ruled out before the casts to unsigned. The picture's alpha is ignored.
uint32_t KindsTest::DefaultBackground(int32_t x, int32_t y) {
  static const qxpack::RgbaImage background = DefaultSkinPicture("Windows/Main/Background.png");
  if (x < 0 || y < 0 || uint32_t(x) >= background.width || uint32_t(y) >= background.height)
    return 0;
  const uint8_t* p = background.At(uint32_t(x), uint32_t(y));
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

::testing::AssertionResult KindsTest::ShowsPicture(
    const qxpack::RgbaImage& picture, int32_t left, int32_t top, uint8_t opacity,
    const std::function<uint32_t(int32_t, int32_t)>& below) {
  // Goes through the whole picture even after a mismatch, so the message can tell one stray pixel
  // from a picture that is wrong throughout; only the first, in row order, is described.
  uint32_t wrong = 0;
  std::string first;
  for (uint32_t py = 0; py < picture.height; ++py) {
    for (uint32_t px = 0; px < picture.width; ++px) {
      const int32_t x = left + int32_t(px);
      const int32_t y = top + int32_t(py);
      const uint32_t want = BlendPixel(below(x, y), picture.At(px, py), opacity);
      const uint32_t got = Pixel(x, y);
      if (got == want) continue;
      if (wrong++ == 0) {
        first = "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(got) +
                " instead of " + Hex(want);
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first;
}

::testing::AssertionResult KindsTest::ShowsOnly(
    const QXRect& area, const std::function<uint32_t(int32_t, int32_t)>& below) {
  // The right and bottom edges are exclusive, and an empty area passes. Stops at the first
  // difference.
  for (int32_t y = area.y0; y < area.y1; ++y) {
    for (int32_t x = area.x0; x < area.x1; ++x) {
      if (Pixel(x, y) != below(x, y)) {
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") "
                                             << Hex(Pixel(x, y)) << " instead of "
                                             << Hex(below(x, y));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

uint32_t KindsTest::Pixel(int32_t x, int32_t y) {
  // The frame is asked for anew each time, so window points stay right after the window has moved.
  qxp::Rect frame;
  window->GetWindowRect(frame);
  return gui.ScreenPixel(frame.left + x, frame.top + y);
}

void KindsTest::MoveTo(int32_t x, int32_t y) {
  qxp::Rect frame;
  window->GetWindowRect(frame);
  gui.MoveMouse(frame.left + x, frame.top + y);
  gui.RunPending();
}

void KindsTest::Press() {
  gui.PressButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
}

void KindsTest::Release() {
  gui.ReleaseButton(qxsim::MouseButton::kLeft);
  gui.RunPending();
}

void KindsTest::Wheel(int32_t notches) {
  // One notch is 120 units in Windows' wheel messages; -1 sends -120, a turn toward the user.
  gui.Wheel(notches * 120);
  gui.RunPending();
}

void KindsTest::Wait(uint32_t ms) {
  // A millisecond at a time, so that every timer fires when it falls due.
  for (uint32_t i = 0; i < ms; ++i) {
    clock.Advance(1);
    gui.RunPending();
  }
}

// Swapping empties the window's list, so each call returns just the notices since the previous
// one.
std::vector<Notice> KindsTest::TakeNotices() {
  std::vector<Notice> taken;
  taken.swap(window->notices);
  return taken;
}

}  // namespace qxtest
