#include "uninstall/install_folder.h"

#include <gtest/gtest.h>

namespace {

const char kFolder[] = "C:\\Program Files\\Ornimo\\Sample Filters\\";

TEST(InstallFolder, ContainsOnlyWhatWindowsWouldFindBelowIt) {
  struct Case {
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Ornimo\\Sample Filters\\Filter.8bf", true},
      {"c:\\PROGRAM FILES\\ornimo\\sample filters\\Data\\x.dat", true},
      {"C:/Program Files/Ornimo/Sample Filters/Filter.8bf", true},
      {"C:\\Program Files\\\\Ornimo\\Sample Filters\\\\Filter.8bf", true},
      // Windows drops a name's trailing periods and blanks.
      {"C:\\Program Files\\Ornimo\\Sample Filters. \\Filter.8bf", true},
      {"C:\\Program Files\\Ornimo\\Sample Filters", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters Extra\\x.dll", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\..\\x.dll", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\Data\\..\\..\\x.dll", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\.\\x.dll", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\. .\\x.dll", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\x.dll:stream", false},
      {"D:\\Program Files\\Ornimo\\Sample Filters\\x.dll", false},
      {"\\\\server\\share\\Program Files\\Ornimo\\Sample Filters\\x.dll", false},
      {"C:Program Files\\Ornimo\\Sample Filters\\x.dll", false},
      {"Sample Filters\\x.dll", false},
      {"", false},
  };
  CInstallFolder folder(kFolder);
  ASSERT_TRUE(folder.IsUsable());
  EXPECT_EQ(folder.GetPath(), "C:\\Program Files\\Ornimo\\Sample Filters");
  for (const Case& c : cases) EXPECT_EQ(folder.Contains(c.path), c.inside) << c.path;
}

TEST(InstallFolder, TheFoldersOnTheWayAreItsParentsItselfAndBelowButNoDrive) {
  struct Case {
    const char* path;
    bool onTheWay;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Ornimo\\", true},
      {"C:\\Program Files", true},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\", true},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\Data\\", true},
      {"C:\\", false},
      {"C:", false},
      {"C:\\Program Files\\Other\\", false},
      {"C:\\Windows\\System32\\", false},
      {"C:\\Program Files\\Ornimo\\Sample Filters\\..\\..\\..\\Windows", false},
  };
  CInstallFolder folder(kFolder);
  for (const Case& c : cases) EXPECT_EQ(folder.IsOnTheWay(c.path), c.onTheWay) << c.path;
}

TEST(InstallFolder, ADriveRootOrAnUnusablePathContainsNothing) {
  for (const char* path : {"C:\\", "C:", "\\\\server\\share", "relative\\folder", "C:\\a\\..\\b", ""}) {
    CInstallFolder folder(path);
    EXPECT_FALSE(folder.IsUsable()) << path;
    EXPECT_FALSE(folder.Contains("C:\\Windows\\win.ini")) << path;
    EXPECT_FALSE(folder.IsOnTheWay("C:\\Windows")) << path;
  }
}

}  // namespace
