#include "installer/product_defaults.h"

#include <gtest/gtest.h>

#include "package_fixture.h"

namespace {

class ProductDefaultsTest : public PackageTest {};

TEST_F(ProductDefaultsTest, APackageWithoutSettingsKeepsEveryDefault) {
  CQXF_Storage storage;
  Open(storage, TestPackage{});
  CProductDefaults defaults;
  defaults.ParseDefaults(&storage);
  EXPECT_TRUE(defaults.GetAddIcons());
  EXPECT_EQ(defaults.GetPathMode(), qxpathmode::kRoot);
  EXPECT_EQ(defaults.GetHostPriority(0), qxhost::kPhotoshop);
  EXPECT_STREQ(defaults.GetShortcutGroup().GetBuffer(), "Ornimo");
}

TEST_F(ProductDefaultsTest, ReadsTheGroupAndTheTextAndStartsAfreshEachTime) {
  TestPackage first;
  first.defaults = "Path:PF\nHostPriority:JP\nAddIcons:NO";
  first.shortcutGroup = "QX Filters";
  CQXF_Storage storage;
  Open(storage, first);
  CProductDefaults defaults;
  defaults.ParseDefaults(&storage);
  EXPECT_EQ(defaults.GetPathMode(), qxpathmode::kProgramFiles);
  EXPECT_FALSE(defaults.GetAddIcons());
  EXPECT_EQ(defaults.GetHostPriority(0), qxhost::kJascPaintShopPro);
  EXPECT_STREQ(defaults.GetShortcutGroup().GetBuffer(), "QX Filters");

  TestPackage second;
  second.defaults = "Path:PL";
  CQXF_Storage other;
  Open(other, second);
  defaults.ParseDefaults(&other);
  EXPECT_EQ(defaults.GetPathMode(), qxpathmode::kHostPlugins);
  EXPECT_TRUE(defaults.GetAddIcons());
  EXPECT_EQ(defaults.GetHostPriority(0), qxhost::kPhotoshop);
  EXPECT_STREQ(defaults.GetShortcutGroup().GetBuffer(), "Ornimo");

  defaults.ParseDefaults(nullptr);
  EXPECT_EQ(defaults.GetPathMode(), qxpathmode::kRoot);
}

TEST_F(ProductDefaultsTest, TheKeyOfTheDefaultsValueIsMatchedWithItsCase) {
  TestPackage package;
  package.strings = {{"Product>defaults", "Path:PL"}};
  CQXF_Storage storage;
  Open(storage, package);
  CProductDefaults defaults;
  defaults.ParseDefaults(&storage);
  EXPECT_EQ(defaults.GetPathMode(), qxpathmode::kRoot);
}

}  // namespace
