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

}  // namespace
