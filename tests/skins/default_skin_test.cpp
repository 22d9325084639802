// The geometry the setup wizard's code fixes, checked on the built sample
// package, which carries the default skin: everything is computed from the
// package's own pictures, so that a change of the art cannot break the wizard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "graphics/font.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "tests/skins/skin_layout.h"

namespace {

// The right and bottom edges lie outside the rectangle, so right - left is the width and two
// rectangles that share an edge do not meet. The loops below rely on this when they run while x <
// right and y < bottom.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Holds(const Rect& o) const {
    return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
  }
  bool Meets(const Rect& o) const {
    // The comparisons are strict: a picture that ends at x 56 does not meet a field that starts at
    // x 56.
    return o.left < right && left < o.right && o.top < bottom && top < o.bottom;
  }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// gtest uses this to print a rectangle when a check fails. It has to stand in the same namespace
// as Rect to be found.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

// The installer creates its native edit field here, whatever the skin says.
constexpr Rect kEditField{56, 106, 56 + 363, 106 + 19};
// Its background while enabled (the wizard's edit-field colours).
constexpr uint8_t kEditBackground[3] = {160, 164, 125};
// The window's limits are checked against the Background picture and its margins, not against the
// picture's own size alone.
constexpr int kMaxWindowWidth = 700;
constexpr int kMaxWindowHeight = 600;
// The region built from the background's alpha holds at most 3,999 rectangles.
constexpr int kMaxOutlineRectangles = 3999;
// With 21 lines at 14 pixels, the agreement area is held between the bottom of the last line and
// the top of a 22nd.
constexpr int kPageLines = 21;
constexpr int kBodyLineSpacing = 14;

// One image or mask block of the package, in window coordinates.
struct Picture {
  Rect rect;
  // Derived in Load from the size of the body; the block's header is not asked for it.
  unsigned planes = 0;
  // Stored plane after plane, each one row by row from the top, without padding between rows.
  std::vector<uint8_t> bytes;

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  // Coordinates are window coordinates, so the picture's own origin is taken off first. For a
  // picture 10 wide and 4 high at (20,30), plane 1 at (22,31) is byte (1 * 4 + 1) * 10 + 2 = 52.
  // There is no range check: the caller must keep the point inside rect and the plane below
  // planes.
  uint8_t At(unsigned plane, int x, int y) const {
    return bytes[(static_cast<size_t>(plane) * Height() + (y - rect.top)) * Width() + (x - rect.left)];
  }
  // The alpha of an image, the value of a mask; 0 outside the picture.
  uint8_t Cover(int x, int y) const {
    // Answering 0 here lets callers ask about a pixel's neighbour, or about another picture's
    // pixels, without testing the bounds first.
    if (!rect.Holds(x, y)) return 0;
    return At(planes == qxskin::kImagePlanes ? 3 : 0, x, y);
  }
  // A value equal to the threshold does not count as solid.
  bool Solid(int x, int y) const { return Cover(x, y) > qxskin::kSolidThreshold; }
};

// A bitmap font's vertical metrics, as the installer's font loader computes them.
struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int letterTop = 0;  // the highest top of a letter or digit, relative to the baseline
};

// Opens the package once for the whole suite; the tests share it and only read from it, so their
// order does not matter. Look and Place fetch pictures through Load, which relies on Unpack, as
// LoadFont does for the fonts. Word and Text read plain values straight from the storage.
class SamplePackage : public ::testing::Test {
protected:
  // No check is made here; the outcome goes into s_open, and SetUp reports it for each test.
  static void SetUpTestSuite() {
    std::ifstream in(QX_SAMPLE_PACKAGE, std::ios::binary);
    s_image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    s_storage = new CQXF_Storage;
    const auto size = static_cast<uint32_t>(s_image.size());
    // The order counts: a file that could not be read leaves s_image empty and stops the chain,
    // and the storage is opened only after the digest has matched.
    s_open = !s_image.empty() && s_storage->VerifyDigest(s_image.data(), size) &&
             s_storage->OpenMemory(s_image.data(), size);
  }
  static void TearDownTestSuite() {
    delete s_storage;
    s_storage = nullptr;
  }
  // A fatal failure in SetUp makes gtest skip the test's body, so the tests can use s_storage
  // without asking whether it is open.
  void SetUp() override { ASSERT_TRUE(s_open) << QX_SAMPLE_PACKAGE << " does not open"; }

  static bool Exists(const std::string& path) {
    return s_storage->GetType(CQXF_String(path.c_str())) != 199;
  }

  // Reads and unpacks a block and checks that its body fits its rectangle.
  static bool Unpack(const std::string& path, CQXF_Mem& plain) {
    CQXF_Mem packed;
    if (!s_storage->GetBlock(CQXF_String(path.c_str()), packed)) return false;
    CQXF_ZipBlock unpack;
    // The mode, the input and the output must all be set before Process, whose result tells
    // whether `plain` can be used.
    unpack.SetMode(CQXF_ZipBlock::kUnpack);
    unpack.SetInput(packed);
    unpack.SetOutput(&plain);
    return unpack.Process();
  }

  // The body must be a whole number of planes. A 10 by 4 picture has an area of 40, so a body of
  // 160 bytes makes 4 planes, while 150 bytes are refused. When the result is false, `picture` may
  // already hold a rectangle but no bytes.
  static bool Load(const std::string& path, Picture& picture) {
    CQXF_Mem plain;
    if (!Unpack(path, plain) || plain.GetSize() < qxskin::kImageHeaderSize) return false;
    const uint8_t* data = plain.GetData();
    picture.rect = {qxskin::ReadBE16(data + qxskin::kImageLeftOffset),
                    qxskin::ReadBE16(data + qxskin::kImageTopOffset),
                    qxskin::ReadBE16(data + qxskin::kImageRightOffset),
                    qxskin::ReadBE16(data + qxskin::kImageBottomOffset)};
    const size_t area = static_cast<size_t>(picture.Width()) * picture.Height();
    const size_t body = plain.GetSize() - qxskin::kImageHeaderSize;
    // The side lengths are tested before the remainder: an empty rectangle has an area of 0, and
    // dividing by it would crash.
    if (picture.Width() <= 0 || picture.Height() <= 0 || body % area != 0) return false;
    picture.planes = static_cast<unsigned>(body / area);
    if (picture.planes != qxskin::kImagePlanes && picture.planes != qxskin::kMaskPlanes) return false;
    picture.bytes.assign(data + qxskin::kImageHeaderSize, data + plain.GetSize());
    return true;
  }

  // The failure is not fatal because gtest's ASSERT macros return without a value and so cannot be
  // used in a function that returns one. Tests that must not go on with a wrong kind of picture
  // assert its planes themselves.
  static Picture Look(const std::string& folder, const std::string& name, const std::string& look) {
    Picture picture;
    const std::string path = "UIResources>" + folder + ">" + name + ">" + look;
    EXPECT_TRUE(Load(path, picture)) << path;
    return picture;
  }
  // Unpacks the whole picture to learn its rectangle, so the checks made by Load apply here too.
  static Rect Place(const std::string& folder, const std::string& name, const std::string& look) {
    return Look(folder, name, look).rect;
  }

  // A value that cannot be read fails the test; the preset 0 keeps the result defined.
  static uint16_t Word(const std::string& path) {
    uint16_t value = 0;
    EXPECT_TRUE(s_storage->GetWord(CQXF_String(path.c_str()), value)) << path;
    return value;
  }

  // The track has no picture of its own here: its rectangle is stored as four separate words.
  static Rect Track() {
    const std::string base = "UIResources>Scroll Bars>AgreementScroll>";
    return {Word(base + "Rect Left"), Word(base + "Rect Top"), Word(base + "Rect Right"),
            Word(base + "Rect Bottom")};
  }

  // The font as the window loads it.
  static bool LoadFont(const std::string& name, CQXF_Font& font) {
    CQXF_Mem plain;
    return Unpack("UIResources>Fonts>" + name, plain) && font.LoadFromMemory(plain.GetData(), plain.GetSize());
  }

  // Letter tops are negative above the baseline, so the smallest one is the highest: tops of -9
  // and -11 give -11. Accented letters are left out, and codes without a glyph are passed over.
  // letterTop stays 0 if nothing rises above the baseline.
  static bool Metrics(const std::string& name, FontMetrics& metrics) {
    CQXF_Font font;
    int16_t ascent = 0, descent = 0;
    if (!LoadFont(name, font) || !font.GetMetrics(ascent, descent)) return false;
    metrics = {ascent, descent, 0};
    for (int code = 0; code < 256; ++code) {
      const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
                          (code >= '0' && code <= '9');
      int16_t left, right, top;
      uint32_t width, height;
      if (letter && font.GetGlyph(static_cast<uint8_t>(code), left, right, top, width, height)) {
        metrics.letterTop = std::min<int>(metrics.letterTop, top);
      }
    }
    return true;
  }

  // The string is built from the reported length, not up to the first zero byte.
  static std::string Text(const std::string& path) {
    CQXF_String text;
    EXPECT_TRUE(s_storage->GetString(CQXF_String(path.c_str()), text)) << path;
    return std::string(text.GetBuffer(), text.GetLength());
  }

  // Left in place for as long as the storage is open, since the storage was opened on this memory.
  static std::vector<uint8_t> s_image;
  static CQXF_Storage* s_storage;
  static bool s_open;
};

std::vector<uint8_t> SamplePackage::s_image;
CQXF_Storage* SamplePackage::s_storage = nullptr;
bool SamplePackage::s_open = false;

// Folder and name join to the path "UIResources>folder>name", and the required values are looked
// up below it.
struct Control {
  const char* folder;
  const char* name;
  std::vector<const char*> required;  // the values the control cannot be created without
};

// Normal is the picture, Data the mask that decides where a click counts.
const std::vector<const char*> kButton = {"Normal", "Data"};
// An empty list is not a free pass: the first test then asks for a Normal picture instead.
const std::vector<const char*> kNothing = {};

// Every control the wizard creates, in its creation order.
const std::vector<Control>& WizardControls() {
  // Built on the first call and shared afterwards.
  static const std::vector<Control> controls = {
      {"Static Images", "Cooler", kNothing},       {"Static Images", "LCD", kNothing},
      {"Static Images", "TestingMsg", kNothing},   {"Static Images", "StartingMsg", kNothing},
      {"Static Images", "Logo", kNothing},         {"Static Texts", "Header", kNothing},
      {"Static Texts", "BigText", kNothing},       {"Buttons", "Cancel", kButton},
      {"Buttons", "Agree", kButton},               {"Buttons", "Install", kButton},
      {"Buttons", "ReadMe", kButton},              {"Buttons", "Back", kButton},
      {"Static Images", "LineTop", kNothing},      {"Static Images", "LineBottom", kNothing},
      {"Scroll Bars", "AgreementScroll",
       {"Thumb_Data", "Rect Left", "Rect Top", "Rect Right", "Rect Bottom"}},
      {"Static Images", "EditPlace", kNothing},    {"Static Images", "LineMiddle", kNothing},
      {"Static Texts", "SetupTxtDest", kNothing},  {"Static Texts", "SetupTxtSpace", kNothing},
      {"Static Texts", "SetupTxtAddIcons", kNothing}, {"Static Texts", "SetupTxtNotes", kNothing},
      {"Check Boxes", "AddIcons", {"Normal On", "Normal Off", "Data"}},
      {"Buttons", "Browse", kButton},              {"Buttons", "Finish", kButton},
      {"Progresses", "Progress", {"Normal", "Data"}}, {"Static Images", "ProgCover", kNothing},
      {"Static Texts", "InstStatus", kNothing},
  };
  return controls;
}

TEST_F(SamplePackage, HoldsEverySkinValueTheWizardNeeds) {
  for (const Control& control : WizardControls()) {
    const std::string base = std::string("UIResources>") + control.folder + ">" + control.name;
    // Type 0 is what the storage reports for a folder.
    EXPECT_EQ(s_storage->GetType(CQXF_String(base.c_str())), 0) << base << " is no folder";
    for (const char* value : control.required) {
      EXPECT_TRUE(Exists(base + ">" + value)) << base << ">" << value;
    }
    // The static images and texts are only useful with a picture.
    if (control.required.empty()) {
      EXPECT_TRUE(Exists(base + ">Normal")) << base << ">Normal";
    }
  }
  for (const char* font : {"FG_14", "Vdn_10_Regular", "Vdn_10_Bold"}) {
    FontMetrics metrics;
    EXPECT_TRUE(Metrics(font, metrics)) << font;
    // Text at every display scale is drawn from its own rendering.
    int lineExtent = metrics.ascent + metrics.descent;
    // The percentages must stay in rising order, because lineExtent carries the previous size
    // along and each rendering must be strictly taller. Extents of 13, 16 and 16 would fail at the
    // third, which catches one rendering stored under two names.
    for (const char* percent : {"125", "150", "175", "200", "250", "300"}) {
      FontMetrics scaled;
      const std::string name = std::string(font) + "@" + percent;
      // Fatal, because the zeros left in `scaled` by a failed load would make the comparisons that
      // follow meaningless.
      ASSERT_TRUE(Metrics(name, scaled)) << name;
      EXPECT_GT(scaled.ascent + scaled.descent, lineExtent) << name;
      lineExtent = scaled.ascent + scaled.descent;
    }
  }
  for (const char* look : {"Background", "Caption_Active", "Caption_Inactive"}) {
    Picture picture;
    EXPECT_TRUE(Load(std::string("UIResources>Windows>Main>") + look, picture)) << look;
  }
}

// A disabled look is drawn at full opacity, so a control that has one stays on
// screen when the wizard hides it by disabling it with an opacity of 0.
TEST_F(SamplePackage, ControlsTheWizardHidesHaveNoDisabledPicture) {
  for (const Control& control : WizardControls()) {
    const std::string folder = control.folder;
    if (folder == "Scroll Bars" || folder == "Progresses") continue;  // these dim by opacity alone
    const std::string base = "UIResources>" + folder + ">" + control.name + ">";
    // Check boxes keep one look for each state, hence the On and Off names; all three names are
    // tried on every control that is left.
    for (const char* look : {"Disabled", "Disabled On", "Disabled Off"}) {
      EXPECT_FALSE(Exists(base + look)) << base << look;
    }
  }
}

TEST_F(SamplePackage, WindowOutlineFollowsTheBackgroundAlpha) {
  const Picture background = Look("Windows", "Main", "Background");
  ASSERT_EQ(background.planes, qxskin::kImagePlanes);
  // The right margin is taken to be as wide as the left one, so the window's width is left +
  // right: a background from 10 to 590 makes a window 600 wide. The height follows in the same
  // way.
  const int width = background.rect.left + background.rect.right;
  const int height = background.rect.top + background.rect.bottom;
  EXPECT_LE(width, kMaxWindowWidth);
  EXPECT_LE(height, kMaxWindowHeight);

  // The runs of solid alpha, row by row, as the window builds its region.
  int rectangles = 0;
  // The first and last solid column of each row, or -1 and -1 for a row without any.
  std::vector<std::pair<int, int>> rowExtent;
  for (int y = background.rect.top; y < background.rect.bottom; ++y) {
    int first = -1, last = -1;
    for (int x = background.rect.left; x < background.rect.right; ++x) {
      const bool solid = background.Solid(x, y);
      // A run is counted once, at its left end: a row that is solid in columns 3 to 5 and 8 to 9
      // adds two rectangles.
      if (solid && (x == background.rect.left || !background.Solid(x - 1, y))) ++rectangles;
      if (solid && first < 0) first = x;
      if (solid) last = x;
    }
    rowExtent.emplace_back(first, last);
  }
  EXPECT_GT(rectangles, 0);
  EXPECT_LE(rectangles, kMaxOutlineRectangles);
  // Rounded corners, and an edge shaped beyond them: the rows do not all span
  // the same columns away from the corners either.
  const Rect& r = background.rect;
  // The last column and row are right - 1 and bottom - 1, as the edges themselves lie outside.
  for (const auto& [x, y] : {std::pair{r.left, r.top}, std::pair{r.right - 1, r.top},
                             std::pair{r.left, r.bottom - 1}, std::pair{r.right - 1, r.bottom - 1}}) {
    EXPECT_FALSE(background.Solid(x, y)) << "corner " << x << "," << y;
  }
  EXPECT_TRUE(background.Solid((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // Both rows lie far from the corners. With 400 rows, row 100 is compared with row 200; straight
  // sides would put their right ends in the same column.
  const size_t quarter = rowExtent.size() / 4;
  EXPECT_NE(rowExtent[quarter].second, rowExtent[rowExtent.size() / 2].second)
      << "the outline is a plain rounded rectangle";
}

TEST_F(SamplePackage, EditPlaceFramesTheNativeEditField) {
  const Picture frame = Look("Static Images", "EditPlace", "Normal");
  // One pixel wider than the field on every side, that is (55,105)-(420,126).
  const Rect around{kEditField.left - 1, kEditField.top - 1, kEditField.right + 1, kEditField.bottom + 1};
  // Fatal, since the pixel reads below index the picture without a bounds check and need the whole
  // area inside it.
  ASSERT_TRUE(frame.rect.Holds(around)) << frame.rect;
  for (int x = around.left; x < around.right; ++x) {
    EXPECT_TRUE(frame.Solid(x, around.top) && frame.Solid(x, around.bottom - 1)) << "x " << x;
  }
  for (int y = around.top; y < around.bottom; ++y) {
    EXPECT_TRUE(frame.Solid(around.left, y) && frame.Solid(around.right - 1, y)) << "y " << y;
  }
  // Where the skin still paints inside the field it must look like the field.
  for (int y = kEditField.top; y < kEditField.bottom; ++y) {
    for (int x = kEditField.left; x < kEditField.right; ++x) {
      // Only the three colour planes are compared, not the alpha. The ASSERT stops at the first
      // wrong pixel instead of reporting thousands.
      for (unsigned plane = 0; plane < 3; ++plane) {
        ASSERT_EQ(frame.At(plane, x, y), kEditBackground[plane]) << x << "," << y;
      }
    }
  }
}

// Whole rectangles are compared, so even a fully transparent margin may not reach into the field.
// EditPlace is not in the list because it surrounds the field by design and has its own test.
TEST_F(SamplePackage, NothingElseOnTheDestinationPageCoversTheEditField) {
  const std::vector<std::pair<const char*, std::vector<const char*>>> page = {
      {"Static Texts>Header", {"Normal"}},
      {"Static Images>LineTop", {"Normal"}},
      {"Static Images>LineBottom", {"Normal"}},
      {"Static Images>LineMiddle", {"Normal"}},
      {"Static Texts>SetupTxtDest", {"Normal"}},
      {"Static Texts>SetupTxtSpace", {"Normal"}},
      {"Static Texts>SetupTxtAddIcons", {"Normal"}},
      {"Static Texts>SetupTxtNotes", {"Normal"}},
      {"Buttons>Cancel", {"Normal", "Highlighted", "Pressed"}},
      {"Buttons>Browse", {"Normal", "Highlighted", "Pressed"}},
      {"Buttons>ReadMe", {"Normal", "Highlighted", "Pressed"}},
      {"Buttons>Install", {"Normal", "Highlighted", "Pressed"}},
      {"Check Boxes>AddIcons", {"Normal On", "Normal Off", "Highlighted On", "Highlighted Off",
                                "Pressed On", "Pressed Off"}},
      {"Static Images>Cooler", {"Normal"}},
  };
  for (const auto& [control, looks] : page) {
    for (const char* look : looks) {
      Picture picture;
      const std::string path = std::string("UIResources>") + control + ">" + look;
      // Skipping hides nothing about the Normal looks: the first test already demands them.
      if (!Load(path, picture)) continue;  // an optional look that is not there
      EXPECT_FALSE(picture.rect.Meets(kEditField)) << path << " " << picture.rect;
    }
  }
}

TEST_F(SamplePackage, EverythingTheUserClicksLiesInsideTheDisplay) {
  const Rect display = Place("Static Images", "LCD", "Normal");
  for (const char* button : {"Cancel", "Agree", "Install", "ReadMe", "Back", "Browse", "Finish"}) {
    const Picture mask = Look("Buttons", button, "Data");
    ASSERT_EQ(mask.planes, qxskin::kMaskPlanes) << button;
    // Counted so that an empty mask cannot pass: without solid pixels the loop would check
    // nothing.
    int solid = 0;
    for (int y = mask.rect.top; y < mask.rect.bottom; ++y) {
      for (int x = mask.rect.left; x < mask.rect.right; ++x) {
        // Only pixels that react to a click must lie on the display; the mask's rectangle may
        // reach beyond it.
        if (!mask.Solid(x, y)) continue;
        ++solid;
        ASSERT_TRUE(display.Holds(x, y)) << button << " at " << x << "," << y;
      }
    }
    EXPECT_GT(solid, 0) << button << " cannot be clicked";
  }
  const Picture box = Look("Check Boxes", "AddIcons", "Data");
  for (int y = box.rect.top; y < box.rect.bottom; ++y) {
    for (int x = box.rect.left; x < box.rect.right; ++x) {
      if (box.Solid(x, y)) {
        ASSERT_TRUE(display.Holds(x, y)) << "AddIcons at " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(display.Holds(Track())) << Track();
}

TEST_F(SamplePackage, AgreementAreaShowsTwentyOneLinesBesideItsScrollBar) {
  FontMetrics font;
  ASSERT_TRUE(Metrics("Vdn_10_Regular", font));
  const Rect text = Place("Static Texts", "BigText", "Normal");
  const int height = text.bottom - text.top;
  // Line k starts at pen y 14 k; its glyphs reach ascent + descent below it.
  EXPECT_GE(height, (kPageLines - 1) * kBodyLineSpacing + font.ascent + font.descent)
      << "the last of the 21 lines is cut";
  EXPECT_LE(height, kPageLines * kBodyLineSpacing + font.ascent + font.letterTop)
      << "the letters of a 22nd line show";

  // Starts at 0, so a value that could not be read does not pass as vertical.
  uint8_t vertical = 0;
  EXPECT_TRUE(s_storage->GetByte("UIResources>Scroll Bars>AgreementScroll>Is Vertical", vertical));
  EXPECT_EQ(vertical, 1);
  const Rect track = Track();
  EXPECT_EQ(track.top, text.top);
  EXPECT_EQ(track.bottom, text.bottom);
  // Equality is allowed, because the text's right edge is already outside the text.
  EXPECT_GE(track.left, text.right) << "the track overlaps the text";
}

// Buttons that replace one another must match in picture and in click mask, or the button would
// jump or react beside its picture when the wizard swaps them.
TEST_F(SamplePackage, ButtonsThatTakeTurnsShareOnePlace) {
  const std::vector<std::vector<const char*>> groups = {{"Agree", "ReadMe", "Back"},
                                                        {"Install", "Finish"}};
  for (const auto& group : groups) {
    for (const char* look : {"Normal", "Data"}) {
      // The first of the group is the measure for the others; comparing it with itself is
      // harmless.
      const Rect first = Place("Buttons", group[0], look);
      for (const char* other : group) {
        EXPECT_EQ(Place("Buttons", other, look), first) << other << ">" << look;
      }
    }
  }
}

TEST_F(SamplePackage, ProgressPanelTakesTheButtonRowAndLeavesFinishFree) {
  // The rectangle decides which controls the panel spans, the alpha what shows through it; both
  // are checked.
  const Picture cover = Look("Static Images", "ProgCover", "Normal");
  for (const char* button : {"Cancel", "Agree", "ReadMe", "Back"}) {
    EXPECT_TRUE(cover.rect.Holds(Place("Buttons", button, "Normal"))) << button;
  }
  EXPECT_FALSE(cover.rect.Meets(Place("Buttons", "Finish", "Normal")));
  EXPECT_TRUE(cover.rect.Holds(Place("Static Texts", "InstStatus", "Normal")));
  // The bar is created before the panel and so lies beneath it: the panel must
  // be clear wherever the bar has ink.
  const Picture bar = Look("Progresses", "Progress", "Normal");
  EXPECT_TRUE(cover.rect.Holds(bar.rect)) << bar.rect;
  int ink = 0;
  for (int y = bar.rect.top; y < bar.rect.bottom; ++y) {
    for (int x = bar.rect.left; x < bar.rect.right; ++x) {
      if (!bar.Solid(x, y)) continue;
      ++ink;
      // Exactly 0 is required, not merely below the solid threshold, as even a faint panel pixel
      // would tint the bar. Bar pixels at or below the threshold are not checked.
      ASSERT_EQ(cover.Cover(x, y), 0) << "the panel covers the bar at " << x << "," << y;
    }
  }
  // A bar without ink would make the loop above prove nothing.
  EXPECT_GT(ink, 0);
}

// The map gives each column the point at which it fills. The values must be the same down a column
// and must not fall from left to right: 1, 1, 2 is fine, while 1, 3, 2 fails at the third column.
TEST_F(SamplePackage, ProgressMapFillsLeftToRight) {
  const Picture bar = Look("Progresses", "Progress", "Normal");
  const Picture map = Look("Progresses", "Progress", "Data");
  ASSERT_EQ(map.planes, qxskin::kMaskPlanes);
  ASSERT_TRUE(map.rect.Holds(bar.rect)) << map.rect;
  int previous = 0;
  for (int x = map.rect.left; x < map.rect.right; ++x) {
    // The top row stands for the column; the loop below holds the other rows to it.
    const int column = map.At(0, x, map.rect.top);
    for (int y = map.rect.top; y < map.rect.bottom; ++y) {
      ASSERT_EQ(map.At(0, x, y), column) << "the map varies down column " << x;
    }
    EXPECT_GE(column, previous) << "column " << x << " fills before the one left of it";
    previous = column;
  }
  // Empty at the start of a run, full only at its end.
  EXPECT_GT(map.At(0, map.rect.left, map.rect.top), 0);
  // After the loop this is the value of the rightmost column.
  EXPECT_EQ(previous, 255);
}

// The map sorts the thumb's rows into a leading part, a repeated middle and a trailing part,
// marked by 255 in planes 0, 2 and 1. Only its leftmost column is read.
TEST_F(SamplePackage, ThumbStretchesFromItsSegmentMap) {
  const Picture data = Look("Scroll Bars", "AgreementScroll", "Thumb_Data");
  ASSERT_EQ(data.planes, qxskin::kImagePlanes);
  int lead = 0, repeat = 0, trail = 0;
  for (int y = data.rect.top; y < data.rect.bottom; ++y) {
    lead += data.At(0, data.rect.left, y) == 255;
    trail += data.At(1, data.rect.left, y) == 255;
    repeat += data.At(2, data.rect.left, y) == 255;
  }
  // Without a repeated row there would be nothing to stretch.
  EXPECT_GE(repeat, 1);
  const Rect track = Track();
  for (const char* look : {"Thumb_Normal", "Thumb_Highlighted", "Thumb_Pressed"}) {
    const Picture thumb = Look("Scroll Bars", "AgreementScroll", look);
    // Every row of the thumb must belong to one part: 6 leading, 4 repeated and 6 trailing rows
    // need a thumb 16 high.
    EXPECT_EQ(lead + repeat + trail, thumb.Height()) << look;
    // The two ends are not stretched, so together they are the shortest thumb, 12 rows in that
    // example, and must fit in the track.
    EXPECT_LE(lead + trail, track.bottom - track.top) << look;
    // Every repeated row is the same, so the thumb shows no seam at any length.
    const int first = thumb.rect.top + lead;
    // Starts at the second repeated row, as the first is the one compared against. The parts are
    // taken to follow each other from the top as lead, repeat, trail.
    for (int y = first + 1; y < first + repeat; ++y) {
      for (unsigned plane = 0; plane < qxskin::kImagePlanes; ++plane) {
        for (int x = thumb.rect.left; x < thumb.rect.right; ++x) {
          ASSERT_EQ(thumb.At(plane, x, y), thumb.At(plane, x, first)) << look << " row " << y;
        }
      }
    }
  }
}

// skin.toml places every picture where the layout that drew it says.
TEST_F(SamplePackage, PicturesSitWhereTheLayoutPutsThem) {
  std::vector<SkinLayoutRow> rows;
  std::string error;
  ASSERT_TRUE(ReadSkinLayout(SourcePath("skins/default/layout"), rows, error)) << error;
  // An empty layout would let the loop pass without looking at a single picture.
  ASSERT_FALSE(rows.empty());
  for (const SkinLayoutRow& row : rows) {
    Picture picture;
    const std::string path = row.PackagePath();
    ASSERT_TRUE(Load(path, picture)) << path;
    // The parentheses are needed: braces do not protect commas from the preprocessor, which would
    // split the rectangle into several macro arguments.
    EXPECT_EQ(picture.rect, (Rect{row.left, row.top, row.right, row.bottom})) << path;
  }
}

// Every picture also comes at double resolution, so that at 200 % nothing of
// the skin is enlarged: the same kind of block at the doubled place.
TEST_F(SamplePackage, EveryPictureComesAtDoubleResolution) {
  std::vector<SkinLayoutRow> rows;
  std::string error;
  ASSERT_TRUE(ReadSkinLayout(SourcePath("skins/default/layout"), rows, error)) << error;
  for (const SkinLayoutRow& row : rows) {
    Picture single, doubled;
    const std::string path = row.PackagePath();
    // The single picture is loaded only for its plane count; the place is taken from the layout
    // row.
    ASSERT_TRUE(Load(path, single)) << path;
    ASSERT_TRUE(Load(path + "@2x", doubled)) << path << "@2x";
    // Edges are doubled, not just sizes: (10,20)-(30,40) becomes (20,40)-(60,80).
    EXPECT_EQ(doubled.rect, (Rect{2 * row.left, 2 * row.top, 2 * row.right, 2 * row.bottom})) << path;
    EXPECT_EQ(doubled.planes, single.planes) << path;
  }
}

}  // namespace

namespace {

// The wizard shows its texts line by line as the package holds them, laid out
// by qxpack: every line of the sample's texts must fit the width of its area,
// and the notes its height.
TEST_F(SamplePackage, SampleTextsFitTheirAreas) {
  CQXF_Font font;
  FontMetrics metrics;
  ASSERT_TRUE(LoadFont("Vdn_10_Regular", font) && Metrics("Vdn_10_Regular", metrics));
  // `value` is the package path of the text, `text` the static text whose Normal picture gives the
  // area, and startX and startY the inset at which the first line begins.
  struct Area {
    const char* value;
    const char* text;
    int startX;
    int startY;
  };
  for (const Area& area : {Area{"Product>Agreement", "BigText", 0, 0}, Area{"Product>ReadMe", "BigText", 0, 0},
                           Area{"Product>Notes", "SetupTxtNotes", 5, 15}}) {
    const Rect place = Place("Static Texts", area.text, "Normal");
    std::istringstream lines(Text(area.value));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      // With CR LF line ends getline leaves the CR in place, and it would be measured as part of
      // the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      int32_t width = 0, height = 0;
      // Lines are measured one at a time, so `width` belongs to this line and the message can name
      // it.
      ASSERT_TRUE(font.Measure(reinterpret_cast<const uint8_t*>(line.data()),
                               static_cast<uint32_t>(line.size()), kBodyLineSpacing, width, height));
      EXPECT_LE(area.startX + width, place.right - place.left)
          << area.value << " line " << count + 1 << " is cut: " << line;
      ++count;
    }
    // Only the notes are limited in height; the two long texts share the area with the scroll bar.
    // Four lines with an ascent of 11 and a descent of 3 end at 15 + 3 * 14 + 14 = 71.
    if (std::string(area.text) == "SetupTxtNotes") {
      EXPECT_LE(area.startY + (count - 1) * kBodyLineSpacing + metrics.ascent + metrics.descent,
                place.bottom - place.top)
          << "the notes run out of their area";
    }
  }
}

TEST_F(SamplePackage, SampleProposesTheHostPluginFolderAndDeploysItsFiles) {
  // The defaults text is read by key; "PL" after "Path:" means the host's plug-in folder.
  const std::string defaults = Text("Product>Defaults");
  const size_t key = defaults.find("Path:");
  ASSERT_NE(key, std::string::npos) << defaults;
  // The 5 skips "Path:" itself, so the two letters must follow the colon directly.
  EXPECT_EQ(defaults.substr(key + 5, 2), "PL");

  uint32_t files = 0;
  ASSERT_TRUE(s_storage->GetDWord("Product>Deploy>TotalFiles", files));
  std::vector<std::string> captions, folders;
  // The entries are numbered from 1 with at least two digits: icon_01, folder_01, icon_02.
  for (uint32_t i = 1; i <= files; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%02u", i);
    captions.push_back(Text(std::string("Product>Deploy>icon_") + number));
    folders.push_back(Text(std::string("Product>Deploy>folder_") + number));
  }
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Read Me"), 1);
  // Exactly one file goes into a named folder; the others leave theirs empty.
  EXPECT_EQ(std::count_if(folders.begin(), folders.end(), [](const std::string& f) { return !f.empty(); }), 1);

  // Typographic quotes arrive as their Windows-1252 bytes.
  const std::string agreement = Text("Product>Agreement");
  // 0x93 is the opening double quote and 0x94 the closing one.
  EXPECT_NE(agreement.find('\x93'), std::string::npos);
  EXPECT_NE(agreement.find('\x94'), std::string::npos);
}

}  // namespace
