#include "shell/shortcut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim_fixture.h"

namespace {

constexpr char kPrograms[] = "C:\\Start Menu\\Programs";

class ShortcutTest : public SimWindowsTest {
protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
    sim.SetProgramsFolder(kPrograms);
  }
  bool Create(const char* group, const char* caption, const char* target = "C:\\Dest\\f.exe") {
    return shortcut.CreateShortcut(target, group, caption, "C:\\Dest\\");
  }
  std::optional<qxsim::ShellLinkRecord> Link(const std::string& relative) {
    return sim.ReadShellLink(std::string(kPrograms) + "\\" + relative);
  }

  CQXShortcut shortcut;
};

TEST_F(ShortcutTest, WritesTheLinkIntoTheGroupBelowPrograms) {
  ASSERT_TRUE(Create("Ornimo", "Read Me"));
  auto link = Link("Ornimo\\Read Me.lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, "C:\\Dest\\f.exe");
  EXPECT_EQ(link->workingFolder, "C:\\Dest\\");
}

TEST_F(ShortcutTest, KeepsAnExtensionThatIsAlreadyThere) {
  ASSERT_TRUE(Create("Ornimo", "Guide.LNK"));
  EXPECT_TRUE(Link("Ornimo\\Guide.LNK"));
  EXPECT_FALSE(Link("Ornimo\\Guide.LNK.lnk"));
}

TEST_F(ShortcutTest, ReusesTheGroupAndReplacesALinkOfTheSameCaption) {
  MakeFolder("C:\\Start Menu\\Programs\\Ornimo");
  ASSERT_TRUE(Create("Ornimo", "Tool", "C:\\Dest\\first.exe"));
  ASSERT_TRUE(Create("Ornimo", "Tool", "C:\\Dest\\second.exe"));
  EXPECT_EQ(Link("Ornimo\\Tool.lnk")->target, "C:\\Dest\\second.exe");
}

TEST_F(ShortcutTest, CreatesOnlyTheLastFolderOfTheGroup) {
  EXPECT_FALSE(Create("Vendor\\Product", "Tool"));
  MakeFolder("C:\\Start Menu\\Programs\\Vendor");
  EXPECT_TRUE(Create("Vendor\\Product", "Tool"));
  EXPECT_TRUE(Link("Vendor\\Product\\Tool.lnk"));
}

TEST_F(ShortcutTest, RefusesNamesThatLeaveTheProgramsFolder) {
  MakeFolder("C:\\Start Menu\\Startup");
  struct Case {
    const char* group;
    const char* caption;
  };
  const Case cases[] = {{"..\\Startup", "Tool"},   {"Ornimo", "..\\..\\Startup\\Tool"},
                        {"C:\\Windows", "Tool"},   {"\\Windows", "Tool"},
                        {"Ornimo", "C:Tool"},      {"Ornimo", ".."},
                        {"Ornimo", ""}};
  for (const Case& c : cases) EXPECT_FALSE(Create(c.group, c.caption)) << c.group << " " << c.caption;
  EXPECT_TRUE(std::filesystem::is_empty(sim.Drives().HostPath("C:\\Start Menu\\Startup")));
}

TEST_F(ShortcutTest, RefusesALinkPathLongerThan259Characters) {
  // Programs folder, "\G", "\", the caption and ".lnk": 259 characters fit.
  std::string fits(259 - std::strlen(kPrograms) - 2 - 1 - 4, 'c');
  ASSERT_TRUE(Create("G", fits.c_str()));
  EXPECT_FALSE(Create("G", (fits + "c").c_str()));
  EXPECT_FALSE(Create(std::string(240, 'g').c_str(), "Tool"));
}

TEST_F(ShortcutTest, FailsWithoutAProgramsFolder) {
  sim.SetProgramsFolder("");
  EXPECT_FALSE(Create("Ornimo", "Tool"));
}

}  // namespace
