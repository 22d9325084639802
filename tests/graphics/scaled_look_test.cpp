/*
 * Checks how a skin picture, mask, map or font is chosen and resized for a screen's DPI. Each test
 * packs small hand-made blocks into a container, opens it from memory and reads a look back
 * through UnpackLookAt, directly or by way of a layer. 96 DPI is the 1× size and names ending in
 * "@2x" hold the double size. The values of the 1× and 2× blocks differ, so the numbers that come
 * out show both the source chosen and the way it was resized.
 */
#include "graphics/scaled_look.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "graphics/display_scale.h"
#include "graphics/font.h"
#include "graphics/layer.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "tests/graphics/font_fixture.h"
#include "tests/graphics/package_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qxschema::LookForm;

// An unpacked look block: the rectangle, then the planes row by row.
Bytes LookBlock(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                const Bytes& body) {
  // The edges are 16-bit big-endian numbers, right and bottom exclusive: (0, 0, 2, 1) describes 2
  // × 1 pixels. The body is appended unchecked, so tests can also build blocks whose length does
  // not fit the rectangle.
  Bytes out(qxskin::kImageHeaderSize);
  qxskin::WriteBE16(out.data() + qxskin::kImageLeftOffset, left);
  qxskin::WriteBE16(out.data() + qxskin::kImageTopOffset, top);
  qxskin::WriteBE16(out.data() + qxskin::kImageRightOffset, right);
  qxskin::WriteBE16(out.data() + qxskin::kImageBottomOffset, bottom);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The body of an opaque grey picture whose rows all read `row`.
Bytes GreyRows(const Bytes& row, uint32_t rows) {
  // Three equal colour planes are followed by one of alpha 255. GreyRows({10, 200}, 1) gives 10
  // 200, 10 200, 10 200, 255 255: eight bytes for two pixels.
  Bytes body;
  for (uint32_t k = 0; k < 3; ++k)
    for (uint32_t j = 0; j < rows; ++j) body.insert(body.end(), row.begin(), row.end());
  body.insert(body.end(), row.size() * rows, 255);
  return body;
}

// The parsed rectangle and the bytes after the header, kept apart so that tests can check place
// and pixels separately.
struct Unpacked {
  qxskin::ImageRect rect{};
  Bytes body;
};

class ScaledLookTest : public ::testing::Test {
protected:
  void Open(const std::vector<std::pair<std::string, Bytes>>& looks) {
    std::vector<std::pair<std::string, Bytes>> packed;
    for (const auto& [name, block] : looks) packed.push_back({name, PackBlock(block)});
    // Kept as a member declared before m_storage, so the bytes given to OpenMemory outlive the
    // storage. Open has to run before Read.
    m_package = SkinPackage(packed);
    ASSERT_TRUE(m_storage.OpenMemory(m_package.data(), static_cast<uint32_t>(m_package.size())));
  }

  // Unpacks one look from the "Skin" folder and splits it into rectangle and body. On failure it
  // returns false and leaves look and m_raw as they were.
  bool Read(const char* name, LookForm form, uint32_t dpi, Unpacked& look,
            uint16_t* error = nullptr) {
    CQXF_Mem out;
    CQXF_ErrorManager failure;
    const bool ok = qxgfx::UnpackLookAt(m_storage, CQXF_String("Skin>") + name, form, dpi, out,
                                        failure);
    // Copied before the early return, since the failing reads are the ones whose code is wanted.
    if (error) *error = failure.GetError();
    if (!ok) return false;
    m_raw.assign(out.GetData(), out.GetData() + out.GetSize());
    EXPECT_TRUE(qxskin::ReadImageRect(out.GetData(), out.GetSize(), 1, look.rect));
    look.body.assign(m_raw.begin() + qxskin::kImageHeaderSize, m_raw.end());
    return true;
  }

  Bytes m_package;
  CQXF_Storage m_storage;
  Bytes m_raw;  // the last block read, header included
};

// A 1× picture of 2 × 1 pixels at (0, 0) whose 2× version holds other
// greys, so that every result shows which one it came from.
const Bytes kSingle = LookBlock(0, 0, 2, 1, GreyRows({10, 200}, 1));
// Twice the width and height of kSingle, so both describe the same area on the screen.
const Bytes kDouble = LookBlock(0, 0, 4, 2, GreyRows({0, 90, 180, 240}, 2));

TEST_F(ScaledLookTest, EachScaleReadsTheNearestSetAtOrAboveIt) {
  Open({{"Both", kSingle}, {"Both@2x", kDouble}, {"Single", kSingle}});
  struct Case {
    const char* name;
    uint32_t dpi;
    qxskin::ImageRect rect;
    Bytes row;  // the red plane's first row
  };
  // At 144 DPI the double set shrinks to 3/4, so each result column covers 4/3 source columns: the
  // first is (0 + 90 / 3) / (4/3) = 22.5, rounded to 23. At 120 DPI the factor is 5/8: the right
  // edge 4 becomes 2.5, rounded to 3, and the bottom edge 2 becomes 1.25, rounded to 1. At 288 DPI
  // each result column covers 2/3 of a source column, so the second one lies half in 0 and half in
  // 90 and becomes 45.
  const Case cases[] = {
      // 4 → 3 columns: thirds of the neighbours' areas.
      {"Both", 144, {0, 0, 3, 2}, {23, 135, 225}},
      {"Both", 120, {0, 0, 3, 1}, {23, 135, 225}},
      // Beyond 200 % the double set is the largest there is.
      {"Both", 288, {0, 0, 6, 3}, {0, 45, 90, 180, 210, 240}},
      // Without a double set the 1× picture is enlarged.
      {"Single", 144, {0, 0, 3, 2}, {10, 105, 200}},
      {"Single", 192, {0, 0, 4, 2}, {10, 10, 200, 200}},
  };
  for (const Case& c : cases) {
    Unpacked look;
    ASSERT_TRUE(Read(c.name, LookForm::kImage, c.dpi, look)) << c.name << " at " << c.dpi;
    EXPECT_EQ(look.rect.left, c.rect.left) << c.name << " at " << c.dpi;
    EXPECT_EQ(look.rect.top, c.rect.top) << c.name << " at " << c.dpi;
    EXPECT_EQ(look.rect.right, c.rect.right) << c.name << " at " << c.dpi;
    EXPECT_EQ(look.rect.bottom, c.rect.bottom) << c.name << " at " << c.dpi;
    const size_t w = c.row.size(), plane = w * (look.rect.bottom - look.rect.top);
    // Red, green, blue and alpha, each w bytes wide and as high as the scaled rectangle.
    ASSERT_EQ(look.body.size(), 4 * plane) << c.name << " at " << c.dpi;
    EXPECT_EQ(Bytes(look.body.begin(), look.body.begin() + w), c.row) << c.name << " at " << c.dpi;
    EXPECT_EQ(look.body.back(), 255) << "opaque stays opaque";
  }
}

TEST_F(ScaledLookTest, At96And192TheStoredBlockComesBackAsItIs) {
  // A body longer than its rectangle is what a 1× reader accepts today.
  Bytes longer = kSingle;
  longer.push_back(77);
  Open({{"Both", longer}, {"Both@2x", kDouble}});
  Unpacked look;
  // No resizing is needed at these two scales. Comparing m_raw includes the header, and the extra
  // byte 77 would be lost if the block were rebuilt from its rectangle.
  ASSERT_TRUE(Read("Both", LookForm::kImage, 96, look));
  EXPECT_EQ(m_raw, longer);
  ASSERT_TRUE(Read("Both", LookForm::kImage, 192, look));
  EXPECT_EQ(m_raw, kDouble);
}

TEST_F(ScaledLookTest, MasksAndMapsKeepTheirValues) {
  // A mask of three columns, the middle one outside; edges at x = 1 and 4.
  const Bytes mask = LookBlock(1, 0, 4, 1, {255, 0, 255});
  const Bytes map = LookBlock(0, 0, 2, 1, {40, 200});
  // Neither row is a resized form of the other, so a result also tells which map it was read from.
  const Bytes map2x = LookBlock(0, 0, 4, 2, {30, 60, 190, 220, 30, 60, 190, 220});
  Open({{"Mask", mask}, {"Map", map}, {"Map@2x", map2x}});
  struct Case {
    const char* name;
    LookForm form;
    uint32_t dpi;
    uint16_t left, right, rows;
    Bytes row;
  };
  // Values are picked, never mixed: the expected rows hold only stored numbers. They fit taking
  // the source column under the centre of each result column. For "Map" at 288 DPI, column 2 of 6
  // lies at 2.5 × 4 / 6 = 1.67, so it takes source column 1, value 60. For "Mask" at 144 DPI the
  // left edge 1 becomes 1.5, rounded to 2, and the right edge 4 becomes 6.
  const Case cases[] = {
      {"Mask", LookForm::kMask, 144, 2, 6, 2, {255, 0, 0, 255}},
      {"Mask", LookForm::kMask, 192, 2, 8, 2, {255, 255, 0, 0, 255, 255}},
      {"Map", LookForm::kMap, 144, 0, 3, 2, {30, 190, 220}},
      {"Map", LookForm::kMap, 288, 0, 6, 3, {30, 60, 60, 190, 220, 220}},
  };
  for (const Case& c : cases) {
    Unpacked look;
    ASSERT_TRUE(Read(c.name, c.form, c.dpi, look)) << c.name << " at " << c.dpi;
    EXPECT_EQ(look.rect.left, c.left) << c.name << " at " << c.dpi;
    EXPECT_EQ(look.rect.right, c.right) << c.name << " at " << c.dpi;
    ASSERT_EQ(look.body.size(), c.row.size() * c.rows) << "one plane";
    // Rows are compared one by one, since a one-row source has to be repeated in full for each row
    // of the result.
    for (uint16_t j = 0; j < c.rows; ++j) {
      EXPECT_EQ(Bytes(look.body.begin() + j * c.row.size(),
                      look.body.begin() + (j + 1) * c.row.size()),
                c.row)
          << c.name << " at " << c.dpi << " row " << j;
    }
  }
}

TEST_F(ScaledLookTest, ADoubleLookThatDoesNotFitItsLayoutIsPassedOver) {
  // A 4 × 2 picture needs 4 × 4 × 2 = 32 bytes; this one has 31.
  Bytes shortBody = kDouble;
  shortBody.pop_back();
  // "Odd@2x" has a complete body, but its left edge 1 would be half a pixel at 1×. Both names have
  // a good 1× look to fall back on.
  Open({{"Short", kSingle},
        {"Short@2x", shortBody},
        {"Odd", kSingle},
        {"Odd@2x", LookBlock(1, 0, 5, 2, GreyRows({0, 90, 180, 240}, 2))}});
  for (const char* name : {"Short", "Odd"}) {
    Unpacked look;
    // The damaged double look is not reported: the read succeeds as if there were only the 1× one.
    ASSERT_TRUE(Read(name, LookForm::kImage, 192, look)) << name;
    EXPECT_EQ(look.body, GreyRows({10, 10, 200, 200}, 2)) << name << ": the 1× picture enlarged";
  }
}

TEST_F(ScaledLookTest, ABadOneTimesLookOrScaleIsAClearError) {
  Bytes shortBody = kSingle;
  shortBody.pop_back();
  Open({{"Short", shortBody}, {"Far", LookBlock(30000, 0, 30002, 1, GreyRows({1, 2}, 1))}});
  struct Case {
    const char* name;
    uint32_t dpi;
    uint16_t error;
  };
  // "Short" gives two different errors: at scale 0 the invalid argument is reported instead of the
  // damaged block. "Far" has a complete body, so only its scaled position, 30000 × 3, can make it
  // fail.
  const Case cases[] = {
      {"Missing", 96, qxerr::kNoSuchPath},
      {"Missing", 144, qxerr::kNoSuchPath},
      {"Short", 144, qxerr::kSkinValueMissing},
      {"Short", 0, qxerr::kInvalidArgument},
      {"Far", 288, qxerr::kInvalidArgument},  // x = 90000 does not fit a header
  };
  for (const Case& c : cases) {
    Unpacked look;
    uint16_t error = 0;
    EXPECT_FALSE(Read(c.name, LookForm::kImage, c.dpi, look, &error)) << c.name << " at " << c.dpi;
    EXPECT_EQ(error, c.error) << c.name << " at " << c.dpi;
  }
}

// Calls the scaling step directly, without the search for a look. Here the odd double block is an
// error, while a read through UnpackLookAt falls back to the 1× look.
TEST(ScaleLookBlock, ADoubleBlockWithAnOddEdgeIsRefused) {
  const Bytes odd = LookBlock(1, 0, 5, 2, GreyRows({0, 90, 180, 240}, 2));
  CQXF_Mem out;
  CQXF_ErrorManager failure;
  EXPECT_FALSE(qxgfx::ScaleLookBlock(odd.data(), static_cast<uint32_t>(odd.size()), LookForm::kImage,
                                     true, 144, out, failure));
  EXPECT_EQ(failure.GetError(), qxerr::kSkinValueMissing);
  // The same block as a 1× one has a place at every scale.
  ASSERT_TRUE(qxgfx::ScaleLookBlock(odd.data(), static_cast<uint32_t>(odd.size()), LookForm::kImage,
                                    false, 144, out, failure));
  qxskin::ImageRect rect;
  ASSERT_TRUE(qxskin::ReadImageRect(out.GetData(), out.GetSize(), 4, rect));
  EXPECT_EQ(rect.left, 2);   // 1.5 rounds up
  EXPECT_EQ(rect.right, 8);  // 7.5 rounds up
}

TEST_F(ScaledLookTest, ALayerLoadsThePictureAndPlaceOfItsScale) {
  Open({{"Both", LookBlock(3, 1, 5, 2, GreyRows({10, 200}, 1))},
        {"Both@2x", LookBlock(6, 2, 10, 4, GreyRows({0, 90, 180, 240}, 2))}});
  CQXF_Layer layer;
  ASSERT_TRUE(layer.LoadImageBlock(m_storage, "Skin>Both", 192)) << layer.GetError();
  // At 192 DPI the double block's own rectangle is used unchanged.
  EXPECT_EQ(layer.GetBounds(), (QXRect{6, 2, 10, 4}));
  // Pixel coordinates count from the layer's own corner, not from its place: column 2 of row 1 is
  // the third grey, 180.
  EXPECT_EQ(*layer.GetPixelPtr(2, 1), 180);
  ASSERT_TRUE(layer.LoadImageBlock(m_storage, "Skin>Both", 144)) << layer.GetError();
  // Each edge is scaled by itself: 6, 2, 10 and 4 times 3/4 give 4.5, 1.5, 7.5 and 3, so the layer
  // is 3 × 1 pixels.
  EXPECT_EQ(layer.GetBounds(), (QXRect{5, 2, 8, 3}));  // 4.5 and 1.5 round up
  // Without a DPI argument the 1× look is loaded, replacing what the same layer held before.
  ASSERT_TRUE(layer.LoadImageBlock(m_storage, "Skin>Both")) << layer.GetError();
  EXPECT_EQ(layer.GetBounds(), (QXRect{3, 1, 5, 2}));
  EXPECT_EQ(*layer.GetPixelPtr(1, 0), 200);
}

TEST(ScaledFontTest, AScaleReadsItsOwnFontOrElseThe96DpiOne) {
  // "UIResources" > "Fonts" > the 96-DPI font "Body" and its 150 % rendering.
  const Bytes small = TinyFont(), large = MakeFont(65, 66, {{'A', {0, 1, -9, 6, 9, Bytes(54, 255)}}});
  ContainerBuilder b;
  b.Add(qxfmt::kKindFolder, qxfmt::kTopLevelParent, 1, qxschema::kSkinRoot);
  b.Add(qxfmt::kKindFolder, 1, 2, qxschema::kFontsFolder);
  b.Add(qxfmt::kKindBlock, 2, 3, "Body", ContainerBuilder::Sized(PackBlock(small)));
  b.Add(qxfmt::kKindBlock, 2, 4, "Body@150", ContainerBuilder::Sized(PackBlock(large)));
  // A string under the right name: an entry that is not a block must not be taken for the 200 %
  // font.
  b.Add(qxfmt::kKindString, 2, 5, "Body@200", ContainerBuilder::Text("not a font"));
  const Bytes package = b.Build();
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(package.data(), static_cast<uint32_t>(package.size())));
  struct Case {
    uint32_t dpi;
    const char* path;
  };
  // The suffix is the percentage, 144 × 100 / 96 = 150. Unlike pictures, fonts are not taken from
  // the nearest larger set: 288 DPI has no entry of its own and gets "Body", not "Body@150".
  const Case cases[] = {{96, "UIResources>Fonts>Body"},
                        {144, "UIResources>Fonts>Body@150"},
                        {192, "UIResources>Fonts>Body"},
                        {288, "UIResources>Fonts>Body"}};
  for (const Case& c : cases) {
    const CQXF_String path = qxgfx::FontPathAt(storage, "Body", c.dpi);
    EXPECT_STREQ(path.GetBuffer(), c.path) << c.dpi;
    CQXF_Font font;
    EXPECT_TRUE(font.Load(storage, path)) << c.dpi;
    EXPECT_EQ(font.GetLastChar(), c.dpi == 144 ? 'B' : 'C') << c.dpi;
  }
}

}  // namespace
