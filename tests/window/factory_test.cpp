/*
 * Checks how a window creates controls from a kind and a resource name, and the table that gives
 * each kind its resource folder and its maker. The fixture opens a package with a few folders and
 * one plain block; CreateControl answers the new control's index, or -1 with an error code left in
 * the window. The kind table lies outside any window, so the test that swaps a maker puts the
 * previous one back.
 */
#include <gtest/gtest.h>

#include "tests/window/window_fixture.h"

namespace qxtest {
namespace {

class Factory : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    PlainWindow(SkinPackage()
                    .AddFolder("UIResources>Buttons>Agree")
                    .AddFolder("UIResources>Static Images>Logo")
                    .Block("UIResources>Buttons>Cancel", Bytes{1, 2, 3})
                    .AddFolder("UIResources>Check Boxes>AddIcons")
                    .Build());
  }
};

// A name may be used more than once: the second "Agree" is a control of its own with the next free
// index.
TEST_F(Factory, IndicesFollowTheCreationOrder) {
  EXPECT_EQ(window->CreateControl(qxctl::kButton, "Agree"), 0);
  EXPECT_EQ(window->CreateControl(qxctl::kStaticImage, "Logo"), 1);
  EXPECT_EQ(window->CreateControl(qxctl::kButton, "Agree"), 2);
  ASSERT_NE(window->GetControl(1), nullptr);
  EXPECT_EQ(window->GetControl(1)->GetKind(), qxctl::kStaticImage);
  EXPECT_STREQ(window->GetControl(1)->GetName().GetBuffer(), "Logo");
  EXPECT_EQ(window->GetControl(1)->GetWindow(), window.get());
  EXPECT_EQ(window->GetControl(1)->GetStorage(), app.GetStorage());
  EXPECT_EQ(window->GetControl(3), nullptr);
  EXPECT_EQ(window->GetControl(-1), nullptr);
}

TEST_F(Factory, RefusedRequests) {
  struct Case {
    uint8_t kind;
    const char* name;
    uint16_t error;
  };
  const Case cases[] = {
      {11, "Agree", qxerr::kInvalidArgument},    // not a kind
      {13, "Agree", qxerr::kInvalidArgument},    // nor this
      {0, "Agree", qxerr::kInvalidArgument},     //
      {qxctl::kButton, "Cancel", qxerr::kInvalidArgument},  // a block, not a folder
      {qxctl::kButton, "Missing", qxerr::kInvalidArgument},
      {qxctl::kButton, "Logo", qxerr::kInvalidArgument},    // the folder of another kind
  };
  for (const Case& c : cases) {
    // The refusals share one error code, so a code left over from the previous case would pass the
    // check unnoticed.
    window->ClearError();
    EXPECT_EQ(window->CreateControl(c.kind, c.name), -1) << int(c.kind) << " " << c.name;
    EXPECT_EQ(window->GetError(), c.error) << int(c.kind) << " " << c.name;
  }
  EXPECT_EQ(window->GetControlCount(), 0u);
}

TEST_F(Factory, WithoutAPackageNothingIsCreated) {
  // The window was made while the fixture's package was open, so the refusal shows that the
  // package is looked up at the time of the call.
  TestApp empty;  // registers itself: now no package is open
  EXPECT_EQ(window->CreateControl(qxctl::kButton, "Agree"), -1);
  EXPECT_EQ(window->GetError(), qxerr::kEmptyBuffer);
}

TEST_F(Factory, AControlThatFailsToCreateIsNotKept) {
  ASSERT_EQ(window->CreateControl(qxctl::kButton, "Agree"), 0);
  // The flag is static and affects each TestControl created from here on, so it has to be reset
  // before the last creation.
  TestControl::failCreate = true;
  EXPECT_EQ(window->CreateControl(qxctl::kButton, "Agree"), -1);
  EXPECT_EQ(window->GetError(), qxerr::kSkinValueMissing);
  EXPECT_EQ(window->GetControlCount(), 1u);
  TestControl::failCreate = false;
  // The failed attempt used up no index: the next control gets 1, not 2.
  EXPECT_EQ(window->CreateControl(qxctl::kButton, "Agree"), 1);
}

TEST_F(Factory, NoMemoryForTheControl) {
  // A maker answers null when memory runs out.
  qxctl::ControlMaker previous = nullptr;
  // The last argument receives the maker that was registered so far, which is needed to restore it
  // below.
  qxctl::SetKindMaker(qxctl::kButton, []() -> CQXF_Control* { return nullptr; }, &previous);
  EXPECT_EQ(window->CreateControl(qxctl::kButton, "Agree"), -1);
  EXPECT_EQ(window->GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(window->GetControlCount(), 0u);
  qxctl::SetKindMaker(qxctl::kButton, previous);
}

// Kinds 2 and 12 share the Static Images folder, and 11 is a gap in the numbering.
TEST(KindTable, FoldersOfEveryKind) {
  struct Case {
    uint8_t kind;
    const char* folder;
  };
  const Case cases[] = {
      {1, "UIResources>Sliders>%s"},       {2, "UIResources>Static Images>%s"},
      {3, "UIResources>Static Texts>%s"},  {4, "UIResources>Progresses>%s"},
      {5, "UIResources>Buttons>%s"},       {6, "UIResources>Radio Buttons>%s"},
      {7, "UIResources>Check Boxes>%s"},   {8, "UIResources>Edits>%s"},
      {9, "UIResources>Scroll Bars>%s"},   {10, "UIResources>Lists>%s"},
      {12, "UIResources>Static Images>%s"},
  };
  for (const Case& c : cases) {
    const qxctl::KindEntry* entry = qxctl::FindKind(c.kind);
    ASSERT_NE(entry, nullptr) << int(c.kind);
    EXPECT_STREQ(entry->folderFormat, c.folder);
  }
  for (uint8_t kind : {0, 11, 13, 255}) EXPECT_EQ(qxctl::FindKind(kind), nullptr) << int(kind);
  // A kind without an entry is refused; setting a maker does not add one.
  EXPECT_FALSE(qxctl::SetKindMaker(11, &MakeTestControl<11>));
}

}  // namespace
}  // namespace qxtest
