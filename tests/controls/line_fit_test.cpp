#include <gtest/gtest.h>

#include <random>
#include <string>

#include "controls/line_fit.h"
#include "graphics/font.h"
#include "tests/controls/line_fit_reference.h"
#include "tests/controls/more_fixture.h"

namespace qxtest {
namespace {

int32_t Width(CQXF_Font& font, const char* text) {
  int32_t width = 0, height = 0;
  font.Measure(CQXF_String(text), 0, width, height);
  return width;
}

TEST(FitLines, BreaksOnlyWhatIsTooWideAndKeepsEveryBreak) {
  const std::unique_ptr<CQXF_Font> font = TestFont(12);
  ASSERT_NE(font, nullptr);
  const int32_t room = Width(*font, "alpha beta");
  struct Case {
    const char* text;
    const char* fitted;
  } cases[] = {
      {"alpha beta", "alpha beta"},
      {"alpha\r\n\r\nbeta\n", "alpha\r\n\r\nbeta\n"},
      {"alpha beta gamma", "alpha beta\r\ngamma"},
      {"alpha beta gamma\r\ndelta", "alpha beta\r\ngamma\r\ndelta"},
      // The space at the break goes; a space that ends the line too.
      {"alpha beta ", "alpha beta "},
      {"alpha beta gamma delta epsilon", "alpha beta\r\ngamma\r\ndelta\r\nepsilon"},
      // A word longer than the place is cut where it still fits.
      {"alphabetagammadelta", nullptr},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string got = qxctl::FitLines(CQXF_String(c.text), *font, room).GetBuffer();
    if (c.fitted) {
      EXPECT_EQ(got, c.fitted) << c.text;
      continue;
    }
    size_t start = 0;
    std::string joined;
    while (start <= got.size()) {
      const size_t end = std::min(got.find("\r\n", start), got.size());
      const std::string line = got.substr(start, end - start);
      EXPECT_FALSE(line.empty()) << got;
      EXPECT_LE(Width(*font, line.c_str()), room) << line;
      joined += line;
      start = end + 2;
    }
    EXPECT_EQ(joined, c.text);
  }
}

// The text of the tables is as the 100 % wrap left it in "word word word"
// at 12 pixels; at the other scale the font is 18 pixels.
TEST(ReflowLines, RejoinsTheWrapsBreaksAndKeepsTheWritersOwn) {
  const std::unique_ptr<CQXF_Font> base = TestFont(12);
  const std::unique_ptr<CQXF_Font> scaled = TestFont(18);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(scaled, nullptr);
  const int32_t baseRoom = Width(*base, "word word word");
  const int32_t exact = Width(*scaled, "word word word");
  const int32_t wider = Width(*scaled, "word word word word");
  struct Case {
    const char* text;
    int32_t room;  // at the scale
    const char* shown;
  } cases[] = {
      // A scaled font a little too wide: the paragraph is wrapped anew
      // rather than every line losing its last word to a line of its own.
      {"word word word\r\nword word word", exact - 1, "word word\r\nword word\r\nword word"},
      {"word word word\nword", wider, "word word word word"},
      {"word word word\r\nword word word", exact, "word word word\r\nword word word"},
      // A break after a line the next word would have fitted after is the
      // writer's; so are those around blank lines and before an indent.
      {"word\r\nword word", exact, "word\r\nword word"},
      {"word word word\r\n\r\nword", wider,
       "word word word\r\n\r\nword"},
      {"word word word\r\n  word", wider, "word word word\r\n  word"},
      {"", exact, ""},
  };
  for (const Case& c : cases) {
    const std::string shown =
        qxctl::ReflowLines(CQXF_String(c.text), *base, baseRoom, *scaled, c.room).GetBuffer();
    EXPECT_EQ(shown, c.shown) << c.text;
  }

  // A word wider than the place is broken inside, every piece fitting.
  const int32_t room = Width(*scaled, "word");
  const std::string shown =
      qxctl::ReflowLines(CQXF_String("wordword"), *base, baseRoom, *scaled, room).GetBuffer();
  const size_t cut = shown.find("\r\n");
  ASSERT_NE(cut, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(0, cut) + shown.substr(cut + 2), "wordword");
  EXPECT_LE(Width(*scaled, shown.substr(0, cut).c_str()), room);
  EXPECT_LE(Width(*scaled, shown.substr(cut + 2).c_str()), room);

  // A word the 100 % wrap cut joins again without a space and is cut anew
  // where the scale needs it; a writer's one-word line that leaves room for
  // the next character keeps its break.
  const std::string longWord = "wordwordwordword";
  std::string cutAtBase = longWord;
  while (Width(*base, cutAtBase.c_str()) > baseRoom) cutAtBase.pop_back();
  ASSERT_LT(cutAtBase.size(), longWord.size());
  const std::string stored = cutAtBase + "\r\n" + longWord.substr(cutAtBase.size());
  const std::string rejoined =
      qxctl::ReflowLines(CQXF_String(stored.c_str()), *base, baseRoom, *scaled, wider * 4).GetBuffer();
  EXPECT_EQ(rejoined, longWord);
  EXPECT_EQ(qxctl::ReflowLines(CQXF_String("wordword\r\nword"), *base, baseRoom, *scaled, wider * 4)
                .GetBuffer(),
            std::string("wordword\r\nword"));

  // With the 100 % font and place, a text the wrap laid out comes back as it is.
  const char* wrapped = "word word word\r\nword\r\n\r\n  word word\r\nword";
  EXPECT_EQ(qxctl::ReflowLines(CQXF_String(wrapped), *base, baseRoom, *base, baseRoom).GetBuffer(),
            std::string(wrapped));
}

// The fitting walks each line once where the reference measures every
// start of it anew; they must agree to the byte on any text and width:
// words wider than the place, runs of spaces, every kind of break, bytes
// the font lacks, places narrower than a letter or of less than no width.
TEST(FitLines, IsThePlainFittingsOnVariedTextsAndWidths) {
  const std::unique_ptr<CQXF_Font> base = TestFont(12);
  const std::unique_ptr<CQXF_Font> scaled = TestFont(18);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(scaled, nullptr);
  const char* pieces[] = {"word", "a",    "wordwordwordwordwordword", " ",  "  ",   "\r\n", "\n",
                          "\r",   "\r\n\r\n", "\xE9t\xE9", "\x01",   "W",    "il", "mm."};
  std::vector<std::string> texts = {"", " ", "\r\n", "\r\n ab", "\n\n  x", "ab  ", "  ab", "\x01\x02 \x03"};
  for (uint32_t seed = 0; seed < 300; ++seed) {
    std::mt19937 random(seed);
    std::string text;
    for (uint32_t n = random() % 40; n > 0; --n) text += pieces[random() % std::size(pieces)];
    texts.push_back(text);
  }
  const int32_t letter = Width(*base, "W");
  const int32_t widths[] = {-3, -1, 0, 1, letter - 1, letter, 2 * letter + 1, 50, 97, 400};
  for (size_t i = 0; i < texts.size(); ++i) {
    const CQXF_String text(texts[i].c_str());
    for (const int32_t width : widths) {
      EXPECT_EQ(std::string(qxctl::FitLines(text, *scaled, width).GetBuffer()),
                std::string(reference::FitLines(text, *scaled, width).GetBuffer()))
          << "text " << i << " (seed " << int64_t(i) - 8 << "), width " << width;
      // As written, and as the 100 % wrap leaves it, with its cut words.
      for (const int32_t baseWidth : {0, letter, 50, 97}) {
        for (const CQXF_String& stored : {text, reference::FitLines(text, *base, baseWidth)}) {
          EXPECT_EQ(std::string(qxctl::ReflowLines(stored, *base, baseWidth, *scaled, width).GetBuffer()),
                    std::string(reference::ReflowLines(stored, *base, baseWidth, *scaled, width).GetBuffer()))
              << "text " << i << " (seed " << int64_t(i) - 8 << "), width " << width << " at " << baseWidth;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qxtest
