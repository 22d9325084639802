#include "tools/qxpack/lib/skin.h"

#include <gtest/gtest.h>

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

void ExpectProblem(const ErrorCase& c, bool parseFails) {
  Skin skin;
  Problem problem;
  const bool parsed = skin.Parse(kHead + c.body, "skin.toml", test::DataDir() / "skin", problem);
  if (parseFails) {
    EXPECT_FALSE(parsed) << c.name;
  } else {
    ASSERT_TRUE(parsed) << c.name << ": " << problem.Format();
    EXPECT_FALSE(skin.ReadReferencedFiles(problem)) << c.name;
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
  };
  for (const ErrorCase& c : cases) ExpectProblem(c, false);
}

}  // namespace
}  // namespace qxpack
