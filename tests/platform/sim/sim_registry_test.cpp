#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_system.h"

namespace {

using qxw::RegRoot;

constexpr char kFixture[] = R"(
; host applications
[HKEY_LOCAL_MACHINE\SOFTWARE\Adobe\Photoshop\7.0\PluginPath]
@="C:\Program Files\Adobe\Photoshop 7.0\Plug-Ins"
[HKLM\SOFTWARE\Adobe\Photoshop\CS]
[HKCU\Software\Jasc\Paint Shop Pro 8\ImageProcessingFilter]
"Directory2" = "C:\Jasc "quoted" \Filters"
"Count"=dword:0000002a
"Blob"=hex:01,02,ff
"Path"=expand:"%ProgramFiles%\x"
"List"=hex(7):61,00,00
[HKEY_CLASSES_ROOT]
"RootValue"=""
)";

class SimRegistryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(reg.Load(kFixture, &error)) << error; }

  qxsim::SimSystem sim;
  qxsim::SimRegistry& reg = sim.Registry();
  std::string error;
};

TEST_F(SimRegistryTest, FixtureGivesKeysAndTypedValues) {
  EXPECT_EQ(reg.GetString(RegRoot::LocalMachine, "software\\adobe\\PHOTOSHOP\\7.0\\PluginPath", ""),
            "C:\\Program Files\\Adobe\\Photoshop 7.0\\Plug-Ins");
  EXPECT_TRUE(reg.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Adobe\\Photoshop\\CS"));
  EXPECT_EQ(reg.Subkeys(RegRoot::LocalMachine, "SOFTWARE\\Adobe\\Photoshop"),
            (std::vector<std::string>{"7.0", "CS"}));

  const std::string jasc = "Software\\Jasc\\Paint Shop Pro 8\\ImageProcessingFilter";
  EXPECT_EQ(reg.GetString(RegRoot::CurrentUser, jasc, "directory2"), "C:\\Jasc \"quoted\" \\Filters");
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"Directory2", qxw::kRegSz, {}},
      {"Count", qxw::kRegDword, {0x2a, 0, 0, 0}},
      {"Blob", qxw::kRegBinary, {1, 2, 0xff}},
      {"Path", qxw::kRegExpandSz, {}},
      {"List", qxw::kRegMultiSz, {0x61, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qxsim::SimRegValue* v = reg.FindValue(RegRoot::CurrentUser, jasc, c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, c.type);
    if (!c.data.empty()) {
      EXPECT_EQ(v->data, c.data);
    }
  }
  EXPECT_EQ(reg.GetString(RegRoot::CurrentUser, jasc, "Path"), "%ProgramFiles%\\x");
  EXPECT_EQ(reg.GetString(RegRoot::ClassesRoot, "", "RootValue"), "");
}

TEST_F(SimRegistryTest, DumpRoundTripsThroughLoad) {
  std::string dump = reg.Dump();
  qxsim::SimRegistry copy;
  ASSERT_TRUE(copy.Load(dump, &error)) << error << "\n" << dump;
  EXPECT_EQ(copy.Dump(), dump);
  EXPECT_NE(dump.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Adobe\\Photoshop\\CS]\n"), std::string::npos);
  EXPECT_NE(dump.find("\"Count\"=dword:0000002a\n"), std::string::npos);
  EXPECT_NE(dump.find("\"Blob\"=hex:01,02,ff\n"), std::string::npos);
}

TEST_F(SimRegistryTest, ValuesTheQuotedFormCannotCarryAreDumpedAsBytes) {
  reg.SetValue(RegRoot::LocalMachine, "K", "NoZero", {qxw::kRegSz, {'a', 'b'}});
  reg.SetValue(RegRoot::LocalMachine, "K", "Lines", {qxw::kRegSz, {'a', '\n', 'b', 0}});
  std::string dump = reg.Dump();
  EXPECT_NE(dump.find("\"NoZero\"=hex(1):61,62\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"Lines\"=hex(1):61,0a,62,00\n"), std::string::npos) << dump;
  qxsim::SimRegistry copy;
  ASSERT_TRUE(copy.Load(dump, &error)) << error;
  EXPECT_EQ(copy.FindValue(RegRoot::LocalMachine, "K", "Lines")->data,
            (std::vector<uint8_t>{'a', '\n', 'b', 0}));
}

TEST(SimRegistryFixture, MalformedLinesAreNamed) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"\"a\"=\"b\"", "line 1: a value before the first key"},
      {"[HKLM\\K\n[HKEY_USERS\\x]", "line 1: a key line ends with ]"},
      {"[HKEY_USERS\\x]", "line 1: unknown root key"},
      {"[HKLM\\\\a]", "line 1: malformed key name"},
      {"[HKLM\\K]\n\"a\"=dword:123456789", "line 2: malformed value"},
      {"[HKLM\\K]\n\"a\"=hex:1,zz", "line 2: malformed value"},
      {"[HKLM\\K]\n\"a\"=\"unterminated", "line 2: malformed value"},
      {"[HKLM\\K]\n\"a\" \"b\"", "line 2: expected ="},
      {"[HKLM\\K]\n\"a", "line 2: unterminated value name"},
      {"[HKLM\\K]\nname=\"b\"", "line 2: expected [key], @= or \"name\"="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    qxsim::SimRegistry reg;
    std::string error;
    EXPECT_FALSE(reg.Load(c.text, &error));
    EXPECT_EQ(error, std::string("registry fixture ") + c.message);
  }
}

TEST_F(SimRegistryTest, DeniedKeysCanBeReadButNotCreatedOrWritten) {
  reg.DenyWrites(RegRoot::LocalMachine, "SOFTWARE\\Microsoft");
  qxp::RegKeyHandle key = nullptr;
  EXPECT_EQ(sim.CreateRegistryKey(RegRoot::LocalMachine,
                                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X", &key),
            qxw::kErrorAccessDenied);
  EXPECT_FALSE(reg.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows"));
  reg.SetValue(RegRoot::LocalMachine, "SOFTWARE\\Microsoft", "Seen", {qxw::kRegDword, {1, 0, 0, 0}});
  EXPECT_EQ(sim.OpenRegistryKeyForWriting(RegRoot::LocalMachine, "software\\microsoft", &key),
            qxw::kErrorAccessDenied);
  ASSERT_EQ(sim.OpenRegistryKey(RegRoot::LocalMachine, "SOFTWARE\\Microsoft", &key), qxw::kErrorSuccess);
  uint32_t value = 0, size = sizeof value;
  EXPECT_EQ(sim.QueryRegistryValue(key, "Seen", nullptr, &value, &size), qxw::kErrorSuccess);
  EXPECT_EQ(value, 1u);
  sim.CloseRegistryKey(key);
  EXPECT_EQ(sim.CreateRegistryKey(RegRoot::LocalMachine, "SOFTWARE\\Other", &key), qxw::kErrorSuccess);
  sim.CloseRegistryKey(key);
}

TEST_F(SimRegistryTest, HandlesAreCountedAndOutliveDeletedKeys) {
  qxp::RegKeyHandle key = nullptr;
  ASSERT_EQ(sim.OpenRegistryKeyForWriting(RegRoot::LocalMachine, "SOFTWARE\\Adobe\\Photoshop\\CS", &key),
            qxw::kErrorSuccess);
  EXPECT_EQ(reg.OpenHandleCount(), 1u);
  ASSERT_TRUE(reg.DeleteKey(RegRoot::LocalMachine, "SOFTWARE\\Adobe\\Photoshop\\CS"));
  EXPECT_EQ(sim.SetRegistryString(key, "x", "y"), qxw::kErrorKeyDeleted);
  uint32_t size = 0;
  EXPECT_EQ(sim.QueryRegistryValue(key, "x", nullptr, nullptr, &size), qxw::kErrorKeyDeleted);
  sim.CloseRegistryKey(key);
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
  EXPECT_EQ(sim.SetRegistryString(key, "x", "y"), qxw::kErrorInvalidHandle);
}

}  // namespace
