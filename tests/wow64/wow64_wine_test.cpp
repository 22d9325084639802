// The host search and the uninstall entry of the 32-bit installer on 64-bit
// Windows (Wine with a 64-bit prefix). The script around this program
// (wow64_test.sh) registers the hosts first and checks afterwards with
// "wine reg query" what the entry holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/destination.h"
#include "installer/product_defaults.h"
#include "installer/uninstall_record.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/win32/win32_system.h"
#include "shell/registry.h"
#include "storage/storage.h"
#include "tests/installer/test_package.h"

namespace {

using qxw::RegRoot;
using qxw::RegView;

CQXF_String Proposal(const char* defaultsText) {
  CProductDefaults defaults;
  defaults.ParseDefaultsText(defaultsText, static_cast<uint32_t>(std::string(defaultsText).size()));
  CDestination destination;
  destination.ProposeDestination(defaults, nullptr);
  return destination.GetDestinationPath();
}

TEST(Wow64, TheProgramKnowsItRunsOnSixtyFourBitWindows) {
  EXPECT_TRUE(qxp::System().IsWow64());
}

TEST(Wow64, EachViewSeesOnlyItsOwnRegistrations) {
  struct Case {
    const char* path;
    RegView view;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      {"SOFTWARE\\Adobe\\Photoshop\\25.0\\PluginPath\\", RegView::Default, false, ""},
      {"SOFTWARE\\Adobe\\Photoshop\\25.0\\PluginPath\\", RegView::Registry64, true,
       "C:\\Program Files\\Adobe\\Photoshop 2024\\Plug-ins"},
      {"SOFTWARE\\Adobe\\Photoshop\\7.0\\PluginPath\\", RegView::Default, true, "C:\\QX Wine\\PS7"},
      {"SOFTWARE\\Adobe\\Photoshop\\7.0\\PluginPath\\", RegView::Registry32, true, "C:\\QX Wine\\PS7"},
      {"SOFTWARE\\Adobe\\Photoshop\\7.0\\PluginPath\\", RegView::Registry64, false, ""},
  };
  for (const Case& c : cases) {
    char out[300] = "";
    EXPECT_EQ(ReadRegistryString(c.path, RegRoot::LocalMachine, out, sizeof out, c.view), c.ok)
        << c.path << " view " << static_cast<uint32_t>(c.view);
    EXPECT_STREQ(out, c.text) << c.path;
  }
}

TEST(Wow64, TheSixtyFourBitPhotoshopIsProposed) {
  // Photoshop 7.0 in the 32-bit view and 25.0 in the 64-bit one: the newer wins.
  EXPECT_STREQ(Proposal("Path:PL").GetBuffer(),
               "C:\\Program Files\\Adobe\\Photoshop 2024\\Plug-ins\\");
  // Elements only in the 32-bit view, 22.0 in the 64-bit one without its folder.
  EXPECT_STREQ(Proposal("Path:PL HostPriority:PE,PE,PE").GetBuffer(), "C:\\QX Wine\\PSE5\\");
}

TEST(Wow64, ProgramFilesIsTheThirtyTwoBitProgramsFolder) {
  CDestination destination;
  ASSERT_TRUE(destination.FindProgramFilesFolder());
  EXPECT_STREQ(destination.GetDestinationPath().GetBuffer(), "C:\\Program Files (x86)");
}

TEST(Wow64, WritesTheWholeUninstallEntry) {
  TestPackage package;
  package.fullProductName = "QX Wow64 Product";
  package.strings = {{"Product>Version", "2.1.0"}, {"Product>Publisher", "Ornimo Software"}};
  package.files = {{"Filter.8bf", "", "", "", 2049}, {"QXUninstall.exe", "", "", "", 1000}};
  ASSERT_TRUE(WriteTestPackage("C:\\qx-package.qxs", package));
  std::vector<uint8_t> image = ReadWholeFile("C:\\qx-package.qxs");
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, "C:\\QX Wine\\Plug-Ins\\"));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qxwin32::Win32System system;
  qxp::SetSystem(&system);
  int result = RUN_ALL_TESTS();
  qxp::SetSystem(nullptr);
  return result;
}
