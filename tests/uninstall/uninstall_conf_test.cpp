#include "uninstall/uninstall_conf.h"

#include <gtest/gtest.h>

#include "foundation/string_array.h"
#include "installer/uninstall_record.h"
#include "tests/uninstall/installation_fixture.h"

namespace {

using UninstallConf = InstallationTest;

TEST_F(UninstallConf, ReadsBackWhatTheInstallerWrote) {
  Install({}, "", kGroup);
  CUninstallConf conf;
  ASSERT_EQ(conf.Read(kConf), CUninstallConf::Result::kRead);
  EXPECT_EQ(conf.GetProduct(), kProduct);
  std::vector<std::string> files = productFiles;
  files.push_back(kConf);
  EXPECT_EQ(conf.GetFiles(), files);
  EXPECT_EQ(conf.GetFolders(), (std::vector<std::string>{"C:\\Program Files\\Ornimo", kFolder, In("Data")}));
  EXPECT_TRUE(conf.HasShortcutGroup());
  EXPECT_EQ(conf.GetShortcutGroup(), kGroup);
  // The record is closed again: it can be deleted.
  EXPECT_TRUE(sim.RemoveFile(kConf));
}

TEST_F(UninstallConf, AnEmptyLogAndNoShortcutsAreFine) {
  MakeFolder(kFolder);
  CQXF_StringArray none;
  ASSERT_TRUE(CUninstallRecord::WriteUninstallConf(&package, std::string(kFolder).append("\\").c_str(), "", none,
                                                   false, ""));
  CUninstallConf conf;
  ASSERT_EQ(conf.Read(kConf), CUninstallConf::Result::kRead);
  EXPECT_EQ(conf.GetFiles(), (std::vector<std::string>{kConf}));
  EXPECT_TRUE(conf.GetFolders().empty());
  EXPECT_FALSE(conf.HasShortcutGroup());
}

}  // namespace
