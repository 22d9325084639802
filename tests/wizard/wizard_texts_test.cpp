// A product whose texts use the whole of Windows-1252 and leave the layout to
// qxpack: on every page the installer shows each character and each word the
// vendor wrote, and no line runs past its area.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "controls/static_text.h"
#include "graphics/font.h"
#include "tests/wizard/wizard_fixture.h"
#include "tools/qxpack/lib/win1252.h"

namespace qxtest {
namespace {

constexpr uint32_t kAgreement = 4500;
constexpr uint32_t kDestination = 5000;

std::string VendorText(const char* file) {
  std::ifstream in(std::string(QX_WORLD_DATA) + "/" + file, std::ios::binary);
  const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string text;
  qxpack::win1252::TextError error;
  EXPECT_TRUE(qxpack::win1252::FromUtf8(utf8, text, error)) << file;
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class WorldWizard : public WizardTest {
protected:
  const char* PackageFile() const override { return QX_WORLD_PACKAGE; }
  void SetUp() override {
    WizardTest::SetUp();
    RegisterPhotoshop("8.0");
  }
  void Shot(const char* name) {
    gui.SaveScreenPng((std::string(QX_SCREENSHOT_DIR) + "/world-" + name + ".png").c_str());
  }
  CQXF_CtrlStaticText& StaticText(CWndMain::Part part) {
    return *static_cast<CQXF_CtrlStaticText*>(Part(part));
  }

  // Every byte of the text is a glyph of the font that draws it, and every
  // line's ink ends inside the text's layer.
  void ExpectShownWhole(CWndMain::Part part, const std::string& text, int32_t startX) {
    CQXF_CtrlStaticText& control = StaticText(part);
    CQXF_Font* font = control.GetLayer().GetFont();
    ASSERT_NE(font, nullptr);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      for (unsigned char c : line) {
        EXPECT_TRUE(c >= font->GetFirstChar() && c <= font->GetLastChar())
            << CWndMain::PartName(part) << ": no glyph for code " << int(c) << " in \"" << line << "\"";
      }
      int32_t width = 0, height = 0;
      ASSERT_TRUE(font->Measure(reinterpret_cast<const uint8_t*>(line.data()),
                                static_cast<uint32_t>(line.size()), 14, width, height));
      EXPECT_LE(startX + width, control.GetLayer().GetWidth())
          << CWndMain::PartName(part) << " cuts \"" << line << "\"";
    }
  }
};

TEST_F(WorldWizard, EveryCharacterAndEveryWordShowsOnEveryPage) {
  const std::string setupName = "Caf\xE9 \xDC" "ber Glow \xA9 2026 \x96 Setup";
  At(kAgreement, [&] {
    EXPECT_EQ(WindowText(Wizard().GetHwnd()), setupName);
    EXPECT_EQ(Text(CWndMain::kHeader), setupName);
    ExpectShownWhole(CWndMain::kHeader, setupName, 8);
    // The licence is one line of about 600 characters in its file.
    const std::string licence = VendorText("licence.txt");
    EXPECT_GE(licence.size(), 600u);
    const std::string shown = Wizard().GetLines().GetText().GetBuffer();
    EXPECT_GT(Wizard().GetLines().GetLineCount(), 8u);
    EXPECT_EQ(Words(shown), Words(licence));
    ExpectShownWhole(CWndMain::kBigText, shown, 0);
    Shot("agreement");
    Click(CWndMain::kAgree);
  });
  At(kDestination, [&] {
    const std::string notes = Text(CWndMain::kSetupTxtNotes);
    EXPECT_NE(notes.find("\r\n"), std::string::npos) << "the notes were not wrapped";
    EXPECT_EQ(Words(notes), Words("Die Filter erscheinen nach dem n\xE4" "chsten Start im Men\xFC \x84"
                                  "Filter\x93 unter \x84" "Caf\xE9 \xDC" "ber Glow\x93. W\xE4hlen Sie \x84"
                                  "Browse\x85\x93, um sie in einem anderen Ordner zu installieren; "
                                  "Gr\xF6\xDF" "e und Speicherplatz stehen oben."));
    ExpectShownWhole(CWndMain::kSetupTxtNotes, notes, 5);
    EXPECT_GT(gui.EditScroll(Wizard().GetEditWindow()), 0) << "the field hides the product's folder";
    Shot("destination");
    Click(CWndMain::kReadMe);
  });
  At(kDestination + 100, [&] {
    const std::string shown = Wizard().GetLines().GetText().GetBuffer();
    EXPECT_EQ(Words(shown), Words(VendorText("readme.txt")));
    ExpectShownWhole(CWndMain::kBigText, shown, 0);
    Shot("readme");
    gui.PressKey(qxw::VK_ESCAPE);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

}  // namespace
}  // namespace qxtest
