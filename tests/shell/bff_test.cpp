#include "shell/bff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sim/sim_system.h"

namespace {

class BffTest : public ::testing::Test {
protected:
  void SetUp() override {
    qxp::SetSystem(&sim);
    sim.Drives().AddDrive('D');
    sim.Drives().MakeDirectory("D:\\Tools");
    sim.Drives().MakeDirectory("D:\\Tools\\Foo");
  }
  void TearDown() override { qxp::SetSystem(nullptr); }
  qxsim::SimSystem sim;
  const qxp::WindowHandle owner = reinterpret_cast<qxp::WindowHandle>(0x77);
};

TEST_F(BffTest, OpensOnTheInitialFolderAndShowsTheSelection) {
  sim.QueueFolderDialog({{"D:\\Tools\\Foo"}, false});
  CQXBFF bff(owner);
  bff.SetInitialFolder("D:\\Tools");
  bff.SetFlags(qxw::kBifStatusText);
  ASSERT_TRUE(bff.Browse());
  EXPECT_STREQ(bff.GetSelectedPath(), "D:\\Tools\\Foo");
  char path[CQXBrowseForFolder::kPathBuffer];
  bff.GetPath(path);
  EXPECT_STREQ(path, "D:\\Tools\\Foo");
  EXPECT_FALSE(bff.IsOpen());
  ASSERT_EQ(sim.FolderDialogs().size(), 1u);
  const qxsim::FolderDialogRecord& dialog = sim.FolderDialogs()[0];
  EXPECT_EQ(dialog.owner, owner);
  EXPECT_EQ(dialog.title, "Please, choose destination folder...");
  // The initial folder first (the preselection moves the selection there
  // too), then each folder the user selects.
  ASSERT_GE(dialog.statusTexts.size(), 2u);
  EXPECT_EQ(dialog.statusTexts.front(), "D:\\Tools");
  EXPECT_EQ(dialog.statusTexts.back(), "D:\\Tools\\Foo");
  EXPECT_EQ(dialog.selections.front(), "D:\\Tools");
}

TEST_F(BffTest, CancelAndItemsWithoutAPathChooseNothing) {
  sim.QueueFolderDialog({{"D:\\Tools"}, true});
  sim.QueueFolderDialog({{""}, false});
  CQXBFF bff(owner);
  EXPECT_FALSE(bff.Browse());
  EXPECT_FALSE(bff.Browse());
  EXPECT_STREQ(bff.GetSelectedPath(), "");
  // The item without a path shows an empty status text.
  EXPECT_EQ(sim.FolderDialogs()[1].statusTexts.back(), "");
}

TEST_F(BffTest, TheInitialFolderKeepsAtMost259Characters) {
  CQXBFF bff(owner);
  const std::string longPath = "D:\\" + std::string(400, 'x');
  bff.SetInitialFolder(longPath.c_str());
  EXPECT_EQ(std::strlen(bff.GetInitialFolder()), 259u);
  bff.SetInitialFolder(nullptr);
  EXPECT_STREQ(bff.GetInitialFolder(), "");
}

}  // namespace
