#include "foundation/array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/byte_array.h"
#include "foundation/ptr_array.h"
#include "foundation/sdword_array.h"
#include "foundation/word_array.h"
#include "tests/foundation/failing_allocation.h"

namespace {

template <typename Array, typename T>
std::vector<T> Values(const Array& array) {
  std::vector<T> values;
  for (uint32_t i = 0; i < array.GetCount(); ++i) values.push_back(array.GetAt(i));
  return values;
}

TEST(Array, AddGrowsByTenSlots) {
  CQXF_WordArray array;
  EXPECT_EQ(array.GetCapacity(), 0u);
  for (uint16_t i = 0; i < 10; ++i) EXPECT_EQ(array.Add(static_cast<uint16_t>(i * 3)), i);
  EXPECT_EQ(array.GetCapacity(), 10u);
  EXPECT_EQ(array.Add(30), 10);
  EXPECT_EQ(array.GetCapacity(), 20u);
  EXPECT_EQ(array.GetCount(), 11u);
  EXPECT_EQ(array.GetAt(9), 27);
  EXPECT_EQ(array.GetAt(10), 30);
}

TEST(Array, SetAtBeyondTheCapacity) {
  CQXF_SDWordArray array;
  EXPECT_TRUE(array.SetAt(25, -7));
  EXPECT_EQ(array.GetCapacity(), 35u);
  EXPECT_EQ(array.GetCount(), 26u);
  for (uint32_t i = 0; i < 25; ++i) EXPECT_EQ(array.GetAt(i), 0);
  EXPECT_EQ(array.GetAt(25), -7);

  EXPECT_TRUE(array.SetAt(3, 9));
  EXPECT_EQ(array.GetCount(), 26u);
  EXPECT_EQ(array.GetAt(3), 9);
}

TEST(Array, GetAtBetweenCountAndCapacityIsAZeroSlot) {
  CQXF_ByteArray array;
  array.Add(0xAB);
  CQXF_Array& base = array;
  ASSERT_NE(base.GetAt(5), nullptr);
  EXPECT_EQ(*static_cast<uint8_t*>(base.GetAt(5)), 0);
  EXPECT_EQ(base.GetAt(10), nullptr);

  uint8_t value = 1;
  EXPECT_TRUE(array.GetAt(9, value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(array.GetAt(10, value));
  EXPECT_EQ(array.GetAt(10), 0);
}

TEST(Array, RemoveAtMovesLaterElementsDown) {
  CQXF_ByteArray array;
  for (uint8_t v : {1, 2, 3, 4}) array.Add(v);
  array.RemoveAt(1);
  EXPECT_EQ((Values<CQXF_ByteArray, uint8_t>(array)), (std::vector<uint8_t>{1, 3, 4}));
  // The slot the last element left is zero again.
  EXPECT_EQ(array.GetAt(3), 0);
  array.RemoveAt(3);
  array.RemoveAt(1000);
  EXPECT_EQ(array.GetCount(), 3u);
  array.RemoveAt(2);
  EXPECT_EQ((Values<CQXF_ByteArray, uint8_t>(array)), (std::vector<uint8_t>{1, 3}));
}

TEST(Array, SetCapacityKeepsOrCutsElements) {
  CQXF_WordArray array;
  for (uint16_t v : {5, 6, 7}) array.Add(v);
  EXPECT_TRUE(array.SetCapacity(50));
  EXPECT_EQ(array.GetCapacity(), 50u);
  EXPECT_EQ((Values<CQXF_WordArray, uint16_t>(array)), (std::vector<uint16_t>{5, 6, 7}));
  EXPECT_EQ(array.GetAt(49), 0);
  EXPECT_TRUE(array.SetCapacity(2));
  EXPECT_EQ(array.GetCount(), 2u);
  EXPECT_EQ((Values<CQXF_WordArray, uint16_t>(array)), (std::vector<uint16_t>{5, 6}));
}

TEST(Array, SortsByTheElementOrder) {
  CQXF_WordArray words;
  for (uint16_t v : {3, 1, 2, 0xFFFF}) words.Add(v);
  EXPECT_TRUE(words.Sort());
  EXPECT_EQ((Values<CQXF_WordArray, uint16_t>(words)), (std::vector<uint16_t>{1, 2, 3, 0xFFFF}));

  CQXF_SDWordArray signedValues;
  for (int32_t v : {1, -1, INT32_MIN, 0}) signedValues.Add(v);
  EXPECT_TRUE(signedValues.Sort());
  EXPECT_EQ((Values<CQXF_SDWordArray, int32_t>(signedValues)),
            (std::vector<int32_t>{INT32_MIN, -1, 0, 1}));

  CQXF_ByteArray bytes;
  for (uint8_t v : {200, 7, 128, 7}) bytes.Add(v);
  EXPECT_TRUE(bytes.Sort());
  EXPECT_EQ((Values<CQXF_ByteArray, uint8_t>(bytes)), (std::vector<uint8_t>{7, 7, 128, 200}));

  int a, b, c;
  CQXF_PtrArray pointers;
  for (void* p : {static_cast<void*>(&c), static_cast<void*>(&a), static_cast<void*>(&b)})
    pointers.Add(p);
  EXPECT_TRUE(pointers.Sort());
  EXPECT_EQ((Values<CQXF_PtrArray, void*>(pointers)), (std::vector<void*>{&c, &a, &b}));

  CQXF_WordArray none;
  EXPECT_TRUE(none.Sort());
}

TEST(Array, TheBaseArrayHoldsRawBytesAndIsNotSorted) {
  CQXF_Array array;
  EXPECT_EQ(array.GetElementSize(), 1u);
  const uint8_t bytes[] = {9, 3, 5};
  for (const uint8_t& b : bytes) array.Add(&b);
  EXPECT_EQ(array.Compare(array.GetAt(0), array.GetAt(0)), 1);
  EXPECT_EQ(array.Compare(array.GetAt(0), array.GetAt(1)), 0);
  EXPECT_TRUE(array.Sort());
  EXPECT_EQ(std::memcmp(array.GetAt(0), bytes, 3), 0);
}

TEST(Array, ClearReleasesEverything) {
  CQXF_PtrArray array;
  int x;
  array.Add(&x);
  array.Clear();
  EXPECT_EQ(array.GetCount(), 0u);
  EXPECT_EQ(array.GetCapacity(), 0u);
  EXPECT_EQ(array.GetAt(0), nullptr);
  EXPECT_EQ(array.Add(&x), 0);
}

TEST(Array, GrowthFailureKeepsTheElements) {
  CQXF_WordArray array;
  for (uint16_t v = 0; v < 10; ++v) array.Add(v);
  {
    FailingAllocation failing;
    EXPECT_EQ(array.Add(10), -1);
  }
  EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(array.GetCount(), 10u);
  EXPECT_EQ(array.GetCapacity(), 10u);
  EXPECT_EQ(array.GetAt(9), 9);
  {
    FailingAllocation failing;
    EXPECT_FALSE(array.SetAt(40, 1));
  }
  EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
  {
    FailingAllocation failing;
    EXPECT_FALSE(array.SetCapacity(100));
  }
  EXPECT_EQ(array.GetCapacity(), 10u);
  EXPECT_EQ(array.Add(10), 10);
  EXPECT_FALSE(array.HasError());
}

TEST(Array, SortFailsWithoutItsTemporary) {
  CQXF_ByteArray array;
  array.Add(2);
  array.Add(1);
  {
    FailingAllocation failing;
    EXPECT_FALSE(array.Sort());
  }
  EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(array.GetAt(0), 2);
  EXPECT_TRUE(array.Sort());
  EXPECT_EQ(array.GetAt(0), 1);
}

TEST(Array, SizesThatDoNotFitThirtyTwoBitsFailCleanly) {
  CQXF_SDWordArray array;
  EXPECT_FALSE(array.SetCapacity(0x40000000));
  EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
  EXPECT_FALSE(array.SetAt(UINT32_MAX - 5, 1));
  EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(array.GetCount(), 0u);
}

}  // namespace
