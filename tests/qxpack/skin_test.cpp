#include "tools/qxpack/lib/skin.h"

#include <gtest/gtest.h>

#include "graphics/font.h"
#include "tests/qxpack/test_data.h"

namespace qxpack {
namespace {

const SkinElement* FindControl(const Skin& skin, const std::string& name) {
  for (const SkinElement& control : skin.Controls()) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

uint32_t Number(const SkinElement& element, const std::string& name) {
  for (const SkinNumber& number : element.numbers) {
    if (number.name == name) return number.value;
  }
  ADD_FAILURE() << "no number " << name;
  return 0;
}

TEST(Skin, ReadsTheFixture) {
  Skin skin;
  Problem problem;
  ASSERT_TRUE(skin.Load(test::DataDir() / "skin", problem)) << problem.Format();
  EXPECT_EQ(skin.WindowWidth(), 64u);
  EXPECT_EQ(skin.WindowHeight(), 48u);
  EXPECT_EQ(skin.Window().Folder(), "UIResources>Windows>Main");
  ASSERT_NE(skin.Window().FindLook("Drag_Area"), nullptr);
  EXPECT_EQ(skin.Window().FindLook("Drag_Area")->form, LookForm::kMask);
  EXPECT_EQ(skin.Window().FindLook("Drag_Area")->plane[0], 255);
  EXPECT_EQ(skin.Controls().size(), 10u);

  const SkinElement* agree = FindControl(skin, "Agree");
  ASSERT_NE(agree, nullptr);
  EXPECT_EQ(agree->Folder(), "UIResources>Buttons>Agree");
  const SkinLook* mask = agree->FindLook("Data");
  ASSERT_NE(mask, nullptr);
  // The mask comes from the PNG's alpha channel, columns 1 to 14 solid.
  EXPECT_EQ(mask->plane[0], 0);
  EXPECT_EQ(mask->plane[1], 255);
  EXPECT_EQ(mask->left, 4);
  EXPECT_EQ(mask->top, 30);
  EXPECT_EQ(agree->FindLook("Normal")->Encode().size(), 8u + 4 * 16 * 8);

  const SkinElement* option = FindControl(skin, "Option");
  EXPECT_EQ(option->Folder(), "UIResources>Radio Buttons>Option");
  EXPECT_EQ(Number(*option, "Group ID"), 3u);

  const SkinElement* scroll = FindControl(skin, "AgreementScroll");
  EXPECT_EQ(Number(*scroll, "Is Vertical"), 1u);
  EXPECT_EQ(Number(*scroll, "Rect Bottom"), 38u);
  EXPECT_EQ(scroll->FindLook("Thumb_Data")->form, LookForm::kImage);

  const SkinElement* progress = FindControl(skin, "Progress");
  EXPECT_EQ(progress->Folder(), "UIResources>Progresses>Progress");
  const SkinLook* map = progress->FindLook("Data");
  EXPECT_EQ(map->form, LookForm::kMap);
  EXPECT_EQ(map->plane[0], 0);
  EXPECT_EQ(map->plane[39], 255);

  const SkinElement* logo = FindControl(skin, "Logo");
  EXPECT_EQ(logo->FindLook("Normal")->left, 4);
  EXPECT_EQ(logo->FindLook("Normal")->top, 10);

  const SkinElement* edit = FindControl(skin, "EditPlace");
  EXPECT_EQ(edit->Folder(), "UIResources>Edits>EditPlace");
  EXPECT_TRUE(edit->looks.empty());
  EXPECT_EQ(Number(*edit, "Rect Right"), 40u);

  const SkinElement* zoom = FindControl(skin, "Zoom");
  EXPECT_EQ(Number(*zoom, "Data_NumPoints"), 4u);
  EXPECT_EQ(Number(*zoom, "Data_ValueStart"), 0u);
  EXPECT_EQ(Number(*zoom, "Data_ValueEnd"), 100u);
  EXPECT_EQ(Number(*zoom, "Data_Value_0"), 60u);  // the one inner point with a value
  EXPECT_EQ(Number(*zoom, "HotSpot_X"), 22u);
  const std::vector<uint8_t> coors = {0, 22, 0, 44, 0,  0, 30, 0, 44, 0,
                                      0, 38, 0, 44, 1,  0, 46, 0, 44, 0};
  EXPECT_EQ(zoom->rawPoints, coors);

  ASSERT_EQ(skin.Fonts().size(), 1u);
  EXPECT_EQ(skin.Fonts()[0].name, "Normal");
  EXPECT_EQ(skin.Fonts()[0].payload[4], 32);
  EXPECT_EQ(skin.Fonts()[0].payload[5], 255);  // every printable code by default
}

// Lines 1 to 3: a window every case can build on.
const char kHead[] = "[window]\nname = \"Main\"\nlooks = { Background = \"background.png\" }\n";

struct ErrorCase {
  const char* name;
  std::string body;
  const char* key;
  const char* message;
  int line;
};

void ExpectProblem(const ErrorCase& c, bool parseFails, unsigned jobs = 1) {
  Skin skin;
  Problem problem;
  const bool parsed = skin.Parse(kHead + c.body, "skin.toml", test::DataDir() / "skin", problem);
  if (parseFails) {
    EXPECT_FALSE(parsed) << c.name;
  } else {
    ASSERT_TRUE(parsed) << c.name << ": " << problem.Format();
    EXPECT_FALSE(skin.ReadReferencedFiles(problem, BlockCache(), jobs)) << c.name;
  }
  EXPECT_EQ(problem.file, "skin.toml") << c.name;
  EXPECT_EQ(problem.key, c.key) << c.name << ": " << problem.Format();
  EXPECT_NE(problem.message.find(c.message), std::string::npos) << c.name << ": " << problem.Format();
  EXPECT_EQ(problem.line, c.line) << c.name << ": " << problem.Format();
}

TEST(Skin, MistakesInSkinTomlNameTheKey) {
  const ErrorCase cases[] = {
      {"unknown window key", "colour = 1\n", "window.colour", "unknown key", 4},
      {"unknown kind", "[[control]]\nkind = \"knob\"\nname = \"K\"\n", "control[1].kind",
       "unknown kind", 5},
      {"unknown control key",
       "[[control]]\nkind = \"edit\"\nname = \"E\"\nsize = 3\n", "control[1].size", "unknown key", 7},
      {"unknown look",
       "[[control]]\nkind = \"button\"\nname = \"B\"\nposition = [0, 0]\n"
       "looks = { Normal = \"a.png\", Data = \"b.png\", Hover = \"c.png\" }\n",
       "control[1].looks.Hover", "has no such look", 8},
      {"required look missing",
       "[[control]]\nkind = \"button\"\nname = \"B\"\nposition = [0, 0]\n"
       "looks = { Normal = \"a.png\" }\n",
       "control[1].looks", "needs the look \"Data\"", 8},
      {"check box without Normal Off",
       "[[control]]\nkind = \"check box\"\nname = \"C\"\nposition = [0, 0]\n"
       "looks = { \"Normal On\" = \"a.png\", Data = \"b.png\" }\n",
       "control[1].looks", "needs the look \"Normal Off\"", 8},
      {"scroll bar without a thumb",
       "[[control]]\nkind = \"scroll bar\"\nname = \"S\"\nposition = [0, 0]\n"
       "looks = { Thumb_Data = \"a.png\" }\n"
       "values = { \"Rect Left\" = 1, \"Rect Top\" = 1, \"Rect Right\" = 2, \"Rect Bottom\" = 2 }\n",
       "control[1].looks", "at least one \"Thumb_\" look", 8},
      {"look without a place",
       "[[control]]\nkind = \"static image\"\nname = \"I\"\nlooks = { Normal = \"logo.png\" }\n",
       "control[1].looks.Normal", "has no place", 7},
      {"required value missing",
       "[[control]]\nkind = \"edit\"\nname = \"E\"\nvalues = { \"Rect Left\" = 1 }\n",
       "control[1].values", "needs the value \"Rect Top\"", 7},
      {"unknown value", "[[control]]\nkind = \"radio button\"\nname = \"R\"\nposition = [0, 0]\n"
       "looks = { \"Normal On\" = \"a\", \"Normal Off\" = \"b\", Data = \"c\" }\nvalues = { Group = 1 }\n",
       "control[1].values.Group", "has no such value", 9},
      {"value out of range", "[[control]]\nkind = \"edit\"\nname = \"E\"\n"
       "values = { \"Rect Left\" = 70000, \"Rect Top\" = 1, \"Rect Right\" = 2, \"Rect Bottom\" = 2 }\n",
       "control[1].values.\"Rect Left\"", "0 to 65535", 7},
      {"name with >", "[[control]]\nkind = \"edit\"\nname = \"A>B\"\n", "control[1].name", "\">\"", 6},
      {"same control twice",
       "[[control]]\nkind = \"static text\"\nname = \"T\"\n[[control]]\nkind = \"static text\"\nname = \"T\"\n",
       "control[2].name", "a second static text named \"T\"", 9},
      {"mask from an image", "[[control]]\nkind = \"static image\"\nname = \"I\"\n"
       "looks = { Normal = { file = \"logo.png\", position = [0, 0], from = \"grey\" } }\n",
       "control[1].looks.Normal.from", "only masks and maps", 7},
      {"slider end without a value", "[[control]]\nkind = \"slider\"\nname = \"Z\"\nposition = [0, 0]\n"
       "looks = { Data_HotZone = \"slider_zone.png\" }\nvalues = { HotSpot_X = 1, HotSpot_Y = 1 }\n"
       "points = [[1, 1, 0], [2, 2]]\n",
       "control[1].points[2]", "first and the last point need a value", 10},
      {"slider without points", "[[control]]\nkind = \"slider\"\nname = \"Z\"\nposition = [0, 0]\n"
       "looks = { Data_HotZone = \"slider_zone.png\" }\nvalues = { HotSpot_X = 1, HotSpot_Y = 1 }\n",
       "control[1].points", "missing", 4},
      {"points on a button", "[[control]]\nkind = \"edit\"\nname = \"E\"\npoints = []\n",
       "control[1].points", "unknown key", 7},
      {"font without size", "[[font]]\nname = \"F\"\nfile = \"x.ttf\"\n", "font[1].size", "missing", 4},
      {"font range", "[[font]]\nname = \"F\"\nfile = \"x.ttf\"\nsize = 9\nfirst = 200\nlast = 100\n",
       "font[1]", "first must not be above last", 4},
  };
  for (const ErrorCase& c : cases) ExpectProblem(c, true);
  Skin skin;
  Problem problem;
  EXPECT_FALSE(skin.Parse("[window]\nname = \"Main\"\nlooks = { Caption_Active = \"caption.png\" }\n",
                          "skin.toml", test::DataDir() / "skin", problem));
  EXPECT_EQ(problem.key, "window.looks");
  EXPECT_NE(problem.message.find("needs the look \"Background\""), std::string::npos);
}

TEST(Skin, MistakesFoundInTheFilesNameTheKey) {
  const ErrorCase cases[] = {
      {"missing PNG", "[[control]]\nkind = \"static image\"\nname = \"I\"\nposition = [0, 0]\n"
       "looks = { Normal = \"none.png\" }\n", "control[1].looks.Normal", "cannot open", 8},
      {"not a PNG", "[[control]]\nkind = \"static image\"\nname = \"I\"\nposition = [0, 0]\n"
       "looks = { Normal = \"skin.toml\" }\n", "control[1].looks.Normal", "not a PNG", 8},
      {"PNG does not fit its rectangle", "[[control]]\nkind = \"static image\"\nname = \"I\"\n"
       "looks = { Normal = { file = \"logo.png\", rect = [0, 0, 9, 8] } }\n",
       "control[1].looks.Normal", "the PNG is 8x8 but its rectangle is 9x8", 7},
      {"PNG outside the window", "[[control]]\nkind = \"static image\"\nname = \"I\"\nposition = [60, 0]\n"
       "looks = { Normal = \"logo.png\" }\n", "control[1].looks.Normal", "does not fit the 64x48 window", 8},
      {"mask from a colour PNG without alpha", "[[control]]\nkind = \"progress\"\nname = \"P\"\n"
       "position = [0, 0]\nlooks = { Normal = \"progress.png\", Data = \"progress.png\" }\n",
       "control[1].looks.Data", "not grey", 8},
      {"mask from alpha that is not there", "[[control]]\nkind = \"button\"\nname = \"B\"\n"
       "position = [0, 0]\nlooks = { Normal = \"agree_normal.png\", "
       "Data = { file = \"check_mask.png\", from = \"alpha\" } }\n",
       "control[1].looks.Data", "no alpha channel", 8},
      {"rectangle outside the window", "[[control]]\nkind = \"edit\"\nname = \"E\"\n"
       "values = { \"Rect Left\" = 1, \"Rect Top\" = 1, \"Rect Right\" = 65, \"Rect Bottom\" = 2 }\n",
       "control[1].values.\"Rect Right\"", "does not fit the 64x48 window", 7},
      {"rectangle turned over", "[[control]]\nkind = \"edit\"\nname = \"E\"\n"
       "values = { \"Rect Left\" = 5, \"Rect Top\" = 1, \"Rect Right\" = 4, \"Rect Bottom\" = 2 }\n",
       "control[1].values.\"Rect Right\"", "must lie beyond", 7},
      {"font lacks a glyph",
       "[[font]]\nname = \"F\"\nfile = \"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf\"\n"
       "size = 11\n", "font[1].file", "no glyph for code 149", 6},
      {"font file is no font", "[[font]]\nname = \"F\"\nfile = \"logo.png\"\nsize = 11\n",
       "font[1].file", "not a font", 6},
      // The PNGs are read side by side, yet the first look in skin.toml's
      // order is the one reported, whichever mistake is found first.
      {"two mistakes, the first found only once the window is known",
       "[[control]]\nkind = \"static image\"\nname = \"I\"\nposition = [60, 0]\n"
       "looks = { Normal = \"logo.png\" }\n[[control]]\nkind = \"static image\"\nname = \"J\"\n"
       "position = [0, 0]\nlooks = { Normal = \"none.png\" }\n",
       "control[1].looks.Normal", "does not fit the 64x48 window", 8},
  };
  for (const unsigned jobs : {1u, 8u}) {
    for (const ErrorCase& c : cases) ExpectProblem(c, false, jobs);
  }
}

const SkinLook* FindDoubleLook(const SkinElement& element, const std::string& name) {
  for (const SkinLook& look : element.doubleLooks) {
    if (look.name == name) return &look;
  }
  return nullptr;
}

TEST(SkinDoubleLooks, ComeFromTheAt2xFileBesideThe1xOne) {
  test::FixtureCopy copy;
  test::WriteDoubled(copy.Skin() / "background.png");
  test::WriteDoubled(copy.Skin() / "agree_normal.png");
  test::WriteDoubled(copy.Skin() / "agree_mask.png");  // its plane from alpha
  test::WriteDoubled(copy.Skin() / "radio_mask.png", test::DoubleForm::kGrey);
  test::WriteDoubled(copy.Skin() / "progress_map.png", test::DoubleForm::kGrey);
  Skin skin;
  Problem problem;
  ASSERT_TRUE(skin.Load(copy.Skin(), problem)) << problem.Format();

  ASSERT_EQ(skin.Window().doubleLooks.size(), 1u);
  const SkinLook& background = skin.Window().doubleLooks[0];
  EXPECT_EQ(background.name, "Background@2x");
  EXPECT_EQ(background.width, 128u);
  EXPECT_EQ(background.height, 96u);

  const SkinElement* agree = FindControl(skin, "Agree");
  ASSERT_NE(agree, nullptr);
  EXPECT_EQ(agree->doubleLooks.size(), 2u) << "Highlighted has no double";
  const SkinLook* normal = FindDoubleLook(*agree, "Normal@2x");
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->left, 8);
  EXPECT_EQ(normal->top, 60);
  const SkinLook& single = *agree->FindLook("Normal");
  EXPECT_EQ(std::vector<uint8_t>(normal->image.At(7, 3), normal->image.At(7, 3) + 4),
            std::vector<uint8_t>(single.image.At(3, 1), single.image.At(3, 1) + 4));
  struct PlaneCase {
    const char* control;
    LookForm form;
  };
  for (const PlaneCase& c : {PlaneCase{"Agree", LookForm::kMask}, PlaneCase{"Option", LookForm::kMask},
                             PlaneCase{"Progress", LookForm::kMap}}) {
    const SkinElement* element = FindControl(skin, c.control);
    const SkinLook* one = element->FindLook("Data");
    const SkinLook* two = FindDoubleLook(*element, "Data@2x");
    ASSERT_NE(two, nullptr) << c.control;
    EXPECT_EQ(two->form, c.form) << c.control;
    ASSERT_EQ(two->plane.size(), 4 * one->plane.size()) << c.control;
    for (uint32_t y = 0; y < two->height; ++y) {
      for (uint32_t x = 0; x < two->width; ++x) {
        ASSERT_EQ(two->plane[y * two->width + x], one->plane[(y / 2) * one->width + x / 2])
            << c.control << " at " << x << "," << y;
      }
    }
  }
}

TEST(SkinDoubleLooks, ADoubleThatIsNotTheSameLookTwiceAsLargeNamesItsFile) {
  struct Case {
    const char* what;
    const char* file;
    test::DoubleForm form;
    uint32_t extraColumns;
    const char* key;
    const char* message;
  };
  const Case cases[] = {
      {"a column too many", "agree_normal.png", test::DoubleForm::kRgba, 1,
       "control[1].looks.Normal", "agree_normal@2x.png: the PNG is 33x16, not twice the 16x8 of agree_normal.png"},
      {"a mask without the alpha its 1× picture gives it", "agree_mask.png", test::DoubleForm::kGrey, 0,
       "control[1].looks.Data", "agree_mask@2x.png: the PNG has no alpha channel, but agree_mask.png"},
      {"a map in colour", "progress.png", test::DoubleForm::kRgba, 0, "control[5].looks.Data",
       "progress_map@2x.png: the PNG is not grey"},
  };
  for (const Case& c : cases) {
    test::FixtureCopy copy;
    test::WriteDoubled(copy.Skin() / c.file, c.form, c.extraColumns);
    if (std::string(c.file) == "progress.png") {
      // The progress takes its map from the colour picture's double.
      std::filesystem::rename(copy.Skin() / "progress@2x.png", copy.Skin() / "progress_map@2x.png");
    }
    Skin skin;
    Problem problem;
    EXPECT_FALSE(skin.Load(copy.Skin(), problem)) << c.what;
    EXPECT_EQ(problem.key, c.key) << c.what << ": " << problem.Format();
    EXPECT_NE(problem.message.find(c.message), std::string::npos) << c.what << ": " << problem.Format();
  }
  test::FixtureCopy copy;
  std::filesystem::copy_file(copy.Skin() / "skin.toml", copy.Skin() / "logo@2x.png");
  Skin skin;
  Problem problem;
  EXPECT_FALSE(skin.Load(copy.Skin(), problem));
  EXPECT_NE(problem.message.find("logo@2x.png: "), std::string::npos) << problem.Format();
  EXPECT_NE(problem.message.find("not a PNG"), std::string::npos) << problem.Format();
}

TEST(Skin, EveryFontComesAtEverySupportedScale) {
  Skin skin;
  Problem problem;
  ASSERT_TRUE(skin.Load(test::DataDir() / "skin", problem)) << problem.Format();
  const SkinFont& font = skin.Fonts()[0];
  EXPECT_EQ(font.Path(96), "UIResources>Fonts>Normal");
  struct Case {
    uint32_t dpi;
    const char* path;
    uint32_t pixelSize;  // 11 pixels at 100 %, rounded as coordinates are
  };
  const Case cases[] = {{120, "UIResources>Fonts>Normal@125", 14},
                        {144, "UIResources>Fonts>Normal@150", 17},
                        {168, "UIResources>Fonts>Normal@175", 19},
                        {192, "UIResources>Fonts>Normal@200", 22},
                        {240, "UIResources>Fonts>Normal@250", 28},
                        {288, "UIResources>Fonts>Normal@300", 33}};
  ASSERT_EQ(font.scaled.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(font.scaled[i].dpi, c.dpi);
    EXPECT_EQ(font.Path(c.dpi), c.path);
    FontRequest desc = font.desc;
    desc.pixelSize = c.pixelSize;
    std::vector<uint8_t> direct;
    std::string error;
    ASSERT_TRUE(RenderBitmapFont(desc, direct, error)) << error;
    EXPECT_EQ(font.scaled[i].payload, direct) << c.dpi;
  }
}

TEST(Skin, AFontThatDoesNotFitTheFormatAtAScaleNamesTheScale) {
  Skin skin;
  Problem problem;
  ASSERT_TRUE(skin.Parse(std::string(kHead) + "[[font]]\nname = \"F\"\n"
                         "file = \"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"\nsize = 90\n",
                         "skin.toml", test::DataDir() / "skin", problem))
      << problem.Format();
  EXPECT_FALSE(skin.ReadReferencedFiles(problem));
  EXPECT_EQ(problem.key, "font[1].file");
  EXPECT_NE(problem.message.find("at 175 % (158 pixels): the glyph for code 138"), std::string::npos) << problem.Format();
}

}  // namespace
}  // namespace qxpack
