#include "foundation/string_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/foundation/failing_allocation.h"

namespace {

std::vector<std::string> Texts(const CQXF_StringArray& array) {
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < array.GetCount(); ++i) texts.push_back(array.GetString(i).GetBuffer());
  return texts;
}

CQXF_StringArray& Fill(CQXF_StringArray& array, std::initializer_list<const char*> texts) {
  uint32_t tag = 100;
  for (const char* text : texts) array.Add(text, tag++);
  return array;
}

TEST(StringArray, KeepsCopiesWithTheirTags) {
  CQXF_StringArray array;
  CQXF_String name("Agree");
  name.SetTag(1);
  EXPECT_EQ(array.Add(name, 42), 0);
  name.Assign("changed");
  CQXF_String entry = array.GetString(0);
  EXPECT_STREQ(entry.GetBuffer(), "Agree");
  EXPECT_EQ(entry.GetTag(), 42u);
  EXPECT_EQ(array.GetAt(0)->GetTag(), 42u);
  EXPECT_EQ(array.GetElementSize(), sizeof(void*));

  EXPECT_STREQ(array.GetString(1).GetBuffer(), "");
  EXPECT_STREQ(array.GetString(500).GetBuffer(), "");
  EXPECT_EQ(array.GetAt(1), nullptr);
  EXPECT_EQ(array.GetAt(500), nullptr);
}

TEST(StringArray, SortsByBytesWithCaseDistinguished) {
  CQXF_StringArray array;
  Fill(array, {"b", "B", "a", "_x", "ab", ""});
  EXPECT_TRUE(array.Sort());
  EXPECT_EQ(Texts(array), (std::vector<std::string>{"", "B", "_x", "a", "ab", "b"}));
  EXPECT_EQ(array.GetString(1).GetTag(), 101u);
}

TEST(StringArray, EmptySlotsSortAsTheEmptyString) {
  CQXF_StringArray array;
  Fill(array, {"b", "a"});
  void* none = nullptr;
  static_cast<CQXF_Array&>(array).SetAt(3, &none);
  ASSERT_EQ(array.GetCount(), 4u);
  EXPECT_TRUE(array.Sort());
  EXPECT_EQ(Texts(array), (std::vector<std::string>{"", "", "a", "b"}));
}

TEST(StringArray, FindIsABinarySearch) {
  CQXF_StringArray array;
  Fill(array, {"b", "B", "a"});
  array.Sort();
  struct Case {
    const char* key;
    bool caseSensitive;
    int32_t expected;
  } cases[] = {
      {"a", true, 1}, {"B", true, 0}, {"b", true, 2}, {"A", true, -1}, {"c", true, -1},
      {"", true, -1}, {"0", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(array.Find(c.key, c.caseSensitive), c.expected);
  }
}

TEST(StringArray, FindAnswersTheFirstOfEqualKeys) {
  CQXF_StringArray array;
  Fill(array, {"p", "k", "k", "a", "k", "z", "k"});
  array.Sort();
  int32_t found = array.Find("k", true);
  ASSERT_EQ(found, 1);
  EXPECT_STREQ(array.GetString(0).GetBuffer(), "a");
  for (int32_t i = found; i < found + 4; ++i) EXPECT_STREQ(array.GetString(i).GetBuffer(), "k");
}

TEST(StringArray, FindWithoutCaseOnAFoldedOrder) {
  CQXF_StringArray array;
  Fill(array, {"GAMMA", "ALPHA", "BETA"});
  array.Sort();
  EXPECT_EQ(array.Find("gamma", false), 2);
  EXPECT_EQ(array.Find("BETA", false), 1);
  EXPECT_EQ(array.Find("delta", false), -1);
  EXPECT_EQ(array.Find("gamma", true), -1);
}

TEST(StringArray, AStringThatFailedToConstructIsNotStored) {
  CQXF_StringArray array;
  std::unique_ptr<CQXF_String> failed;
  {
    FailingAllocation failing(2);
    failed.reset(new CQXF_String("lost"));
  }
  EXPECT_EQ(array.Add(*failed, 1), -1);
  EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(array.GetCount(), 0u);
}

TEST(StringArray, FindOnAnEmptyArray) {
  CQXF_StringArray array;
  EXPECT_EQ(array.Find("a", true), -1);
  EXPECT_EQ(array.Find("a", false), -1);
}

TEST(StringArray, FindStopsAtAnEmptySlot) {
  CQXF_StringArray array;
  Fill(array, {"a", "b", "c"});
  void* none = nullptr;
  static_cast<CQXF_Array&>(array).SetAt(1, &none);
  EXPECT_EQ(array.Find("c", true), -1);
}

// Counts the strings alive, to see the array release what it owns.
struct Tracked {
  static int alive;
};
int Tracked::alive = 0;

class CountedString : public CQXF_String {
public:
  CountedString() { ++Tracked::alive; }
  ~CountedString() override { --Tracked::alive; }
};

TEST(StringArray, ReleasesTheStringsItDrops) {
  {
    CQXF_StringArray array;
    for (int i = 0; i < 5; ++i) {
      CQXF_String* owned = new CountedString;
      static_cast<CQXF_Array&>(array).Add(&owned);
    }
    EXPECT_EQ(Tracked::alive, 5);
    array.RemoveAt(0);
    EXPECT_EQ(Tracked::alive, 4);
    static_cast<CQXF_Array&>(array).SetCapacity(2);
    EXPECT_EQ(Tracked::alive, 2);
    CQXF_String* replacement = new CountedString;
    static_cast<CQXF_Array&>(array).SetAt(0, &replacement);
    EXPECT_EQ(Tracked::alive, 2);
    array.Clear();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 0u);

    CQXF_String* last = new CountedString;
    static_cast<CQXF_Array&>(array).Add(&last);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(StringArray, OutOfMemoryWhileAdding) {
  CQXF_StringArray array;
  Fill(array, {"a"});
  // The entry object, its buffer, and the array's growth at the 11th entry.
  for (uint32_t nth : {1u, 2u}) {
    SCOPED_TRACE(nth);
    FailingAllocation failing(nth);
    EXPECT_EQ(array.Add("b", 1), -1);
    EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
    EXPECT_EQ(array.GetCount(), 1u);
  }
  for (int i = 0; i < 9; ++i) array.Add("c", 0);
  {
    FailingAllocation failing(3);
    EXPECT_EQ(array.Add("d", 1), -1);
  }
  EXPECT_EQ(array.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(array.GetCount(), 10u);
  EXPECT_EQ(array.Add("d", 1), 10);
}

}  // namespace
