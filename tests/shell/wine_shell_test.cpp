// The registry and shortcut helpers against Wine's real services. The script
// around this program (wine_shell_test.sh) fills the registry with
// "wine reg add" first, and afterwards checks with "wine reg query" what was
// written and starts the shortcut through Wine's shell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/destination.h"
#include "installer/product_defaults.h"
#include "installer/uninstall_record.h"
#include "platform/platform.h"
#include "platform/win32/win32_system.h"
#include "shell/registry.h"
#include "shell/shortcut.h"
#include "shell/win32_file_system.h"
#include "storage/storage.h"
#include "tests/installer/test_package.h"

namespace {

using qxw::RegRoot;

std::string Read(const char* path, RegRoot root, bool* ok) {
  char out[300] = "";
  *ok = ReadRegistryString(path, root, out, sizeof out);
  return out;
}

TEST(WineRegistry, ReadsTheValuesThatRegAddWrote) {
  struct Case {
    const char* path;
    RegRoot root;
    bool ok;
    const char* text;
  };
  const Case cases[] = {
      {"SOFTWARE\\QX Wine Test\\Text", RegRoot::LocalMachine, true, "C:\\QX Wine\\Plug-Ins"},
      {"SOFTWARE\\QX Wine Test\\", RegRoot::LocalMachine, true, "default text"},
      {"SOFTWARE\\QX Wine Test\\Count", RegRoot::LocalMachine, true, "7"},
      {"SOFTWARE\\QX Wine Test\\Expand", RegRoot::LocalMachine, true, "%ProgramFiles%\\x"},
      {"SOFTWARE\\QX Wine Test\\Blob", RegRoot::LocalMachine, false, "Binary data"},
      {"SOFTWARE\\QX Wine Test\\Missing", RegRoot::LocalMachine, false, ""},
      {"Software\\QX Wine Test\\User", RegRoot::CurrentUser, true, "user value"},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(Read(c.path, c.root, &ok), c.text) << c.path;
    EXPECT_EQ(ok, c.ok) << c.path;
  }
  char name[kRegistryNameBuffer];
  std::string names;
  for (uint32_t i = 0; EnumRegistrySubkey("SOFTWARE\\QX Wine Test", RegRoot::LocalMachine, i, name); ++i)
    names += std::string(name) + ";";
  EXPECT_EQ(names, "Sub A;Sub B;");
}

TEST(WineRegistry, FindsTheNewestPhotoshopAndProgramFiles) {
  CProductDefaults defaults;
  const char text[] = "Path:PL";
  defaults.ParseDefaultsText(text, sizeof text - 1);
  CDestination destination;
  ASSERT_TRUE(destination.FindHostFolder(defaults));
  EXPECT_STREQ(destination.GetDestinationPath().GetBuffer(), "C:\\QX Wine\\PS9");
  ASSERT_TRUE(destination.FindProgramFilesFolder());
  EXPECT_STREQ(destination.GetDestinationPath().GetBuffer(), "C:\\Program Files");
}

TEST(WineRegistry, WritesTheUninstallEntry) {
  TestPackage package;
  package.fullProductName = "QX Wine Product";
  ASSERT_TRUE(WriteTestPackage("C:\\qx-package.qxs", package));
  std::vector<uint8_t> image = ReadWholeFile("C:\\qx-package.qxs");
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_TRUE(CUninstallRecord::WriteUninstallRegistry(&storage, "C:\\QX Wine\\Plug-Ins\\"));
  EXPECT_TRUE(WriteRegistryString("SOFTWARE\\QX Wine Test\\Written\\Value", "written text"));
  bool ok = false;
  EXPECT_EQ(Read("SOFTWARE\\QX Wine Test\\Written\\Value", RegRoot::LocalMachine, &ok),
            "written text");
  EXPECT_TRUE(ok);
}

TEST(WineShortcut, WritesALinkInTheStartMenuGroup) {
  const char* target = std::getenv("QX_LINK_TARGET");
  ASSERT_NE(target, nullptr) << "QX_LINK_TARGET names the link's target";
  CQXWIN32FileSystem fs;
  ASSERT_TRUE(fs.CreatePath(nullptr, 0, "C:\\QX Wine\\Work", nullptr));
  CQXShortcut shortcut;
  ASSERT_TRUE(shortcut.CreateShortcut(target, "QX Wine Test", "Marker", "C:\\QX Wine\\Work\\"));
  char link[CQXShortcut::kPathBuffer];
  ASSERT_TRUE(shortcut.GetProgramsFolder(link));
  std::strcat(link, "\\QX Wine Test\\Marker.lnk");
  EXPECT_TRUE(fs.PathExists(link));
  std::FILE* out = std::fopen("C:\\qx-link-path.txt", "w");
  ASSERT_NE(out, nullptr);
  std::fputs(link, out);
  std::fclose(out);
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
