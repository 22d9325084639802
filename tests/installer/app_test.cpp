#include "installer/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package_fixture.h"
#include "platform/sim/sim_gui.h"

namespace {

const char kCorruptText[] = "Corrupt Setup File!\n\nPlease, download file again.";

TestPackage SmallPackage() {
  TestPackage package;
  package.fullProductName = "QX Sharpen 2";
  package.files = {{"Filter.8bf", "", "Filter", "filter bytes"}};
  return package;
}

// One accelerator record: the flags, the key and the command.
void AddAccelerator(std::vector<uint8_t>& table, bool ctrl, bool alt, bool shift, uint8_t key,
                    uint16_t command) {
  std::vector<uint8_t> record(kAcceleratorRecordSize, 0xEE);
  record[0] = ctrl;
  record[1] = alt;
  record[2] = shift;
  record[4] = key;
  record[6] = static_cast<uint8_t>(command);
  record[7] = static_cast<uint8_t>(command >> 8);
  table.insert(table.end(), record.begin(), record.end());
}

class AppTest : public PackageTest {
protected:
  void Embed(const TestPackage& package) { sim.SetResource("QXS4", "QXS4", Build(package)); }
  void EmbedBytes(std::vector<uint8_t> bytes) { sim.SetResource("QXS4", "QXS4", std::move(bytes)); }

  void ExpectCorruptBox() {
    ASSERT_EQ(sim.MessageBoxes().size(), 1u);
    const qxsim::MessageBoxRecord& box = sim.MessageBoxes()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.caption, "Corrupt Setup File!");
    EXPECT_EQ(box.text, kCorruptText);
    EXPECT_EQ(box.flags, 0x10u);
  }
};

TEST_F(AppTest, TheApplicationIsReachedThroughTheGlobalPointer) {
  EXPECT_EQ(QxApp(), nullptr);
  {
    CApp app;
    EXPECT_EQ(QxApp(), &app);
    EXPECT_EQ(app.GetStorage(), nullptr);
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_FALSE(app.GetShadowsEnabled());
  }
  EXPECT_EQ(QxApp(), nullptr);
}

TEST_F(AppTest, AGoodPackageStartsWithoutAnyBox) {
  Embed(SmallPackage());
  CApp app;
  EXPECT_TRUE(app.LoadPackage() && app.ReadDeploymentPlan());
  EXPECT_TRUE(sim.MessageBoxes().empty());
  ASSERT_NE(app.GetStorage(), nullptr);
  EXPECT_EQ(app.GetPlan().GetFileCount(), 1u);
  EXPECT_EQ(app.GetAcceleratorCount(), 0u);
  EXPECT_EQ(app.FindAccelerator('Q', true, false, false), kNoAccelerator);
}

TEST_F(AppTest, ADamagedOrIncompletePackageEndsWithTheCorruptBox) {
  std::vector<uint8_t> good = Build(SmallPackage());
  std::vector<uint8_t> wrongDigest = good;
  wrongDigest[40] ^= 0x01;
  std::vector<uint8_t> wrongMagic = good;
  wrongMagic[0] = 'X';
  TestPackage noTotal = SmallPackage();
  noTotal.writeTotalFiles = false;
  TestPackage climbing = SmallPackage();
  climbing.files[0].folder = "..\\..\\Windows";

  struct Case {
    const char* what;
    std::vector<uint8_t> resource;
    uint16_t error;
  };
  const Case cases[] = {
      {"empty resource", {}, qxerr::kNoPackage},
      {"wrong digest", wrongDigest, qxerr::kDigestMismatch},
      {"wrong magic", wrongMagic, qxerr::kNotContainer},
      {"24 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 24), qxerr::kNotContainer},
      {"no TotalFiles", Build(noTotal), qxerr::kNone},
      {"climbing folder", Build(climbing), qxerr::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qxsim::SimSystem fresh;
    qxp::SetSystem(&fresh);
    fresh.SetResource("QXS4", "QXS4", c.resource);
    CApp app;
    EXPECT_EQ(app.Run(), -1);
    EXPECT_EQ(app.GetError(), c.error);
    ASSERT_EQ(fresh.MessageBoxes().size(), 1u);
    EXPECT_EQ(fresh.MessageBoxes()[0].caption, "Corrupt Setup File!");
    EXPECT_EQ(fresh.MessageBoxes()[0].text, kCorruptText);
    EXPECT_EQ(fresh.MessageBoxes()[0].flags, 0x10u);
    EXPECT_EQ(fresh.MessageBoxes()[0].owner, nullptr);
    qxp::SetSystem(&sim);
  }
}

TEST_F(AppTest, NoResourceAtAllIsError160) {
  CApp app;
  EXPECT_FALSE(app.LoadPackage());
  EXPECT_EQ(app.GetError(), qxerr::kNoPackage);
  EXPECT_EQ(app.GetStorage(), nullptr);
  EXPECT_EQ(app.Run(), -1);
  ExpectCorruptBox();
}

TEST_F(AppTest, TheResourceIsFoundWhateverTheCaseOfItsName) {
  sim.SetResource("qxs4", "Qxs4", Build(SmallPackage()));
  CApp app;
  EXPECT_TRUE(app.LoadPackage());
}

TEST_F(AppTest, AcceleratorsMatchKeyAndAllThreeModifiers) {
  std::vector<uint8_t> table;
  AddAccelerator(table, true, false, false, 'Q', 0x1234);
  AddAccelerator(table, false, true, true, 6, 0x0042);
  AddAccelerator(table, true, false, false, 'Q', 0x9999);  // shadowed by the first
  AddAccelerator(table, false, false, false, 'Z', 0x0077);
  // A partial record at the end is ignored.
  std::vector<uint8_t> partial(100, 0);
  partial[4] = 'P';
  table.insert(table.end(), partial.begin(), partial.end());
  TestPackage package = SmallPackage();
  package.accelerators = table;
  Embed(package);
  CApp app;
  ASSERT_TRUE(app.LoadPackage());
  EXPECT_EQ(app.GetAcceleratorCount(), 4u);

  struct Case {
    uint8_t key;
    bool ctrl, alt, shift;
    uint16_t command;
  };
  const Case cases[] = {
      {'Q', true, false, false, 0x1234}, {'q', true, false, false, 0x1234},
      {'Q', true, false, true, kNoAccelerator}, {'Q', false, false, false, kNoAccelerator},
      {6, false, true, true, 0x0042},    {6, false, true, false, kNoAccelerator},
      {'z', false, false, false, 0x0077}, {'P', false, false, false, kNoAccelerator},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app.FindAccelerator(c.key, c.ctrl, c.alt, c.shift), c.command) << c.key;
}

TEST_F(AppTest, AnUndecodableAcceleratorTableMeansNone) {
  TestPackage package = SmallPackage();
  package.accelerators = std::vector<uint8_t>(200, 1);
  package.packAccelerators = false;
  Embed(package);
  CApp app;
  EXPECT_TRUE(app.LoadPackage() && app.ReadDeploymentPlan());
  EXPECT_EQ(app.GetAcceleratorCount(), 0u);
  EXPECT_EQ(app.FindAccelerator(1, true, true, true), kNoAccelerator);
}

TEST_F(AppTest, ClipboardTextGoesThroughTheSystemClipboard) {
  CApp app;
  EXPECT_FALSE(app.IsClipboardTextAvailable());
  CQXF_String out("before");
  EXPECT_FALSE(app.GetClipboardText(out));
  EXPECT_STREQ(out.GetBuffer(), "before");

  ASSERT_TRUE(app.SetClipboardText("C:\\Plug-Ins"));
  EXPECT_TRUE(app.IsClipboardTextAvailable());
  ASSERT_TRUE(app.GetClipboardText(out));
  EXPECT_STREQ(out.GetBuffer(), "C:\\Plug-Ins");

  // An empty text announces the format without handing over a block, so
  // there is no text to get.
  ASSERT_TRUE(app.SetClipboardText(""));
  EXPECT_FALSE(app.GetClipboardText(out));

  sim.SetClipboardBusy(true);
  EXPECT_FALSE(app.SetClipboardText("x"));
  EXPECT_FALSE(app.GetClipboardText(out));
}

TEST_F(AppTest, BeepIsTheSimpleBeep) {
  CApp app;
  app.Beep();
  EXPECT_EQ(sim.Beeps(), std::vector<uint32_t>{0xFFFFFFFF});
}

}  // namespace

namespace {

class OwnerWindowTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    qxp::SetGui(&gui);
    ASSERT_TRUE(gui.RegisterWindowClass("QX Owner", 0, true));
    qxp::WindowParams desc;
    desc.className = "QX Owner";
    desc.width = desc.height = 10;
    owner = gui.CreateNativeWindow(desc);
    ASSERT_NE(owner, nullptr);
    gui.EnableWindow(owner, false);
  }
  void TearDown() override {
    qxp::SetGui(nullptr);
    AppTest::TearDown();
  }

  qxsim::SimGui gui{sim.Clock()};
  qxp::WindowHandle owner = nullptr;
};

TEST_F(OwnerWindowTest, TheOwnerIsEnabledAgainOnlyWhenTheMainWindowCloses) {
  CApp app;
  EXPECT_EQ(qxwin::WindowApp(), &app);
  CQXF_Window* main = reinterpret_cast<CQXF_Window*>(0x100);
  CQXF_Window* other = reinterpret_cast<CQXF_Window*>(0x200);
  app.SetMainWindow(main);
  app.OnWindowClosing(main);
  EXPECT_FALSE(gui.IsWindowEnabled(owner));

  app.SetOwnerWindow(owner, true);
  app.OnWindowClosing(other);
  EXPECT_FALSE(gui.IsWindowEnabled(owner));
  app.OnWindowClosing(main);
  EXPECT_TRUE(gui.IsWindowEnabled(owner));
}

}  // namespace
