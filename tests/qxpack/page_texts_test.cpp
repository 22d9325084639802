#include "tools/qxpack/lib/page_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "graphics/display_scale.h"
#include "graphics/font.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/font_renderer.h"
#include "tools/qxpack/lib/png_file.h"
#include "wizard/page_texts.h"

namespace qxpack {
namespace {

// A font of the wizard's kind, as qxpack renders it for a skin.
struct RenderedFont : CQXF_Font {
  RenderedFont(const char* file, uint32_t size) {
    FontRequest desc{test::FontFile(file), size};
    std::vector<uint8_t> payload;
    std::string error;
    EXPECT_TRUE(RenderBitmapFont(desc, payload, error)) << error;
    EXPECT_TRUE(LoadFromMemory(payload.data(), static_cast<uint32_t>(payload.size())));
  }
};

std::vector<std::string> Texts(const std::string& text, const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& line : lines) out.push_back(text.substr(line.start, line.end - line.start));
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A licence paragraph of about 600 characters on one line.
std::string LongParagraph() {
  const char* words[] = {"the", "licensee", "may", "install", "Sample", "Glow", "on", "every",
                         "computer", "it", "owns,", "including", "non-exclusive", "copies."};
  std::string text;
  for (size_t i = 0; text.size() < 600; ++i) {
    if (!text.empty()) text += ' ';
    text += words[i % (sizeof words / sizeof *words)];
  }
  return text;
}

class WrapTextTest : public ::testing::Test {
protected:
  RenderedFont font{"DejaVuSans.ttf", 13};
  int32_t Width(const std::string& text) { return LineWidth(font, text, 0, text.size()); }
};

TEST_F(WrapTextTest, ALongLineBecomesLinesThatFitEachAsFullAsItCanBe) {
  const std::string text = LongParagraph();
  const int32_t width = 200;
  const std::vector<std::string> lines = Texts(text, WrapText(font, text, width));
  ASSERT_GT(lines.size(), 4u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(Width(lines[i]), width) << lines[i];
    EXPECT_NE(lines[i].front(), ' ') << i;
    EXPECT_NE(lines[i].back(), ' ') << i;
    // The next line's first word would not have fitted.
    if (i + 1 < lines.size()) {
      EXPECT_GT(Width(lines[i] + " " + Words(lines[i + 1]).front()), width) << lines[i];
    }
    joined += (i ? " " : "") + lines[i];
  }
  EXPECT_EQ(joined, text);
}

TEST_F(WrapTextTest, BreaksOfTheVendorStayAndOnlyTooWideLinesAreBroken) {
  const int32_t alphaBeta = Width("alpha beta");
  struct Case {
    const char* name;
    std::string text;
    int32_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"breaks and blank lines stay", "one\r\n\r\ntwo\r\n", 100, {"one", "", "two", ""}},
      {"a lone LF or CR is a break too", "one\ntwo\rthree", 100, {"one", "two", "three"}},
      {"exactly the width fits", "alpha beta", alphaBeta, {"alpha beta"}},
      {"one pixel less breaks at the space", "alpha beta", alphaBeta - 1, {"alpha", "beta"}},
      {"the spaces at a break go", "alpha beta   gamma", alphaBeta, {"alpha beta", "gamma"}},
      {"an indent stays", "  alpha beta", Width("  alpha beta"), {"  alpha beta"}},
      {"trailing spaces do not count", "alpha beta   ", alphaBeta, {"alpha beta   "}},
      {"an empty text is one empty line", "", 100, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(c.text, WrapText(font, c.text, c.width)), c.lines) << c.name;
  }
}

TEST_F(WrapTextTest, AWordWiderThanThePlaceIsBrokenInside) {
  const std::string word(60, 'm');
  const int32_t width = 120;
  const std::vector<std::string> lines = Texts(word, WrapText(font, word, width));
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(Width(lines[i]), width);
    if (i + 1 < lines.size()) {
      EXPECT_GT(Width(lines[i] + "m"), width);
    }
    joined += lines[i];
  }
  EXPECT_EQ(joined, word);
  // Narrower than one letter: still one letter a line, so nothing is lost.
  EXPECT_EQ(Texts("mm", WrapText(font, "mm", 1)), (std::vector<std::string>{"m", "m"}));
}

// A skin with the wizard's three text places and its two fonts, and a
// manifest beside it, written into a temporary folder.
class PageTextsTest : public ::testing::Test {
protected:
  static constexpr uint32_t kBodyWidth = 150;
  static constexpr uint32_t kHeaderWidth = 120;

  void SetUp() override {
    Picture("bg.png", 400, 300);
    Picture("header.png", kHeaderWidth, 28);
    Picture("body.png", kBodyWidth, 100);
    Picture("notes.png", 150, 102);  // room for 6 lines below the notes' start
  }
  void Picture(const char* name, uint32_t width, uint32_t height) {
    RgbaImage image;
    image.Resize(width, height);
    std::string error;
    ASSERT_TRUE(WritePng(dir.Path() / name, image, error)) << error;
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir.Path() / name, std::ios::binary) << text;
  }
  std::string SkinToml(int last) {
    const std::string range = "last = " + std::to_string(last) + "\n";
    return "[window]\nname = \"Main\"\nlooks = { Background = \"bg.png\" }\n"
           "[[control]]\nkind = \"static text\"\nname = \"Header\"\nposition = [10, 10]\n"
           "looks = { Normal = \"header.png\" }\n"
           "[[control]]\nkind = \"static text\"\nname = \"BigText\"\nposition = [10, 50]\n"
           "looks = { Normal = \"body.png\" }\n"
           "[[control]]\nkind = \"static text\"\nname = \"SetupTxtNotes\"\nposition = [10, 160]\n"
           "looks = { Normal = \"notes.png\" }\n"
           "[[font]]\nname = \"FG_14\"\nfile = \"" + test::FontFile("DejaVuSans-Bold.ttf").string() +
           "\"\nsize = 14\n" + range +
           "[[font]]\nname = \"Vdn_10_Regular\"\nfile = \"" + test::FontFile("DejaVuSans.ttf").string() +
           "\"\nsize = 13\n" + range;
  }
  // Lays out the manifest's texts; `product` continues the [product] table.
  bool LayOut(const std::string& product, int last = 255) {
    Write("skin.toml", SkinToml(last));
    Write("m.toml", "skin = \".\"\n[product]\nFullProductName = \"P\"\nId = \"p\"\n" + product);
    Manifest manifest;
    Skin skin;
    problem = Problem();
    if (!manifest.Load(dir.Path() / "m.toml", problem) || !skin.Load(dir.Path(), problem)) {
      ADD_FAILURE() << problem.Format();
      return false;
    }
    return LayOutPageTexts(manifest, skin, texts, problem);
  }
  std::string Text(const char* name) {
    for (const ProductString& text : texts) {
      if (text.name == name) return text.text;
    }
    return "(none)";
  }
  std::string Where(const char* file, int line, int column) {
    return (dir.Path() / file).string() + ":" + std::to_string(line) + ":" + std::to_string(column);
  }

  test::TempDir dir;
  std::vector<ProductString> texts;
  Problem problem;
};

TEST_F(PageTextsTest, TextsAreWrappedToTheirPlacesUnlessTheManifestSaysNo) {
  Write("licence.txt", LongParagraph() + "\n\nEnd.\n");
  Write("readme.txt", "Fits.\n\n  as it is");
  ASSERT_TRUE(LayOut("Agreement = \"licence.txt\"\nReadMe = \"readme.txt\"\n"
                     "Notes = \"Short notes.\"\nFullSetupName = \"Caf\u00e9 \u00fc \u00a9\"\n"
                     "[wrap]\nReadMe = false\n"))
      << problem.Format();
  RenderedFont body{"DejaVuSans.ttf", 13};
  const std::string agreement = Text("Agreement");
  const std::vector<TextLine> lines = SplitLines(agreement);
  ASSERT_GT(lines.size(), 6u);
  for (const TextLine& line : lines) EXPECT_LE(LineWidth(body, agreement, line.start, line.end), kBodyWidth);
  EXPECT_EQ(Words(agreement), Words(LongParagraph() + " End."));
  EXPECT_EQ(agreement.substr(agreement.size() - 10), "\r\n\r\nEnd.\r\n");
  EXPECT_EQ(Text("ReadMe"), "Fits.\r\n\r\n  as it is");
  EXPECT_EQ(Text("Notes"), "Short notes.");
  EXPECT_EQ(Text("FullSetupName"), "Caf\xE9 \xFC \xA9");
}

TEST_F(PageTextsTest, WhatCannotBeShownIsRefusedWhereTheVendorWroteIt) {
  // One letter under the header's edge and beyond it, for the pixel count.
  RenderedFont header{"DejaVuSans-Bold.ttf", 14};
  const std::string wide(40, 'W');
  const int32_t headerRoom = static_cast<int32_t>(kHeaderWidth) - 8;
  size_t firstOut = 0;
  while (LineWidth(header, wide, 0, firstOut + 1) <= headerRoom) ++firstOut;
  const std::string tooWide = std::to_string(LineWidth(header, wide, 0, wide.size()) - headerRoom);

  struct Case {
    const char* name;
    std::string product;
    std::string file;  // readme.txt's text
    int last;
    std::string where;
    std::string message;
  };
  const Case cases[] = {
      {"a letter beyond the font's range, in a text file", "ReadMe = \"readme.txt\"\n",
       "Read me\nfirst: caf\u00e9\n", 191, Where("readme.txt", 2, 11),
       "product.ReadMe: character U+00E9 '\u00e9' is not in the skin's font \"Vdn_10_Regular\" "
       "(codes 32 to 191), which shows this text"},
      {"and in the manifest", "Notes = \"Z\u00fcrich, \u00fcber\"\n", "", 191, Where("m.toml", 5, 11),
       "product.Notes: character U+00FC"},
      {"a tab shows nothing", "ReadMe = \"readme.txt\"\n", "Name\tSize\n", 255, Where("readme.txt", 1, 5),
       "product.ReadMe: a tab shows nothing"},
      {"the header does not wrap", "FullSetupName = \"" + wide + "\"\n", "", 255,
       Where("m.toml", 5, 18 + static_cast<int>(firstOut)),
       "product.FullSetupName: does not fit the page header (the skin's \"Header\"): the line is " +
           tooWide + " pixels too wide"},
      {"the notes do not scroll", "Notes = \"" + LongParagraph() + "\"\n", "", 255, Where("m.toml", 5, 0),
       "product.Notes: does not fit the notes (the skin's \"SetupTxtNotes\"): "},
      {"a text not to be wrapped must fit as it is", "ReadMe = \"readme.txt\"\n[wrap]\nReadMe = false\n",
       "Fits.\n" + wide + "\n", 255, Where("readme.txt", 2, 0),
       "product.ReadMe: does not fit the text area (the skin's \"BigText\"): the line is"},
  };
  for (const Case& c : cases) {
    if (!c.file.empty()) Write("readme.txt", c.file);
    EXPECT_FALSE(LayOut(c.product, c.last)) << c.name;
    const std::string formatted = problem.Format();
    // A column of 0 in the table: any column on that line.
    const std::string where = c.where.back() == '0' && c.where[c.where.size() - 2] == ':'
                                  ? c.where.substr(0, c.where.size() - 1)
                                  : c.where + ":";
    EXPECT_EQ(formatted.rfind(where, 0), 0u) << c.name << ": " << formatted;
    EXPECT_NE(formatted.find(c.message), std::string::npos) << c.name << ": " << formatted;
  }
}

TEST_F(PageTextsTest, TooManyNoteLinesAreCountedAndTooManyBodyLinesRefused) {
  ASSERT_FALSE(LayOut("Notes = \"1\\n2\\n3\\n4\\n5\"\n"));
  EXPECT_NE(problem.message.find("5 lines after wrapping where it holds 3, with 3 lines kept"), std::string::npos)
      << problem.Format();
  EXPECT_TRUE(LayOut("Notes = \"1\\n2\\n3\"\n")) << problem.Format();

  std::string many;
  for (int i = 0; i < 1001; ++i) many += "line\n";
  Write("readme.txt", many);
  ASSERT_FALSE(LayOut("ReadMe = \"readme.txt\"\n"));
  EXPECT_EQ(problem.line, 1001);
  EXPECT_NE(problem.message.find("has 1001 lines after wrapping; the text area (the skin's \"BigText\") scrolls through at most "
                                 "1000 (1 line too many)"),
            std::string::npos)
      << problem.Format();
}

// The place holds six lines; over an installed copy the page shows a notice
// of two lines and a blank one above the notes, so the notes get three.
TEST_F(PageTextsTest, NotesLeaveRoomForTheNoticeOfAnUpdate) {
  struct Case {
    const char* name;
    std::string notes;     // the TOML string's body
    const char* tooMany;   // null: the notes fit
    int firstOut;          // the manifest line of the first note line that does not fit
  };
  const std::string sentence = "Choose Browse to install the filters in another folder of the image editor.";
  const Case cases[] = {
      {"what fits the page of a first installation", "1\\n2\\n3\\n4\\n5\\n6", "3 lines", 5},
      {"one line more than the room left", "1\\n2\\n3\\n4", "1 line", 5},
      {"blank lines count", "1\\n\\n\\n4", "1 line", 5},
      {"the vendor's own line breaks", "1\n2\n3\n4\n5", "2 lines", 8},
      {"wrapped lines count", sentence + " " + sentence, nullptr, 5},
      {"the room left", "1\\n2\\n3", nullptr, 0},
      {"a wrapped paragraph in the room left", "Choose Browse to install elsewhere.", nullptr, 0},
      {"empty notes show no gap", "", nullptr, 0},
  };
  for (const Case& c : cases) {
    const bool fits = LayOut("Notes = \"\"\"" + c.notes + "\"\"\"\n");
    if (c.firstOut == 0) {
      EXPECT_TRUE(fits) << c.name << ": " << problem.Format();
      continue;
    }
    ASSERT_FALSE(fits) << c.name;
    EXPECT_EQ(problem.line, c.firstOut) << c.name << ": " << problem.Format();
    const std::string reason =
        "does not fit the notes (the skin's \"SetupTxtNotes\"): ";
    const std::string room = " where it holds 3, with 3 lines kept for the notice that an update shows above the notes (";
    EXPECT_EQ(problem.key, "product.Notes") << c.name;
    EXPECT_EQ(problem.message.rfind(reason, 0), 0u) << c.name << ": " << problem.message;
    EXPECT_NE(problem.message.find(room + (c.tooMany ? std::string(c.tooMany) + " too many)" : "")),
              std::string::npos)
        << c.name << ": " << problem.message;
  }
}

// Notes of three lines, each exactly as wide as the place at 100 %: at a
// scale whose font makes a line wider than the scaled place the wizard
// breaks it, and the notes then run past the place's bottom. The scale is
// found with the skin's own fonts, so each line either fits at every scale
// or is refused naming the first where it does not.
TEST_F(PageTextsTest, NotesThatFillTheirPlaceAt100PercentMustFitAtEveryScale) {
  struct Case {
    const char* line;
    int32_t slack;  // pixels of the place beyond the line's width at 100 %
  };
  const Case cases[] = {{"Choose Browse to install", 0},        {"The filters go into Plug-Ins", 0},
                        {"Read me first", 0},                   {"Install the filters for all users", 0},
                        {"Glow 2.1 for image editors", 0},      {"Choose Browse to install", 12},
                        {"Install the filters for all users", 12}};
  RenderedFont base{"DejaVuSans.ttf", 13};
  int refused = 0, accepted = 0;
  for (const Case& c : cases) {
    const char* line = c.line;
    const int32_t width = LineWidth(base, line, 0, std::strlen(line)) + c.slack;
    Picture("notes.png", static_cast<uint32_t>(width + qxwiz::kNotesPlace.startX), 102);
    Write("skin.toml", SkinToml(255));
    Skin skin;
    ASSERT_TRUE(skin.Load(dir.Path(), problem)) << problem.Format();
    // The first scale at which the line is wider than the scaled place.
    uint32_t overflowDpi = 0;
    for (const SkinFont& font : skin.Fonts()) {
      if (font.name != qxwiz::kFontRegular) continue;
      for (const ScaledFont& scaled : font.scaled) {
        CQXF_Font at;
        ASSERT_TRUE(at.LoadFromMemory(scaled.payload.data(), static_cast<uint32_t>(scaled.payload.size())));
        const int32_t room = qxgfx::ScaleCoord(10 + qxwiz::kNotesPlace.startX + width, scaled.dpi) -
                             qxgfx::ScaleCoord(10, scaled.dpi) -
                             qxgfx::ScaleCoord(qxwiz::kNotesPlace.startX, scaled.dpi);
        if (LineWidth(at, line, 0, std::strlen(line)) > room) {
          overflowDpi = scaled.dpi;
          break;
        }
      }
    }
    const std::string notes = std::string(line) + "\\n" + line + "\\n" + line;
    const bool fits = LayOut("Notes = \"" + notes + "\"\n");
    if (overflowDpi == 0) {
      ++accepted;
      EXPECT_TRUE(fits) << line << ": " << problem.Format();
      EXPECT_EQ(Text("Notes"), std::string(line) + "\r\n" + line + "\r\n" + line) << line;
      continue;
    }
    ++refused;
    ASSERT_FALSE(fits) << line;
    EXPECT_EQ(problem.key, "product.Notes") << line;
    EXPECT_EQ(problem.line, 5) << line;
    const std::string reason = "does not fit the notes (the skin's \"SetupTxtNotes\") at " +
                               std::to_string(qxgfx::ScalePercent(overflowDpi)) + " %: ";
    EXPECT_EQ(problem.message.rfind(reason, 0), 0u) << line << ": " << problem.message;
    EXPECT_NE(problem.message.find(" where it holds 3, with 3 lines kept"), std::string::npos)
        << line << ": " << problem.message;
  }
  // Both outcomes are shown.
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace qxpack
