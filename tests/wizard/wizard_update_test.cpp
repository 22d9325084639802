// The wizard over an earlier installation of its product: the destination
// page proposes its folder and says what Setup will do with it; a newer
// installed version is replaced only when the user agrees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "controls/static_text.h"
#include "foundation/string_array.h"
#include "graphics/font.h"
#include "graphics/text_layer.h"
#include "installer/uninstall_record.h"
#include "shell/registry.h"
#include "storage/storage.h"
#include "tests/installer/test_package.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/page_texts.h"

namespace qxtest {
namespace {

constexpr uint32_t kAgreement = 4500;
constexpr uint32_t kDestination = 5000;
constexpr uint32_t kAfterRun = 12000;
const char kEarlier[] = "C:\\Old Filters\\Test Sharpen\\";
const char kList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class WizardUpdate : public WizardTest {
protected:
  // "Test Sharpen 2" of the given version, installed in kEarlier with a
  // file that the wizard's package no longer has.
  void InstallEarlier(const char* version) {
    const std::string folder = kEarlier;
    sim.Drives().MakeDirectory("C:\\Old Filters");
    sim.Drives().MakeDirectory(kEarlier);
    CQXF_StringArray files;
    for (const char* name : {"Sharpen.8bf", "Old.txt", "QXUninstall.exe"}) {
      Write(folder + name, std::string("earlier ") + name);
      files.Add((folder + name).c_str(), 0);
    }
    TestPackage earlier;
    earlier.fullProductName = "Test Sharpen 2";
    earlier.strings = {{"Product>Id", "test-sharpen"}, {"Product>Version", version}};
    ASSERT_TRUE(WriteTestPackage("C:\\earlier.qxs", earlier));
    CQXF_Storage storage;
    ASSERT_TRUE(storage.OpenFile("C:\\earlier.qxs", CQXF_Storage::kRead));
    ASSERT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, kEarlier));
    ASSERT_TRUE(CUninstallRecord::WriteUninstallConf(&storage, kEarlier, "C:\\Old Filters\\\nC:\\Old Filters\\Test Sharpen\\\n",
                                                     files, false, ""));
    storage.Close();
    sim.RemoveFile("C:\\earlier.qxs");
    before = Tree();
    registry = sim.Registry().Dump();
    At(kAgreement, [&] { Click(CWndMain::kAgree); });
  }
  void Write(const std::string& path, const std::string& contents) {
    std::FILE* f = sim.OpenFile(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
  std::map<std::string, std::string> Tree() {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    const fs::path root = sim.Drives().HostPath("C:\\");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      std::ifstream in(entry.path(), std::ios::binary);
      tree[entry.path().lexically_relative(root).string()] =
          entry.is_directory() ? "<folder>"
                               : std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return tree;
  }
  std::vector<std::string> Entries() { return sim.Registry().Subkeys(qxw::RegRoot::LocalMachine, kList); }
  void Shot(const char* name) {
    gui.SaveScreenPng((std::string(QX_SCREENSHOT_DIR) + "/" + name + ".png").c_str());
  }

  std::map<std::string, std::string> before;
  std::string registry;
};

struct NoticeCase {
  const char* name;
  const char* installed;  // null: the entry names no version
  const char* notice;
};

class WizardNotice : public WizardUpdate, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(WizardNotice, TheDestinationPageTellsWhatHappensToTheInstalledVersion) {
  const NoticeCase& c = GetParam();
  InstallEarlier(c.installed ? c.installed : "");
  if (!c.installed) {
    ASSERT_TRUE(WriteRegistryString((std::string(kList) + "\\Test Sharpen 2\\DisplayVersion").c_str(), ""));
  }
  At(kDestination, [&] {
    EXPECT_EQ(Wizard().GetEditText().GetBuffer(), std::string(kEarlier));
    EXPECT_EQ(Text(CWndMain::kSetupTxtNotes), std::string(c.notice) + "\r\n\r\nInstalls the Test Sharpen filter.");
    Shot((std::string("destination-installed-") + c.name).c_str());
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
  EXPECT_EQ(Tree(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, WizardNotice,
    ::testing::Values(
        NoticeCase{"older", "2.5", "Version 2.5 of this product is installed.\r\nSetup will update it to version 3.0."},
        NoticeCase{"same", "3.0.0",
                   "Version 3.0.0 of this product is installed.\r\nSetup will repair it: every file is written again."},
        NoticeCase{"newer", "10.1",
                   "Version 10.1 of this product is installed. It is newer:\r\nSetup would replace it with version 3.0."},
        NoticeCase{"unknown", nullptr, "An earlier version of this product is installed.\r\nSetup will update it."}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

TEST_F(WizardUpdate, ANewerInstalledVersionStaysWhenTheUserSaysNo) {
  InstallEarlier("10.1");
  At(kDestination + 200, [&] {
    sim.QueueMessageBoxAnswer(qxw::kIdNo);
    Click(CWndMain::kInstall);
  });
  At(kDestination + 400, [&] {
    ASSERT_EQ(sim.MessageBoxes().size(), 1u);
    const qxsim::MessageBoxRecord& box = sim.MessageBoxes()[0];
    EXPECT_EQ(box.caption, "Setup");
    EXPECT_EQ(box.text,
              "Version 10.1 of this product is installed, which is newer than this one.\n\n"
              "Do you want to replace it with the older version 3.0?");
    EXPECT_EQ(box.flags, qxw::kMbYesNo | qxw::kMbIconQuestion | qxw::kMbDefButton2);
    EXPECT_EQ(box.owner, Wizard().GetHwnd());
    // The page is as it was: another click on "Install" asks again.
    EXPECT_FALSE(Wizard().IsInstalling());
    EXPECT_TRUE(Enabled(CWndMain::kInstall));
    EXPECT_TRUE(Enabled(CWndMain::kCancel));
    EXPECT_FALSE(Enabled(CWndMain::kFinish));
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(sim.Registry().Dump(), registry);
}

TEST_F(WizardUpdate, ANewerInstalledVersionIsReplacedWhenTheUserSaysYes) {
  InstallEarlier("10.1");
  At(kDestination + 200, [&] {
    sim.QueueMessageBoxAnswer(qxw::kIdYes);
    Click(CWndMain::kInstall);
  });
  At(kAfterRun, [&] {
    EXPECT_EQ(Wizard().GetLastResult(), CInstallationRun::kComplete);
    Click(CWndMain::kFinish);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(sim.MessageBoxes().size(), 1u);
  EXPECT_FALSE(sim.PathExists("C:\\Old Filters\\Test Sharpen\\Old.txt"));
  const std::string data = QX_WIZARD_DATA;
  std::ifstream in(data + "/files/Sharpen.8bf", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Tree()["Old Filters/Test Sharpen/Sharpen.8bf"], shipped);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Test Sharpen 3"});
  EXPECT_EQ(sim.Registry().GetString(qxw::RegRoot::LocalMachine, std::string(kList) + "\\Test Sharpen 3",
                                     "DisplayVersion"),
            "3.0");
}

// A package whose notes take every line qxpack leaves them: over an
// installed copy the notice stands above them, and every pixel of the page's
// text, the notes' last line too, lies inside the notes' place.
class WizardFullNotes : public WizardUpdate {
protected:
  const char* PackageFile() const override { return QX_FULL_NOTES_PACKAGE; }

  // The ink of the text's alpha plane, as drawn into `layer`.
  static size_t Ink(const CQXF_TextLayer& layer) {
    const uint8_t* alpha = layer.GetPlane(3);
    size_t ink = 0;
    for (uint32_t i = 0; alpha && i < layer.GetPlaneSize(); ++i) ink += alpha[i] != 0;
    return ink;
  }
  void ExpectWholeNotes(const std::string& notice) {
    const auto& control = *static_cast<CQXF_CtrlStaticText*>(Part(CWndMain::kSetupTxtNotes));
    const CQXF_TextLayer& shown = control.GetLayer();
    CQXF_Font* font = shown.GetFont();
    ASSERT_NE(font, nullptr);
    const std::string text = shown.GetText().GetBuffer();
    const std::string notes = "Installs the Test Sharpen filter.\r\nIt appears in the editor's Filter menu.";
    EXPECT_EQ(text.rfind(notice + "\r\n\r\n" + notes, 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 25), "\r\nLast line of the notes.");

    // The place is full: one line more would not have fitted.
    const qxwiz::TextPlace& place = qxwiz::kNotesPlace;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(font->Measure(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                              place.lineSpacing, width, height));
    EXPECT_LE(place.startX + width, shown.GetWidth()) << text;
    EXPECT_LE(place.startY + height, shown.GetHeight()) << text;
    EXPECT_GT(place.startY + height + place.lineSpacing, shown.GetHeight()) << "the notes do not fill their place";

    // Drawn without a bound, the text has as many pixels as in its place.
    // (The text first: a layer that grows has nothing to draw into before.)
    CQXF_TextLayer whole;
    EXPECT_FALSE(whole.SetText(text.c_str(), 0xFFFFFF, place.lineSpacing, 0, 0));
    ASSERT_TRUE(whole.SetFont(font));
    EXPECT_GT(Ink(whole), 0u);
    EXPECT_EQ(Ink(shown), Ink(whole));
  }
};

TEST_F(WizardFullNotes, TheUpdatePageShowsEveryLineOfTheNotes) {
  InstallEarlier("2.5");
  At(kDestination, [&] {
    ExpectWholeNotes("Version 2.5 of this product is installed.\r\nSetup will update it to version 3.0.");
    Shot("destination-update-full-notes");
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

struct LongVersionCase {
  const char* name;
  const char* installed;
  const char* notice;
};

class WizardLongVersion : public WizardFullNotes, public ::testing::WithParamInterface<LongVersionCase> {};

TEST_P(WizardLongVersion, LeavesTheNoticeWithoutNumbersRatherThanCutAtTheEdge) {
  const LongVersionCase& c = GetParam();
  InstallEarlier("2.5");
  ASSERT_TRUE(WriteRegistryString((std::string(kList) + "\\Test Sharpen 2\\DisplayVersion").c_str(), c.installed));
  At(kDestination, [&] {
    ExpectWholeNotes(c.notice);
    Click(CWndMain::kCancel);
  });
  EXPECT_EQ(Run(), CApp::kExitCancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, WizardLongVersion,
    ::testing::Values(LongVersionCase{"text", "2.5 (build 20261218, the edition for the European market)",
                                      "An earlier version of this product is installed.\r\nSetup will update it."},
                      LongVersionCase{"newer", "99999.99999.99999.99999",
                                      "A newer version of this product is installed:\r\n"
                                      "Setup would replace it with this older one."}),
    [](const ::testing::TestParamInfo<LongVersionCase>& info) { return std::string(info.param.name); });

// Started with /S, the setup updates what the wizard would update and
// replaces a newer version only where the wizard's question would be
// answered; nobody answers it in a silent run.
std::string HostText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(WizardUpdate, SilentlyAnOlderInstalledVersionIsUpdatedInItsFolder) {
  InstallEarlier("2.5");
  sim.SetCommandLine("setup.exe /S /LOG=C:\\update.log");
  EXPECT_EQ(Run(), CApp::kExitInstalled);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  EXPECT_FALSE(sim.PathExists("C:\\Old Filters\\Test Sharpen\\Old.txt"));
  EXPECT_NE(Tree()["Old Filters/Test Sharpen/Sharpen.8bf"], "earlier Sharpen.8bf");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Test Sharpen 3"});
  const std::string log = HostText(sim.Drives().HostPath("C:\\update.log"));
  for (const char* line :
       {"\r\nProposed destination C:\\Old Filters\\Test Sharpen\\: the folder of the installed copy of "
        "this product, which this installation updates\r\n",
        "\r\nInstalled copy found in C:\\Old Filters\\Test Sharpen\\: Version 2.5 of this product is "
        "installed.\r\n    Setup will update it to version 3.0.\r\n",
        "\r\nRemoved C:\\Old Filters\\Test Sharpen\\Old.txt\r\n", "\r\nExit code 0 (installed)\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
}

TEST_F(WizardUpdate, SilentlyANewerInstalledVersionStays) {
  InstallEarlier("10.1");
  sim.SetCommandLine("setup.exe /S /LOG=C:\\update.log");
  EXPECT_EQ(Run(), CApp::kExitFailed);
  EXPECT_TRUE(sim.MessageBoxes().empty());
  std::map<std::string, std::string> after = Tree();
  after.erase("update.log");
  EXPECT_EQ(after, before);
  EXPECT_EQ(sim.Registry().Dump(), registry);
  const std::string log = HostText(sim.Drives().HostPath("C:\\update.log"));
  EXPECT_NE(log.find("\r\nNot replaced, as a silent setup answers No to: Version 10.1 of this product is "
                     "installed, which is newer than this one.\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace qxtest
