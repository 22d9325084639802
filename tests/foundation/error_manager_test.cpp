#include "foundation/framework.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

TEST(ErrorManager, StartsClearAndKeepsTheLastCode) {
  CQXF_FrameWork object;
  EXPECT_FALSE(object.HasError());
  object.SetError(qxerr::kNoSuchPath);
  EXPECT_TRUE(object.HasError());
  EXPECT_EQ(object.GetError(), 114);
  object.ClearError();
  EXPECT_EQ(object.GetError(), 0);
}

TEST(ErrorManager, CopiesTheRootCauseFromAMember) {
  CQXF_FrameWork member, owner;
  member.SetError(qxerr::kOutOfMemory);
  owner.CopyError(member);
  EXPECT_EQ(owner.GetError(), 17);
}

TEST(ErrorManager, EveryCodeOfTheTableFitsSixteenBits) {
  for (uint16_t code : {qxerr::kInvalidArgument, qxerr::kEmptyBuffer, qxerr::kOutOfMemory,
                        qxerr::kFileOpen, qxerr::kFileNotOpen, qxerr::kBlockDamaged,
                        qxerr::kDigestNoInput, qxerr::kDigestMismatch, qxerr::kWrongKind,
                        qxerr::kWindowCreate, qxerr::kNoPackage, qxerr::kSkinValueMissing}) {
    CQXF_FrameWork object;
    object.SetError(code);
    EXPECT_EQ(object.GetError(), code);
    EXPECT_LE(object.GetError(), std::numeric_limits<uint16_t>::max());
  }
}

TEST(ErrorManager, DerivedObjectsAreDestroyedThroughTheBase) {
  static int destroyed = 0;
  struct Derived : CQXF_FrameWork {
    ~Derived() override { ++destroyed; }
  };
  std::unique_ptr<CQXF_ErrorManager> owner = std::make_unique<Derived>();
  owner.reset();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
