#include "storage/storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../foundation/failing_allocation.h"
#include "container_builder.h"
#include "reference_walk.h"
#include "storage/format.h"

namespace {

using Bytes = std::vector<uint8_t>;
using B = ContainerBuilder;
constexpr uint32_t kTop = qxfmt::kTopLevelParent;

bool Open(CQXF_Storage& storage, const Bytes& image) {
  return storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size()));
}

std::vector<std::string> Paths(const CQXF_Storage& storage) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < storage.GetPathCount(); ++i) {
    const CQXF_String p = storage.GetPath(i);
    out.emplace_back(p.GetBuffer(), p.GetLength());
  }
  return out;
}

// A small package-like container: folders, every kind, and a deleted subtree.
Bytes Sample() {
  ContainerBuilder b;
  b.Add(qxfmt::kKindFolder, kTop, 1, "Product")
      .Add(qxfmt::kKindString, 1, 2, "Defaults", B::Text("pathMode=1 hostPriority=2"))
      .Add(qxfmt::kKindFolder, 1, 3, "Deploy")
      .Add(qxfmt::kKindDWord, 3, 4, "TotalFiles", B::U32(2))
      .Add(qxfmt::kKindByte, 3, 5, "Flag", {0xFE})
      .Add(qxfmt::kKindWord, 3, 6, "Word", B::U16(0xBEEF))
      .Add(qxfmt::kKindDouble, 3, 7, "Ratio", {0x3F, 0xF8, 0, 0, 0, 0, 0, 0})
      .Add(qxfmt::kKindBlock, 3, 8, "Blob", B::Sized({1, 2, 3}))
      .Add(qxfmt::kKindDeleted, 1, 9, "Gone")
      .Add(qxfmt::kKindString, 9, 10, "Child", B::Text("hidden"))
      .Add(7, kTop, 11, "Odd", {9, 9});
  return b.Build();
}

TEST(StorageRead, EveryKindReadsBack) {
  const Bytes image = Sample();
  CQXF_Storage storage;
  ASSERT_TRUE(Open(storage, image));
  CQXF_String text;
  uint32_t dword = 0;
  uint16_t word = 0;
  uint8_t byte = 0;
  double number = 0;
  CQXF_Mem block;
  EXPECT_TRUE(storage.GetString("Product>Defaults", text));
  EXPECT_STREQ(text.GetBuffer(), "pathMode=1 hostPriority=2");
  EXPECT_EQ(text.GetLength(), 25u);
  EXPECT_TRUE(storage.GetDWord("Product>Deploy>TotalFiles", dword));
  EXPECT_EQ(dword, 2u);
  EXPECT_TRUE(storage.GetByte("Product>Deploy>Flag", byte));
  EXPECT_EQ(byte, 0xFE);
  EXPECT_TRUE(storage.GetWord("Product>Deploy>Word", word));
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_TRUE(storage.GetDouble("Product>Deploy>Ratio", number));
  EXPECT_EQ(number, 1.5);
  ASSERT_TRUE(storage.GetBlock("Product>Deploy>Blob", block));
  EXPECT_EQ(Bytes(block.GetData(), block.GetData() + block.GetSize()), (Bytes{1, 2, 3}));
  // A kind outside the table is reported as it is and carries no value.
  EXPECT_EQ(storage.GetType("Odd"), 7);
  EXPECT_EQ(Paths(storage), (std::vector<std::string>{"Odd", "Product", "Product>Defaults", "Product>Deploy",
                                                     "Product>Deploy>Blob", "Product>Deploy>Flag",
                                                     "Product>Deploy>Ratio", "Product>Deploy>TotalFiles",
                                                     "Product>Deploy>Word"}));
}

TEST(StorageRead, LookupsAnswerMissingAndWrongKind) {
  const Bytes image = Sample();
  CQXF_Storage storage;
  ASSERT_TRUE(Open(storage, image));
  storage.SetError(qxerr::kBlockDamaged);
  EXPECT_EQ(storage.GetType("Product>Deploy"), qxfmt::kKindFolder);
  EXPECT_EQ(storage.GetError(), qxerr::kBlockDamaged);  // not cleared by the kind query
  EXPECT_EQ(storage.GetType("Product>Nothing"), qxfmt::kKindMissing);
  EXPECT_EQ(storage.GetError(), qxerr::kNoSuchPath);

  uint8_t byte;
  uint16_t word;
  uint32_t dword;
  CQXF_String text;
  CQXF_Mem block;
  struct Case {
    const char* what;
    std::function<bool()> read;
    uint16_t code;
  } cases[] = {
      {"word of a byte", [&] { return storage.GetWord("Product>Deploy>Flag", word); }, qxerr::kWrongKind},
      {"byte of a folder", [&] { return storage.GetByte("Product>Deploy", byte); }, qxerr::kWrongKind},
      {"string of a dword", [&] { return storage.GetString("Product>Deploy>TotalFiles", text); }, qxerr::kWrongKind},
      {"block of a string", [&] { return storage.GetBlock("Product>Defaults", block); }, qxerr::kWrongKind},
      {"dword of a block", [&] { return storage.GetDWord("Product>Deploy>Blob", dword); }, qxerr::kWrongKind},
      {"other letter case", [&] { return storage.GetString("product>defaults", text); }, qxerr::kNoSuchPath},
      {"under a deleted folder", [&] { return storage.GetString("Product>Gone>Child", text); }, qxerr::kNoSuchPath},
      {"the deleted folder", [&] { return storage.GetByte("Product>Gone", byte); }, qxerr::kNoSuchPath},
      {"trailing separator", [&] { return storage.GetByte("Product>", byte); }, qxerr::kNoSuchPath},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.read()) << c.what;
    EXPECT_EQ(storage.GetError(), c.code) << c.what;
  }
}

TEST(StorageRead, ASuccessfulTypedReadClearsTheCodeOfAFailedLookup) {
  const Bytes image = Sample();
  CQXF_Storage storage;
  ASSERT_TRUE(Open(storage, image));
  uint8_t byte;
  uint16_t word;
  uint32_t dword;
  double number;
  CQXF_String text;
  CQXF_Mem block;
  struct Case {
    const char* what;
    std::function<bool()> read;
  } cases[] = {
      {"byte", [&] { return storage.GetByte("Product>Deploy>Flag", byte); }},
      {"word", [&] { return storage.GetWord("Product>Deploy>Word", word); }},
      {"dword", [&] { return storage.GetDWord("Product>Deploy>TotalFiles", dword); }},
      {"double", [&] { return storage.GetDouble("Product>Deploy>Ratio", number); }},
      {"string", [&] { return storage.GetString("Product>Defaults", text); }},
      {"block", [&] { return storage.GetBlock("Product>Deploy>Blob", block); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storage.GetType("Product>Nothing"), qxfmt::kKindMissing);
    ASSERT_EQ(storage.GetError(), qxerr::kNoSuchPath);
    EXPECT_TRUE(c.read()) << c.what;
    EXPECT_EQ(storage.GetError(), qxerr::kNone) << c.what;
  }
}

TEST(StorageRead, AClosedStorageFindsNothing) {
  const Bytes image = Sample();
  CQXF_Storage storage;
  uint32_t dword;
  EXPECT_FALSE(storage.GetDWord("Product>Deploy>TotalFiles", dword));
  EXPECT_EQ(storage.GetError(), qxerr::kNoSuchPath);
  ASSERT_TRUE(Open(storage, image));
  EXPECT_TRUE(storage.Close());
  EXPECT_EQ(storage.GetType("Product"), qxfmt::kKindMissing);
  EXPECT_EQ(storage.GetError(), qxerr::kNoSuchPath);
}

TEST(StorageRead, TheDigestCoversEverythingFromByte24) {
  Bytes image = Sample();
  const uint32_t size = static_cast<uint32_t>(image.size());
  CQXF_Storage storage;
  EXPECT_TRUE(storage.VerifyDigest(image.data(), size));
  EXPECT_FALSE(storage.VerifyDigest(image.data(), 24));
  EXPECT_EQ(storage.GetError(), qxerr::kNotContainer);
  for (uint32_t pos : {24u, 28u, 32u, size / 2, size - 1}) {
    Bytes changed = image;
    changed[pos] ^= 0x01;
    EXPECT_FALSE(storage.VerifyDigest(changed.data(), size)) << pos;
    EXPECT_EQ(storage.GetError(), qxerr::kDigestMismatch) << pos;
  }
  for (uint32_t pos : {0u, 7u}) {
    Bytes changed = image;
    changed[pos] ^= 0x01;
    EXPECT_TRUE(storage.VerifyDigest(changed.data(), size)) << pos;
  }
  image[8] ^= 0x01;
  EXPECT_FALSE(storage.VerifyDigest(image.data(), size));
  EXPECT_EQ(storage.GetError(), qxerr::kDigestMismatch);
}

TEST(StorageRead, OnlyAPlainContainerOpensInMemory) {
  const Bytes good = Sample();
  auto with = [&](size_t pos, uint8_t value) {
    Bytes b = good;
    b[pos] = value;
    return b;
  };
  const Bytes indexed = with(7, 'S');
  const Bytes badHead = with(0, 'X');
  const Bytes badTail = with(good.size() - 1, 'X');
  Bytes tiny(qxfmt::kMagic, qxfmt::kMagic + 8);
  tiny.insert(tiny.end(), qxfmt::kMagic, qxfmt::kMagic + 8);
  for (const Bytes* image : std::initializer_list<const Bytes*>{&indexed, &badHead, &badTail, &tiny}) {
    CQXF_Storage storage;
    EXPECT_FALSE(Open(storage, *image));
    EXPECT_EQ(storage.GetError(), qxerr::kNotContainer);
    EXPECT_EQ(storage.GetPathCount(), 0u);
  }
  CQXF_Storage storage;
  EXPECT_FALSE(storage.OpenMemory(nullptr, 100));
  EXPECT_EQ(storage.GetError(), qxerr::kNotContainer);
}

// Counts, lengths and offsets that point outside the image: the container is
// refused rather than read past its end.
TEST(StorageRead, RecordsNamesAndValuesMustLieInsideTheImage) {
  struct Case {
    const char* what;
    Bytes image;
  };
  std::vector<Case> cases;
  auto one = [](const Bytes& record, uint32_t count = 1) {
    ContainerBuilder b;
    b.Add(record);
    if (count != 1) b.Count(count);
    return b.Build();
  };
  const Bytes folder = B::Record(qxfmt::kKindFolder, kTop, 1, "A");
  cases.push_back({"count beyond the records", one(folder, 2)});
  cases.push_back({"count of 2^32 - 1", one(folder, 0xFFFFFFFFu)});
  {
    Bytes r = folder;
    qxfmt::PutU32(r.data(), 0x100);
    cases.push_back({"record length beyond the image", one(r)});
  }
  {
    Bytes r = folder;
    qxfmt::PutU32(r.data(), 0xFFFFFFFFu);
    cases.push_back({"record length of 2^32 - 1", one(r)});
  }
  {
    Bytes r = folder;
    qxfmt::PutU32(r.data(), 10);
    cases.push_back({"record length below its header", one(r)});
  }
  {
    Bytes r = folder;
    qxfmt::PutU16(r.data() + qxfmt::kRecNameLengthOffset, 2);
    cases.push_back({"name beyond the record", one(r)});
  }
  {
    Bytes r = folder;
    qxfmt::PutU32(r.data(), 0x0C + 8);
    r.resize(r.size() + 8 - 1);
    cases.push_back({"record running into the tail magic", one(r)});
  }
  cases.push_back({"word with one byte", one(B::Record(qxfmt::kKindWord, kTop, 1, "W", {1}))});
  cases.push_back({"double with four bytes", one(B::Record(qxfmt::kKindDouble, kTop, 1, "D", B::U32(0)))});
  cases.push_back({"string without its length", one(B::Record(qxfmt::kKindString, kTop, 1, "S", {0, 0}))});
  {
    Bytes value = B::Text("abc");
    qxfmt::PutU32(value.data(), 5);
    cases.push_back({"string length beyond the record", one(B::Record(qxfmt::kKindString, kTop, 1, "S", value))});
  }
  {
    Bytes value = B::Sized({1, 2, 3});
    qxfmt::PutU32(value.data(), 0xFFFFFFF0u);
    cases.push_back({"block length of nearly 2^32", one(B::Record(qxfmt::kKindBlock, kTop, 1, "K", value))});
  }
  {
    ContainerBuilder b;
    b.Add(qxfmt::kKindFolder, kTop, 1, "A").Add(qxfmt::kKindFolder, 1, 2, "B");
    Bytes image = b.Build();
    image.resize(image.size() - 12);
    image.insert(image.end(), qxfmt::kMagic, qxfmt::kMagic + 8);
    cases.push_back({"image cut short", image});
  }
  for (const Case& c : cases) {
    CQXF_Storage storage;
    EXPECT_FALSE(Open(storage, c.image)) << c.what;
    EXPECT_EQ(storage.GetError(), qxerr::kNotContainer) << c.what;
    EXPECT_EQ(storage.GetPathCount(), 0u) << c.what;
  }
}

TEST(StorageRead, AValueShorterThanItsRecordLeavesSlack) {
  Bytes value = B::Text("ab");
  value.insert(value.end(), {0xEE, 0xEE, 0xEE});
  ContainerBuilder b;
  b.Add(qxfmt::kKindString, kTop, 1, "S", value).Add(qxfmt::kKindFolder, kTop, 2, "T");
  const Bytes image = b.Build();
  CQXF_Storage storage;
  ASSERT_TRUE(Open(storage, image));
  CQXF_String text;
  EXPECT_TRUE(storage.GetString("S", text));
  EXPECT_STREQ(text.GetBuffer(), "ab");
  EXPECT_EQ(storage.GetType("T"), qxfmt::kKindFolder);
}

TEST(StorageRead, StoredStringsWithoutTheirNulStayTerminated) {
  ContainerBuilder b;
  b.Add(qxfmt::kKindString, kTop, 1, "NoNul", B::Sized({'a', 'b', 'c'}))
      .Add(qxfmt::kKindString, kTop, 2, "Zero", B::Sized({}));
  const Bytes image = b.Build();
  CQXF_Storage storage;
  ASSERT_TRUE(Open(storage, image));
  CQXF_String text("something");
  ASSERT_TRUE(storage.GetString("NoNul", text));
  EXPECT_EQ(text.GetLength(), 2u);
  EXPECT_STREQ(text.GetBuffer(), "ab");
  ASSERT_TRUE(storage.GetString("Zero", text));
  EXPECT_EQ(text.GetLength(), 0u);
  EXPECT_STREQ(text.GetBuffer(), "");
}

TEST(StorageRead, ChildrenAreFoundWhereverTheyStand) {
  ContainerBuilder usual, reversed;
  usual.Add(qxfmt::kKindFolder, kTop, 1, "A")
      .Add(qxfmt::kKindFolder, 1, 2, "B")
      .Add(qxfmt::kKindDWord, 2, 3, "C", B::U32(5));
  reversed.Add(qxfmt::kKindDWord, 2, 3, "C", B::U32(5))
      .Add(qxfmt::kKindFolder, 1, 2, "B")
      .Add(qxfmt::kKindFolder, kTop, 1, "A");
  const Bytes a = usual.Build(), b = reversed.Build();
  CQXF_Storage first, second;
  ASSERT_TRUE(Open(first, a));
  ASSERT_TRUE(Open(second, b));
  EXPECT_EQ(Paths(first), (std::vector<std::string>{"A", "A>B", "A>B>C"}));
  EXPECT_EQ(Paths(second), Paths(first));
  uint32_t value = 0;
  EXPECT_TRUE(second.GetDWord("A>B>C", value));
  EXPECT_EQ(value, 5u);
}

TEST(StorageRead, OrphansAndDeletedSubtreesGetNoPath) {
  ContainerBuilder b;
  b.Add(qxfmt::kKindFolder, kTop, 1, "A")
      .Add(qxfmt::kKindDeleted, 1, 2, "B")
      .Add(qxfmt::kKindFolder, 2, 3, "C")   // below a deleted folder
      .Add(qxfmt::kKindByte, 3, 4, "D", {1})
      .Add(qxfmt::kKindByte, 77, 5, "E", {1})  // parent id nobody has
      .Add(qxfmt::kKindByte, 4, 6, "F", {1});  // parent is not a folder
  const Bytes image = b.Build();
  CQXF_Storage storage;
  ASSERT_TRUE(Open(storage, image));
  EXPECT_EQ(Paths(storage), std::vector<std::string>{"A"});
  EXPECT_EQ(storage.GetRecordCount(), 6u);
}

// Ids are meant to be unique. Where they repeat, a folder lists every record
// that names its id; a folder whose id is already being walked above it
// would walk for ever and gets no path.
TEST(StorageRead, RepeatedIdsThatLoopGetNoPath) {
  struct Case {
    const char* what;
    ContainerBuilder b;
    std::vector<std::string> paths;
  };
  std::vector<Case> cases(4);
  cases[0].what = "a folder naming its own id as parent";
  cases[0].b.Add(qxfmt::kKindFolder, kTop, 5, "Top").Add(qxfmt::kKindFolder, 5, 5, "Self")
      .Add(qxfmt::kKindByte, 5, 6, "x", {1});
  cases[0].paths = {"Top", "Top>x"};
  cases[1].what = "a chain back to an ancestor's id";
  cases[1].b.Add(qxfmt::kKindFolder, kTop, 1, "A").Add(qxfmt::kKindFolder, 1, 2, "B")
      .Add(qxfmt::kKindFolder, 2, 1, "C").Add(qxfmt::kKindByte, 1, 3, "x", {1});
  cases[1].paths = {"A", "A>B", "A>x"};
  cases[2].what = "a folder with the top-level marker as id";
  cases[2].b.Add(qxfmt::kKindFolder, kTop, kTop, "Root").Add(qxfmt::kKindByte, kTop, 1, "y", {1});
  cases[2].paths = {"y"};
  cases[3].what = "two folders of one id, no loop";
  // The deleted records make room: no container names more paths than it has records.
  cases[3].b.Add(qxfmt::kKindFolder, kTop, 1, "P").Add(qxfmt::kKindFolder, kTop, 1, "Q")
      .Add(qxfmt::kKindByte, 1, 2, "z", {1}).Add(qxfmt::kKindDeleted, kTop, 3, "-").Add(qxfmt::kKindDeleted, kTop, 4, "-");
  cases[3].paths = {"P", "P>z", "Q", "Q>z"};
  for (Case& c : cases) {
    const Bytes image = c.b.Build();
    CQXF_Storage storage;
    ASSERT_TRUE(Open(storage, image)) << c.what << ": " << storage.GetError();
    EXPECT_EQ(Paths(storage), c.paths) << c.what;
  }
}

TEST(StorageRead, RepeatedIdsThatNameMorePathsThanRecordsAreRefused) {
  // Each level doubles the paths: 2^20 paths from 40 records.
  ContainerBuilder b;
  for (uint32_t level = 0; level < 20; ++level) {
    const uint32_t parent = level == 0 ? kTop : level;
    b.Add(qxfmt::kKindFolder, parent, level + 1, "a").Add(qxfmt::kKindFolder, parent, level + 1, "b");
  }
  const Bytes image = b.Build();
  CQXF_Storage storage;
  EXPECT_FALSE(Open(storage, image));
  EXPECT_EQ(storage.GetError(), qxerr::kNotContainer);
}

// Paths grow with depth: a chain of folders opens without recursing per
// level, up to a limit on the path text that no package comes near.
TEST(StorageRead, DeepChainsOfFoldersOpenUpToTheLimitOfThePathText) {
  struct Case {
    uint32_t depth;
    bool opens;
  } cases[] = {{5000, true}, {12000, false}};
  for (const Case& c : cases) {
    ContainerBuilder b;
    for (uint32_t id = 1; id <= c.depth; ++id) b.Add(qxfmt::kKindFolder, id == 1 ? kTop : id - 1, id, "f");
    const Bytes image = b.Build();
    CQXF_Storage storage;
    ASSERT_EQ(Open(storage, image), c.opens) << c.depth;
    if (!c.opens) {
      EXPECT_EQ(storage.GetError(), qxerr::kNotContainer);
      continue;
    }
    std::string deepest = "f";
    for (uint32_t i = 1; i < c.depth; ++i) deepest += ">f";
    EXPECT_EQ(storage.GetType(deepest.c_str()), qxfmt::kKindFolder);
    EXPECT_EQ(storage.GetPathCount(), c.depth);
  }
}

// Two records with one path: a lookup answers the one the index's exchange
// sort puts first, which depends on what else stands around them.
TEST(StorageRead, OfTwoRecordsWithOnePathTheSortDecidesWhichIsFound) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, uint32_t>> records;  // name, value
    uint32_t found;
  } cases[] = {
      {"B1, B2, A", {{"B", 1}, {"B", 2}, {"A", 0}}, 2},
      {"B1, A, B2", {{"B", 1}, {"A", 0}, {"B", 2}}, 1},
      {"B1, B2", {{"B", 1}, {"B", 2}}, 1},
      {"C, B1, B2, A", {{"C", 0}, {"B", 1}, {"B", 2}, {"A", 0}}, 2},
  };
  for (const Case& c : cases) {
    ContainerBuilder b;
    uint32_t id = 0;
    for (const auto& [name, value] : c.records) b.Add(qxfmt::kKindDWord, kTop, ++id, name, B::U32(value));
    const Bytes image = b.Build();
    CQXF_Storage storage;
    ASSERT_TRUE(Open(storage, image));
    uint32_t value = 0;
    EXPECT_TRUE(storage.GetDWord("B", value));
    EXPECT_EQ(value, c.found) << c.what;
  }
}

// Random containers, with repeated names, repeated and looping ids, deleted
// records, NULs and empty names, against the rescanning walk and the array's
// exchange sort: the same paths, in the same order, with the same offsets.
TEST(StorageRead, TheIndexIsTheOneTheRescanningWalkBuilds) {
  for (unsigned seed = 0; seed < 3000; ++seed) {
    std::mt19937 rng(seed);
    const uint32_t count = 1 + rng() % 24;
    const uint32_t ids = 1 + rng() % (count + 2);
    ContainerBuilder b;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t roll = rng() % 20;
      const uint8_t kind = roll < 9 ? qxfmt::kKindFolder : roll < 17 ? qxfmt::kKindByte : roll < 19 ? qxfmt::kKindDeleted : 8;
      const uint32_t parent = rng() % 3 == 0 ? kTop : 1 + rng() % ids;
      std::string name;
      const uint32_t length = rng() % 4;
      for (uint32_t k = 0; k < length; ++k) name += rng() % 16 == 0 ? '\0' : static_cast<char>('a' + rng() % 3);
      b.Add(kind, parent, 1 + rng() % ids, name, kind == qxfmt::kKindByte ? Bytes{1} : Bytes{});
    }
    const Bytes image = b.Build();
    CQXF_StringArray expected;
    ReferenceWalk(image.data(), count).Build(expected);

    CQXF_Storage storage;
    if (!Open(storage, image)) {
      // Only possible when repeated ids multiply the paths beyond the records.
      EXPECT_GT(expected.GetCount(), count) << "seed " << seed;
      continue;
    }
    ASSERT_EQ(storage.GetPathCount(), expected.GetCount()) << "seed " << seed;
    for (uint32_t i = 0; i < expected.GetCount(); ++i) {
      const CQXF_String want = expected.GetString(i);
      const CQXF_String got = storage.GetPath(i);
      ASSERT_EQ(got.GetLength(), want.GetLength()) << "seed " << seed << ", entry " << i;
      ASSERT_EQ(std::memcmp(got.GetBuffer(), want.GetBuffer(), want.GetLength()), 0) << "seed " << seed;
      ASSERT_EQ(got.GetTag(), want.GetTag()) << "seed " << seed << ", entry " << i;
    }
  }
}

// Whichever allocation of the open fails, the open answers out of memory and
// finds nothing; the sample's index is built folder by folder, the one with a
// NUL in a name from whole paths.
TEST(StorageRead, AnIndexThatCannotBeBuiltGivesOutOfMemory) {
  ContainerBuilder withNul;
  withNul.Add(qxfmt::kKindFolder, kTop, 1, "A");
  withNul.Add(qxfmt::kKindByte, 1, 2, std::string("b\0c", 3), Bytes{1});
  withNul.Add(qxfmt::kKindByte, kTop, 3, "Z", Bytes{2});
  for (const Bytes& image : {Sample(), withNul.Build()}) {
    bool opened = false;
    for (uint32_t nth = 1; nth < 100 && !opened; ++nth) {
      CQXF_Storage storage;
      {
        FailingAllocation fail(nth);
        opened = Open(storage, image);
      }
      if (opened) break;
      EXPECT_EQ(storage.GetError(), qxerr::kOutOfMemory) << nth;
      EXPECT_EQ(storage.GetPathCount(), 0u) << nth;
      EXPECT_EQ(storage.GetType("Z"), qxfmt::kKindMissing) << nth;
      EXPECT_TRUE(Open(storage, image)) << nth;
    }
    EXPECT_TRUE(opened);
  }
}

TEST(StorageRead, AStringThatCannotGrowGivesOutOfMemory) {
  const Bytes image = Sample();
  CQXF_Storage storage;
  ASSERT_TRUE(Open(storage, image));
  const CQXF_String path("Product>Defaults");
  CQXF_String text;
  {
    FailingAllocation fail;
    EXPECT_FALSE(storage.GetString(path, text));
  }
  EXPECT_EQ(storage.GetError(), qxerr::kOutOfMemory);
}

}  // namespace
