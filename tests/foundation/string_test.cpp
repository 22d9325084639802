#include "foundation/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/foundation/failing_allocation.h"

namespace {

std::string Text(const CQXF_String& s) { return std::string(s.GetBuffer(), s.GetLength()); }

CQXF_String Raw(const char* bytes, uint32_t length) {
  CQXF_String s;
  std::memcpy(s.SetLength(length), bytes, length);
  return s;
}

TEST(String, CapacityGrowsInStepsOfAtLeastTwenty) {
  CQXF_String empty;
  EXPECT_EQ(empty.GetCapacity(), 20u);
  EXPECT_EQ(empty.GetLength(), 0u);
  EXPECT_STREQ(empty.GetBuffer(), "");

  CQXF_String longer("abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(longer.GetCapacity(), 26u);
  EXPECT_EQ(longer.GetLength(), 25u);

  CQXF_String full("abcdefghijklmnopqrs");
  EXPECT_EQ(full.GetCapacity(), 20u);
  ASSERT_NE(full.Append("t"), nullptr);
  EXPECT_EQ(full.GetCapacity(), 40u);
  EXPECT_EQ(Text(full), "abcdefghijklmnopqrst");

  CQXF_String big;
  big.Append(std::string(50, 'x').c_str());
  EXPECT_EQ(big.GetCapacity(), 51u);

  CQXF_String assigned("a very long text that needs more room");
  assigned.Assign("ab");
  EXPECT_EQ(assigned.GetCapacity(), 20u);
}

TEST(String, CopiesCarryBufferLengthAndTag) {
  CQXF_String original("Agree");
  original.Append(std::string(30, '-').c_str());
  original.SetTag(0xDEADBEEF);

  CQXF_String copy(original);
  EXPECT_EQ(copy.GetCapacity(), original.GetCapacity());
  EXPECT_EQ(Text(copy), Text(original));
  EXPECT_EQ(copy.GetTag(), 0xDEADBEEFu);

  CQXF_String assigned("x");
  assigned.Assign(original);
  EXPECT_EQ(assigned.GetCapacity(), original.GetCapacity());
  EXPECT_EQ(assigned.GetTag(), 0xDEADBEEFu);

  CQXF_String fromText;
  fromText.SetTag(7);
  fromText.Assign("Normal");
  EXPECT_EQ(fromText.GetTag(), 7u);
  fromText.Append("!");
  fromText.SetLength(2);
  fromText.Insert(0, 'x');
  EXPECT_EQ(fromText.GetTag(), 7u);
}

TEST(String, SetLengthGivesBlanks) {
  CQXF_String s("hello");
  EXPECT_STREQ(s.SetLength(3), "   ");
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_EQ(s.GetCapacity(), 20u);
  EXPECT_STREQ(s.SetLength(30), std::string(30, ' ').c_str());
  EXPECT_EQ(s.GetCapacity(), 40u);
}

TEST(String, AppendAndConcatenation) {
  CQXF_String path("UIResources");
  path.AppendSeparator();
  path.Append(CQXF_String("Buttons"));
  EXPECT_EQ(Text(path), "UIResources>Buttons");

  EXPECT_EQ(Text(path + ">Agree"), "UIResources>Buttons>Agree");
  EXPECT_EQ(Text("Root>" + path), "Root>UIResources>Buttons");
  EXPECT_EQ(Text(path + qxf::kSeparator), "UIResources>Buttons>");
  EXPECT_EQ(Text(path + CQXF_String("X")), "UIResources>ButtonsX");
  EXPECT_EQ(Text(path), "UIResources>Buttons");
}

TEST(String, AppendOfItsOwnText) {
  CQXF_String s("abcdefghijklmnop");
  s.Append(s);
  EXPECT_EQ(Text(s), "abcdefghijklmnopabcdefghijklmnop");
  s.Append(s.GetBuffer() + 28);
  EXPECT_EQ(Text(s), "abcdefghijklmnopabcdefghijklmnopmnop");
}

// A text built a piece at a time: bytes with NULs among them, into room
// reserved once, so that the buffer is allocated once.
TEST(String, AppendOfBytesIntoReservedRoom) {
  CQXF_String s("ab");
  ASSERT_TRUE(s.Reserve(100));
  EXPECT_EQ(s.GetCapacity(), 101u);
  EXPECT_EQ(Text(s), "ab");
  const char* buffer = s.GetBuffer();
  s.Append("c\0d\r\n", 5);
  s.Append("xyz", 0);
  for (int i = 0; i < 30; ++i) s.Append("...", 3);
  EXPECT_EQ(s.GetBuffer(), buffer);
  EXPECT_EQ(Text(s), std::string("abc\0d\r\n", 7) + std::string(90, '.'));
  // Less than it holds changes nothing.
  ASSERT_TRUE(s.Reserve(10));
  EXPECT_EQ(s.GetCapacity(), 101u);
  EXPECT_EQ(s.GetLength(), 97u);
}

TEST(String, CompareSignIsReversed) {
  struct Case {
    const char* a;
    const char* b;
    int exact, noCase;
  } cases[] = {
      {"abc", "abd", +1, +1}, {"abd", "abc", -1, -1}, {"ab", "abc", +1, +1},
      {"abc", "ab", -1, -1},  {"abc", "abc", 0, 0},   {"ABC", "abc", +1, 0},
      {"", "", 0, 0},         {"", "a", +1, +1},      {"_", "a", +1, -1},
      {"a", "\xE9", +1, +1},  {"Z", "a", +1, -1},     {"z", "A", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    CQXF_String a(c.a);
    EXPECT_EQ(a.Compare(CQXF_String(c.b)), c.exact);
    EXPECT_EQ(a.Compare(c.b), c.exact);
    EXPECT_EQ(a.CompareNoCase(CQXF_String(c.b)), c.noCase);
    EXPECT_EQ(a.CompareNoCase(c.b), c.noCase);
  }
}

TEST(String, TheLengthCountsNotTheFirstNul) {
  CQXF_String a = Raw("a\0b", 3), b = Raw("a\0c", 3);
  EXPECT_EQ(a.GetLength(), 3u);
  EXPECT_EQ(a.Compare(b), +1);
  EXPECT_EQ(a.Find("b"), 2);
  EXPECT_EQ(Text(a.Right(1)), "b");
  CQXF_String copy(a);
  EXPECT_EQ(Text(copy), std::string("a\0b", 3));
}

TEST(String, GetAtAnswersZeroOutsideTheText) {
  CQXF_String s("ab");
  EXPECT_EQ(s.GetAt(1), 'b');
  EXPECT_EQ(s.GetAt(2), 0);
  EXPECT_EQ(s.GetAt(1000), 0);
  EXPECT_EQ(CQXF_String().GetAt(0), 0);
  EXPECT_EQ(CQXF_String("\xE9").GetAt(0), static_cast<int8_t>(-23));
}

TEST(String, LeftRightMid) {
  CQXF_String s("Buttons");
  EXPECT_EQ(Text(s.Left(3)), "But");
  EXPECT_EQ(Text(s.Left(99)), "Buttons");
  EXPECT_EQ(Text(s.Right(3)), "ons");
  EXPECT_EQ(Text(s.Right(99)), "Buttons");
  EXPECT_EQ(Text(s.Mid(2, 3)), "tto");
  EXPECT_EQ(Text(s.Mid(5, 99)), "ns");
  EXPECT_EQ(Text(s.Mid(7, 1)), "");
  EXPECT_EQ(Text(s.Mid(50, 3)), "");
  EXPECT_EQ(s.Mid(50, 3).GetCapacity(), 20u);
}

TEST(String, ReverseInPlace) {
  CQXF_String s("Agree");
  EXPECT_STREQ(s.Reverse(), "eergA");
  CQXF_String empty;
  EXPECT_STREQ(empty.Reverse(), "");
}

TEST(String, Insert) {
  struct Case {
    const char* into;
    uint32_t pos;
    const char* inserted;
    std::string expected;
  } cases[] = {
      {"ab", 5, "xy", "ab   xy"}, {"abc", 1, "xy", "axybc"}, {"abc", 0, "xy", "xyabc"},
      {"abc", 3, "xy", "abcxy"},   {"", 0, "xy", "xy"},      {"abc", 1, "", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    CQXF_String s(c.into);
    ASSERT_NE(s.Insert(c.pos, CQXF_String(c.inserted)), nullptr);
    EXPECT_EQ(Text(s), c.expected);
    EXPECT_EQ(s.GetBuffer()[s.GetLength()], 0);
  }
  CQXF_String s("ac");
  EXPECT_STREQ(s.Insert(1, 'b'), "abc");
  s.Insert(1, s);
  EXPECT_STREQ(s.GetBuffer(), "aabcbc");
}

TEST(String, InsertTakesTheSizeItNeeds) {
  CQXF_String s(std::string(60, 'x').c_str());
  s.Insert(0, CQXF_String("y"));
  EXPECT_EQ(s.GetCapacity(), 62u);
  CQXF_String shorter("ab");
  shorter.SetLength(70);
  shorter.Assign("ab");
  shorter.Insert(2, CQXF_String("c"));
  EXPECT_EQ(shorter.GetCapacity(), 20u);
  shorter.Insert(3, CQXF_String(std::string(20, 'd').c_str()));
  EXPECT_EQ(shorter.GetCapacity(), 40u);
}

TEST(String, Delete) {
  struct Case {
    const char* from;
    uint32_t pos, count;
    const char* expected;
  } cases[] = {
      {"abcd", 1, 10, "a"}, {"abcd", 1, 0, "abcd"}, {"abcd", 4, 1, "abcd"},
      {"abcd", 1, 2, "ad"}, {"abcd", 0, 4, ""},     {"abcd", 9, 9, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    CQXF_String s(c.from);
    EXPECT_STREQ(s.Delete(c.pos, c.count), c.expected);
    EXPECT_EQ(s.GetLength(), std::strlen(c.expected));
  }
}

TEST(String, FindForwardAndBackward) {
  struct Case {
    const char* text;
    const char* pattern;
    int32_t start;
    bool forward;
    int32_t expected;
  } cases[] = {
      {"UIResources>Buttons>Agree", ">", 0, false, 5},
      {"UIResources>Buttons>Agree", ">", 5, false, 5},
      {"UIResources>Buttons>Agree", ">", 6, false, 13},
      {"UIResources>Buttons>Agree", ">", 0, true, 11},
      {"UIResources>Buttons>Agree", ">", 12, true, 19},
      {"UIResources>Buttons>Agree", "Agree", 0, true, 20},
      {"UIResources>Buttons>Agree", "UI", 0, false, 23},
      {"a>>b>>c", ">>", 0, false, 1},
      {"a>>b>>c", ">>", 2, false, 4},
      {"Agree", ">", 0, false, -1},
      {"Agree", ">", 0, true, -1},
      {"Agree", "e", 5, true, -1},
      {"Agree", "e", 5, false, -1},
      {"Agree", "e", -1, true, -1},
      {"Agree", "Agreed", 0, true, -1},
      {"Agree", "Agreed", 0, false, -1},
      {"", "", 0, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern + " from " + std::to_string(c.start) +
                 (c.forward ? " forward" : " backward"));
    CQXF_String s(c.text);
    EXPECT_EQ(s.Find(c.pattern, c.start, c.forward), c.expected);
    EXPECT_EQ(s.Find(CQXF_String(c.pattern), c.start, c.forward), c.expected);
  }
}

TEST(String, BackwardSearchSplitsAPath) {
  CQXF_String path("UIResources>Buttons>Agree");
  int32_t nameLength = path.Find(">", 0, false);
  EXPECT_EQ(Text(path.Right(nameLength)), "Agree");
  EXPECT_EQ(Text(path.Left(path.GetLength() - nameLength - 1)), "UIResources>Buttons");
}

TEST(String, Format) {
  CQXF_String s;
  EXPECT_STREQ(s.Format("%s>%s", "UIResources", "Fonts"), "UIResources>Fonts");
  EXPECT_EQ(s.GetCapacity(), 20u);
  EXPECT_EQ(s.Format("%s", std::string(45, 'q').c_str()), std::string(45, 'q'));
  EXPECT_EQ(s.GetCapacity(), 46u);
  EXPECT_STREQ(s.Format("Product>Deploy>name_%02d", 7), "Product>Deploy>name_07");
  EXPECT_STREQ(s.Format("%.1f MB", 2.26), "2.3 MB");
  EXPECT_EQ(s.GetCapacity(), 46u);
  EXPECT_STREQ(s.Format("%s", ""), "");
  EXPECT_EQ(s.GetLength(), 0u);
}

TEST(String, FormatMayUseItsOwnText) {
  CQXF_String s("UIResources");
  EXPECT_STREQ(s.Format("%s>%s", s.GetBuffer(), "Fonts"), "UIResources>Fonts");
  EXPECT_STREQ(s.Format("%s>%s>%s", s.GetBuffer(), s.GetBuffer(), "x"),
               "UIResources>Fonts>UIResources>Fonts>x");
}

TEST(String, AssignOfAPieceOfItself) {
  CQXF_String s("UIResources>Fonts");
  s.Assign(s.GetBuffer() + 12);
  EXPECT_EQ(Text(s), "Fonts");
  s = s;
  EXPECT_EQ(Text(s), "Fonts");
}

TEST(String, OutOfMemoryKeepsTheOldContents) {
  struct Case {
    const char* name;
    bool (*operation)(CQXF_String&);
  } cases[] = {
      {"Append", [](CQXF_String& s) { return s.Append(std::string(40, 'x').c_str()) != nullptr; }},
      {"AppendSeparator", [](CQXF_String& s) { return s.AppendSeparator() != nullptr; }},
      {"SetLength", [](CQXF_String& s) { return s.SetLength(100) != nullptr; }},
      {"Insert", [](CQXF_String& s) { return s.Insert(2, 'x') != nullptr; }},
      {"Format", [](CQXF_String& s) { return s.Format("%s!", "x") != nullptr; }},
      {"Assign text", [](CQXF_String& s) { return !s.Assign("other").HasError(); }},
      {"Assign string",
       [](CQXF_String& s) { return !s.Assign(CQXF_String("other")).HasError(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQXF_String s("abcdefghijklmnopqrs");
    s.SetTag(5);
    bool succeeded;
    {
      // The second allocation for "Assign string": the first makes its argument.
      FailingAllocation failing(std::strcmp(c.name, "Assign string") == 0 ? 2 : 1);
      succeeded = c.operation(s);
    }
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(s.GetError(), qxerr::kOutOfMemory);
    EXPECT_EQ(Text(s), "abcdefghijklmnopqrs");
    EXPECT_EQ(s.GetCapacity(), 20u);
    EXPECT_EQ(s.GetTag(), 5u);
    EXPECT_TRUE(c.operation(s));
    EXPECT_FALSE(s.HasError());
  }
}

TEST(String, AFailedConstructionReadsEmptyAndRecovers) {
  std::unique_ptr<CQXF_String> s;
  {
    FailingAllocation failing(2);  // the object itself, then its buffer
    s.reset(new CQXF_String("Agree"));
  }
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetError(), qxerr::kOutOfMemory);
  EXPECT_TRUE(s->IsEmpty());
  EXPECT_STREQ(s->GetBuffer(), "");
  EXPECT_EQ(s->Find(">", 0, false), -1);
  EXPECT_EQ(s->Compare(""), 0);
  EXPECT_EQ(Text(s->Left(3)), "");

  CQXF_String copy(*s);
  EXPECT_EQ(copy.GetCapacity(), 20u);
  EXPECT_FALSE(copy.HasError());

  EXPECT_STREQ(s->Append("Agree"), "Agree");
  EXPECT_FALSE(s->HasError());
  EXPECT_EQ(s->GetCapacity(), 20u);
}

TEST(String, NewOfAFrameworkObjectAnswersNullWhenMemoryRunsOut) {
  FailingAllocation failing;
  CQXF_String* s = new CQXF_String("x");
  EXPECT_EQ(s, nullptr);
  delete s;
}

TEST(String, TemporariesThatFailCarryTheCode) {
  CQXF_String path("UIResources");
  FailingAllocation failing(2);  // the copy, then its growth
  CQXF_String joined = path + std::string(30, 'x').c_str();
  EXPECT_EQ(joined.GetError(), qxerr::kOutOfMemory);
  EXPECT_EQ(Text(joined), "UIResources");
}

}  // namespace
