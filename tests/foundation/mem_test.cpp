#include "foundation/mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/foundation/failing_allocation.h"

namespace {

std::vector<uint8_t> Bytes(const CQXF_Mem& mem) {
  return std::vector<uint8_t>(mem.GetData(), mem.GetData() + mem.GetSize());
}

void Put(CQXF_Mem& mem, std::vector<uint8_t> bytes) {
  ASSERT_NE(mem.Alloc(static_cast<uint32_t>(bytes.size())), nullptr);
  std::memcpy(mem.GetData(), bytes.data(), bytes.size());
}

TEST(Mem, AllocatesExactlyTheSizeAsked) {
  CQXF_Mem mem(7);
  EXPECT_EQ(mem.GetSize(), 7u);
  EXPECT_NE(mem.GetData(), nullptr);
  ASSERT_NE(mem.AllocZero(5), nullptr);
  EXPECT_EQ(Bytes(mem), std::vector<uint8_t>(5, 0));

  EXPECT_EQ(mem.Alloc(0), nullptr);
  EXPECT_EQ(mem.GetSize(), 0u);
  EXPECT_EQ(mem.GetData(), nullptr);
  EXPECT_FALSE(mem.HasError());
}

TEST(Mem, ResizeKeepsTheLeadingBytesAndZeroFillsGrowth) {
  struct Case {
    uint32_t size;
    std::vector<uint8_t> expected;
  } cases[] = {
      {6, {1, 2, 3, 4, 0, 0}},
      {2, {1, 2}},
      {4, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CQXF_Mem mem;
    Put(mem, {1, 2, 3, 4});
    const uint8_t* before = mem.GetData();
    EXPECT_TRUE(mem.Resize(c.size));
    EXPECT_EQ(Bytes(mem), c.expected);
    if (c.size == 4) {
      EXPECT_EQ(mem.GetData(), before);
    }
  }
}

TEST(Mem, ResizeToZeroAndFromEmpty) {
  CQXF_Mem mem;
  Put(mem, {9, 9});
  EXPECT_TRUE(mem.Resize(0));
  EXPECT_EQ(mem.GetSize(), 0u);
  EXPECT_EQ(mem.GetData(), nullptr);
  EXPECT_TRUE(mem.Resize(3));
  EXPECT_EQ(Bytes(mem), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(Mem, OutOfMemory) {
  {
    FailingAllocation failing;
    CQXF_Mem made(16);
    EXPECT_EQ(made.GetError(), qxerr::kOutOfMemory);
    EXPECT_EQ(made.GetSize(), 0u);
  }
  CQXF_Mem mem;
  Put(mem, {1, 2, 3, 4});
  const uint8_t* before = mem.GetData();
  {
    FailingAllocation failing;
    EXPECT_FALSE(mem.Resize(100));
  }
  EXPECT_EQ(mem.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(mem.GetData(), before);
  EXPECT_EQ(Bytes(mem), (std::vector<uint8_t>{1, 2, 3, 4}));

  EXPECT_TRUE(mem.Resize(5));
  EXPECT_FALSE(mem.HasError());
  {
    FailingAllocation failing;
    EXPECT_EQ(mem.AllocZero(8), nullptr);
  }
  EXPECT_EQ(mem.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(mem.GetSize(), 0u);
  EXPECT_EQ(mem.GetData(), nullptr);
}

TEST(Mem, FillNeedsABufferAndAPositionInsideIt) {
  CQXF_Mem empty;
  EXPECT_FALSE(empty.Fill(1));
  EXPECT_EQ(empty.GetError(), qxerr::kEmptyBuffer);
  EXPECT_FALSE(empty.Zero());
  EXPECT_FALSE(empty.FillRange(0, 1, 1));

  CQXF_Mem mem;
  Put(mem, {1, 2, 3, 4, 5});
  EXPECT_FALSE(mem.FillRange(5, 1, 7));
  EXPECT_EQ(mem.GetError(), qxerr::kEmptyBuffer);
  EXPECT_TRUE(mem.FillRange(3, 100, 7));
  EXPECT_FALSE(mem.HasError());
  EXPECT_EQ(Bytes(mem), (std::vector<uint8_t>{1, 2, 3, 7, 7}));
  EXPECT_TRUE(mem.FillRange(0, 2, 8));
  EXPECT_EQ(Bytes(mem), (std::vector<uint8_t>{8, 8, 3, 7, 7}));
  EXPECT_TRUE(mem.Zero());
  EXPECT_EQ(Bytes(mem), std::vector<uint8_t>(5, 0));
}

TEST(Mem, CopyFromClampsToWhatFits) {
  struct Case {
    const char* name;
    uint32_t destSize, sourcePos, destPos, count, copied;
    uint16_t error;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"count 0 copies what fits", 4, 0, 0, 0, 4, 0, {1, 2, 3, 4}},
      {"count 0, source shorter", 8, 3, 0, 0, 3, 0, {4, 5, 6, 0, 0, 0, 0, 0}},
      {"count 3 copies at most 3", 8, 1, 0, 3, 3, 0, {2, 3, 4, 0, 0, 0, 0, 0}},
      {"count beyond both", 4, 0, 0, 50, 4, 0, {1, 2, 3, 4}},
      {"destination position", 5, 0, 3, 0, 2, 0, {0, 0, 0, 1, 2}},
      {"source position at its end", 3, 6, 0, 0, 0, 0, {0, 0, 0}},
      {"destination position at the end", 3, 0, 3, 0, 0, 0, {0, 0, 0}},
      {"source position beyond its end", 3, 7, 0, 0, 0, qxerr::kEmptyBuffer, {0, 0, 0}},
      {"destination position beyond", 3, 0, 4, 1, 0, qxerr::kEmptyBuffer, {0, 0, 0}},
  };
  CQXF_Mem source;
  Put(source, {1, 2, 3, 4, 5, 6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQXF_Mem dest;
    ASSERT_NE(dest.AllocZero(c.destSize), nullptr);
    dest.SetError(qxerr::kFileRead);
    uint32_t copied = c.destPos == 0 ? dest.CopyFrom(source, c.sourcePos, c.count)
                                     : dest.CopyFrom(source, c.sourcePos, c.destPos, c.count);
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(dest.GetError(), c.error);
    EXPECT_EQ(Bytes(dest), c.expected);
    EXPECT_FALSE(source.HasError());
  }
}

TEST(Mem, CopyIntoAnEmptyBufferFailsOnTheTarget) {
  CQXF_Mem source, dest;
  Put(source, {1, 2});
  EXPECT_EQ(dest.CopyFrom(source, 0, 0), 0u);
  EXPECT_EQ(dest.GetError(), qxerr::kEmptyBuffer);
  EXPECT_FALSE(source.HasError());
}

TEST(Mem, CopyWithinOneBufferMayOverlap) {
  CQXF_Mem mem;
  Put(mem, {1, 2, 3, 4, 5});
  EXPECT_EQ(mem.CopyFrom(mem, 0, 1, 4), 4u);
  EXPECT_EQ(Bytes(mem), (std::vector<uint8_t>{1, 1, 2, 3, 4}));
}

TEST(Mem, WriteAtStopsAtTheEnd) {
  const uint8_t five[] = {9, 8, 7, 6, 5};
  CQXF_Mem mem;
  ASSERT_NE(mem.AllocZero(10), nullptr);
  EXPECT_EQ(mem.WriteAt(8, five, 5), 2u);
  EXPECT_EQ(Bytes(mem), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 9, 8}));
  EXPECT_EQ(mem.WriteAt(0, five, 0), 0u);
  EXPECT_FALSE(mem.HasError());
  EXPECT_EQ(mem.WriteAt(11, five, 1), 0u);
  EXPECT_EQ(mem.GetError(), qxerr::kEmptyBuffer);
  EXPECT_EQ(mem.WriteAt(10, five, 1), 0u);
  EXPECT_FALSE(mem.HasError());

  CQXF_Mem empty;
  EXPECT_EQ(empty.WriteAt(0, five, 5), 0u);
  EXPECT_EQ(empty.GetError(), qxerr::kEmptyBuffer);
}

}  // namespace
