#include "shell/registry.h"

#include <gtest/gtest.h>

#include <string>

#include "sim_fixture.h"

namespace {

using qxw::RegRoot;

class RegistryTest : public SimWindowsTest {
protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
    LoadRegistry(R"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Test]
@="default text"
"Text"="C:\Plug-Ins"
"Expand"=expand:"%ProgramFiles%\x"
"Seven"=dword:00000007
"Blob"=hex:01,02,ff
"Multi"=hex(7):61,00,00
[HKEY_LOCAL_MACHINE\SOFTWARE\Test\Sub One]
[HKEY_LOCAL_MACHINE\SOFTWARE\Test\sub two]
[HKEY_CURRENT_USER\Software\Jasc\8]
"Directory1"="C:\Jasc"
[HKEY_CLASSES_ROOT\.8bf]
@="Filter"
)");
    std::string longText(255, 'l');
    sim.Registry().SetValue(RegRoot::LocalMachine, "SOFTWARE\\Test", "Long255",
                            {qxw::kRegSz, std::vector<uint8_t>(longText.begin(), longText.end())});
    longText += 'l';
    longText.push_back('\0');
    sim.Registry().SetValue(RegRoot::LocalMachine, "SOFTWARE\\Test", "Long256",
                            {qxw::kRegSz, std::vector<uint8_t>(longText.begin(), longText.end())});
  }

  bool Read(const char* path, RegRoot root, std::string* text) {
    char out[300] = "untouched";
    bool ok = ReadRegistryString(path, root, out, sizeof out);
    *text = out;
    return ok;
  }
};

TEST_F(RegistryTest, ReadsAndConvertsValuesByPath) {
  struct Case {
    const char* path;
    RegRoot root;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {"SOFTWARE\\Test\\Text", RegRoot::LocalMachine, true, "C:\\Plug-Ins"},
      {"software\\TEST\\text", RegRoot::LocalMachine, true, "C:\\Plug-Ins"},
      {"SOFTWARE\\Test\\", RegRoot::LocalMachine, true, "default text"},
      {"SOFTWARE\\Test\\Expand", RegRoot::LocalMachine, true, "%ProgramFiles%\\x"},
      {"SOFTWARE\\Test\\Seven", RegRoot::LocalMachine, true, "7"},
      {"SOFTWARE\\Test\\Blob", RegRoot::LocalMachine, false, "Binary data"},
      {"SOFTWARE\\Test\\Multi", RegRoot::LocalMachine, false, "Can't convert to string"},
      // 255 characters and the zero fill the 256-byte buffer; one more is too long.
      {"SOFTWARE\\Test\\Long255", RegRoot::LocalMachine, true, std::string(255, 'l')},
      {"SOFTWARE\\Test\\Long256", RegRoot::LocalMachine, false, "untouched"},
      {"SOFTWARE\\Test\\Missing", RegRoot::LocalMachine, false, "untouched"},
      {"SOFTWARE\\Nothing\\Text", RegRoot::LocalMachine, false, "untouched"},
      {"SOFTWARE\\Test\\Text", RegRoot::CurrentUser, false, "untouched"},
      {"Software\\Jasc\\8\\Directory1", RegRoot::CurrentUser, true, "C:\\Jasc"},
      {".8bf\\", RegRoot::ClassesRoot, true, "Filter"},
      {"SOFTWARE\\Test\\Text", static_cast<RegRoot>(4), false, "untouched"},
      {"SOFTWARE\\Test\\Text", static_cast<RegRoot>(0), false, "untouched"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(Read(c.path, c.root, &text), c.ok) << c.path;
    EXPECT_EQ(text, c.text) << c.path;
  }
  EXPECT_EQ(sim.Registry().OpenHandleCount(), 0u);
}

TEST_F(RegistryTest, EnumeratesSubkeysUntilItFails) {
  char name[kRegistryNameBuffer];
  std::vector<std::string> names;
  for (uint32_t i = 0; EnumRegistrySubkey("SOFTWARE\\Test", RegRoot::LocalMachine, i, name); ++i)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Sub One", "sub two"}));
  EXPECT_FALSE(EnumRegistrySubkey("SOFTWARE\\Missing", RegRoot::LocalMachine, 0, name));
  EXPECT_FALSE(EnumRegistrySubkey("SOFTWARE\\Test", static_cast<RegRoot>(9), 0, name));
  EXPECT_EQ(sim.Registry().OpenHandleCount(), 0u);
}

TEST_F(RegistryTest, WritesStringsBelowTheLocalMachineCreatingTheKey) {
  ASSERT_TRUE(WriteRegistryString("SOFTWARE\\New\\Deeper\\Name", "value"));
  const qxsim::SimRegValue* value =
      sim.Registry().FindValue(RegRoot::LocalMachine, "SOFTWARE\\New\\Deeper", "Name");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, qxw::kRegSz);
  EXPECT_EQ(value->data, (std::vector<uint8_t>{'v', 'a', 'l', 'u', 'e', 0}));

  // An existing key is opened and the value replaced; a trailing backslash
  // writes the default value.
  ASSERT_TRUE(WriteRegistryString("SOFTWARE\\Test\\Text", "other"));
  ASSERT_TRUE(WriteRegistryString("SOFTWARE\\Test\\", "new default"));
  EXPECT_EQ(sim.Registry().GetString(RegRoot::LocalMachine, "SOFTWARE\\Test", "Text"), "other");
  EXPECT_EQ(sim.Registry().GetString(RegRoot::LocalMachine, "SOFTWARE\\Test", ""), "new default");
  EXPECT_EQ(sim.Registry().OpenHandleCount(), 0u);
}

TEST_F(RegistryTest, AWriteFailsWhereTheKeyCannotBeCreated) {
  sim.Registry().DenyWrites(RegRoot::LocalMachine, "SOFTWARE\\Locked");
  EXPECT_FALSE(WriteRegistryString("SOFTWARE\\Locked\\Name", "value"));
  EXPECT_FALSE(sim.Registry().KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Locked"));
  EXPECT_FALSE(WriteRegistryString((std::string(1000, 'k') + "\\Name").c_str(), "value"));
}

TEST_F(RegistryTest, WritesDoubleWordsBelowTheLocalMachine) {
  ASSERT_TRUE(WriteRegistryDword("SOFTWARE\\New\\Size", 0x01020304));
  const qxsim::SimRegValue* value =
      sim.Registry().FindValue(RegRoot::LocalMachine, "SOFTWARE\\New", "Size");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, qxw::kRegDword);
  EXPECT_EQ(value->data, (std::vector<uint8_t>{4, 3, 2, 1}));
  sim.Registry().DenyWrites(RegRoot::LocalMachine, "SOFTWARE\\Locked");
  EXPECT_FALSE(WriteRegistryDword("SOFTWARE\\Locked\\Size", 1));
  EXPECT_EQ(sim.Registry().OpenHandleCount(), 0u);
}

// A 32-bit program on 64-bit Windows: HKEY_LOCAL_MACHINE\SOFTWARE is one tree
// per view (the 32-bit one stored below WOW6432Node); HKEY_CURRENT_USER and
// 32-bit Windows have one.
TEST_F(RegistryTest, EachViewReadsItsOwnTreeOfTheLocalMachineSoftware) {
  LoadRegistry(R"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Views\Only64]
@="64-bit"
[HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Views\Only32]
@="32-bit"
[HKEY_CURRENT_USER\Software\Views\User]
@="user"
)");
  using qxw::RegView;
  struct Case {
    bool sixtyFourBit;
    RegRoot root;
    const char* key;
    RegView view;
    const char* subkey;  // the first subkey and its default value; null: no key
    const char* text;
  };
  const Case cases[] = {
      {false, RegRoot::LocalMachine, "SOFTWARE\\Views", RegView::Default, "Only64", "64-bit"},
      {false, RegRoot::LocalMachine, "SOFTWARE\\Views", RegView::Registry64, "Only64", "64-bit"},
      {false, RegRoot::LocalMachine, "SOFTWARE\\Views", RegView::Registry32, "Only64", "64-bit"},
      {true, RegRoot::LocalMachine, "SOFTWARE\\Views", RegView::Default, "Only32", "32-bit"},
      {true, RegRoot::LocalMachine, "software\\Views", RegView::Registry32, "Only32", "32-bit"},
      {true, RegRoot::LocalMachine, "SOFTWARE\\Views", RegView::Registry64, "Only64", "64-bit"},
      {true, RegRoot::LocalMachine, "SOFTWARE\\wow6432node\\Views", RegView::Default, "Only32", "32-bit"},
      {true, RegRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Views", RegView::Registry64, "Only32", "32-bit"},
      {true, RegRoot::CurrentUser, "Software\\Views", RegView::Default, "User", "user"},
      {true, RegRoot::CurrentUser, "Software\\Views", RegView::Registry64, "User", "user"},
      {true, RegRoot::CurrentUser, "SOFTWARE\\WOW6432Node\\Views", RegView::Registry64, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.sixtyFourBit ? " on 64-bit Windows, view " : ", view ") +
                 std::to_string(static_cast<uint32_t>(c.view)));
    sim.Registry().SetSixtyFourBit(c.sixtyFourBit);
    char name[kRegistryNameBuffer] = "";
    ASSERT_EQ(EnumRegistrySubkey(c.key, c.root, 0, name, c.view), c.subkey != nullptr);
    if (!c.subkey) continue;
    EXPECT_STREQ(name, c.subkey);
    EXPECT_FALSE(EnumRegistrySubkey(c.key, c.root, 1, name, c.view));
    char out[300] = "";
    std::string path = std::string(c.key) + "\\" + c.subkey + "\\";
    EXPECT_TRUE(ReadRegistryString(path.c_str(), c.root, out, sizeof out, c.view));
    EXPECT_STREQ(out, c.text);
  }
  EXPECT_EQ(sim.Registry().OpenHandleCount(), 0u);
}

TEST_F(RegistryTest, AValueWrittenInOneViewIsNotSeenInTheOther) {
  using qxw::RegView;
  sim.Registry().SetSixtyFourBit(true);
  ASSERT_TRUE(WriteRegistryString("SOFTWARE\\Both\\Text", "mine"));
  ASSERT_TRUE(WriteRegistryDword("SOFTWARE\\Both\\Number", 32));
  ASSERT_TRUE(WriteRegistryString("SOFTWARE\\Both\\Text", "theirs", RegView::Registry64));
  ASSERT_TRUE(WriteRegistryString("SOFTWARE\\Only64\\Text", "theirs", RegView::Registry64));
  EXPECT_EQ(sim.Registry().GetString(RegRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Both", "Text"), "mine");
  EXPECT_EQ(sim.Registry().GetString(RegRoot::LocalMachine, "SOFTWARE\\Both", "Text"), "theirs");

  struct Case {
    const char* path;
    RegView view;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      {"SOFTWARE\\Both\\Text", RegView::Default, true, "mine"},
      {"SOFTWARE\\Both\\Text", RegView::Registry64, true, "theirs"},
      {"SOFTWARE\\Both\\Number", RegView::Default, true, "32"},
      {"SOFTWARE\\Both\\Number", RegView::Registry64, false, ""},
      {"SOFTWARE\\Only64\\Text", RegView::Default, false, ""},
      {"SOFTWARE\\Only64\\Text", RegView::Registry32, false, ""},
  };
  for (const Case& c : cases) {
    char out[300] = "";
    EXPECT_EQ(ReadRegistryString(c.path, RegRoot::LocalMachine, out, sizeof out, c.view), c.ok) << c.path;
    EXPECT_STREQ(out, c.text) << c.path;
  }
  EXPECT_EQ(sim.Registry().OpenHandleCount(), 0u);
}

}  // namespace
