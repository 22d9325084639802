#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "container_builder.h"
#include "storage/format.h"
#include "storage/md5_block.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using B = ContainerBuilder;
constexpr uint32_t kTop = qxfmt::kTopLevelParent;

class StorageFile : public TempFolderTest {
protected:
  // Opens a new container file and leaves it open in update mode.
  void Create(CQXF_Storage& storage, const char* name = "u.conf") {
    ASSERT_TRUE(storage.OpenFile(Path(name), CQXF_Storage::kCreate)) << storage.GetError();
  }
  uint8_t KindAt(const Bytes& file, uint32_t offset) const { return file[offset + qxfmt::kRecKindOffset]; }
  std::vector<std::string> Paths(const CQXF_Storage& storage) const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < storage.GetPathCount(); ++i) out.emplace_back(storage.GetPath(i).GetBuffer());
    return out;
  }
};

TEST_F(StorageFile, ARoundTripThroughAFileKeepsEveryValueAndTheDigest) {
  {
    CQXF_Storage storage;
    Create(storage);
    EXPECT_TRUE(storage.SetString("Name", "Filter Pack"));
    EXPECT_TRUE(storage.SetDWord("Count", 12));
    EXPECT_TRUE(storage.Close());
  }
  CQXF_Storage reader;
  ASSERT_TRUE(reader.OpenFile(Path("u.conf"), CQXF_Storage::kRead));
  CQXF_String text;
  uint32_t count = 0;
  EXPECT_TRUE(reader.GetString("Name", text));
  EXPECT_STREQ(text.GetBuffer(), "Filter Pack");
  EXPECT_TRUE(reader.GetDWord("Count", count));
  EXPECT_EQ(count, 12u);
  EXPECT_TRUE(reader.Close());

  const Bytes image = Get("u.conf");
  CQXF_Storage memory;
  EXPECT_TRUE(memory.VerifyDigest(image.data(), static_cast<uint32_t>(image.size())));
  ASSERT_TRUE(memory.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_TRUE(memory.GetDWord("Count", count));
  EXPECT_EQ(count, 12u);
}

TEST_F(StorageFile, OpeningRefusesWhatIsNotAContainer) {
  Put("empty", {});
  Put("text", Bytes(64, 'x'));
  Bytes badTail = B().Build();
  badTail.back() = '1';
  Put("badtail", badTail);
  Bytes badVariant = B().Build();
  badVariant[7] = '1';
  Put("badvariant", badVariant);
  struct Case {
    const char* file;
    uint16_t mode;
    uint16_t code;
  } cases[] = {
      {"empty", CQXF_Storage::kRead, qxerr::kInvalidArgument},
      {"missing", CQXF_Storage::kUpdate, qxerr::kFileOpen},
      {"missing", CQXF_Storage::kRead, qxerr::kFileOpen},
      {"text", CQXF_Storage::kRead, qxerr::kNotContainer},
      {"badtail", CQXF_Storage::kUpdate, qxerr::kNotContainer},
      {"badvariant", CQXF_Storage::kRead, qxerr::kNotContainer},
  };
  for (const Case& c : cases) {
    CQXF_Storage storage;
    EXPECT_FALSE(storage.OpenFile(Path(c.file), c.mode)) << c.file;
    EXPECT_EQ(storage.GetError(), c.code) << c.file;
    // A failed open allows no writes, and its Close leaves the file as it was.
    EXPECT_FALSE(storage.SetDWord("X", 1)) << c.file;
    EXPECT_TRUE(storage.Close());
  }
  EXPECT_EQ(Get("text"), Bytes(64, 'x'));
  EXPECT_EQ(Get("badtail"), badTail);
  EXPECT_FALSE(Exists("missing"));
}

TEST_F(StorageFile, AnEmptyFileBecomesAContainerInUpdateMode) {
  Put("e.conf", {});
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("e.conf"), CQXF_Storage::kUpdate));
  EXPECT_TRUE(storage.Close());
  const Bytes file = Get("e.conf");
  ASSERT_EQ(file.size(), 40u);
  EXPECT_TRUE(storage.VerifyDigest(file.data(), 40));
}

TEST_F(StorageFile, ClosingAStorageThatWasOnlyReadWritesNothing) {
  const Bytes image = B().Add(qxfmt::kKindDWord, kTop, 1, "N", B::U32(3)).Build();
  Bytes stale = image;
  stale[8] ^= 0xFF;  // a wrong digest shows whether Close rewrote it
  Put("r.conf", stale);
  for (uint16_t mode : {CQXF_Storage::kRead, CQXF_Storage::kUpdate}) {
    CQXF_Storage storage;
    ASSERT_TRUE(storage.OpenFile(Path("r.conf"), mode));
    uint32_t n = 0;
    EXPECT_TRUE(storage.GetDWord("N", n));
    EXPECT_TRUE(storage.Close());
    EXPECT_EQ(Get("r.conf"), stale);
  }
}

TEST_F(StorageFile, WritesNeedAStorageOpenForWriting) {
  const Bytes image = B().Add(qxfmt::kKindFolder, kTop, 1, "A").Build();
  Put("ro.conf", image);
  CQXF_Storage memory, readOnly, closed;
  ASSERT_TRUE(memory.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  ASSERT_TRUE(readOnly.OpenFile(Path("ro.conf"), CQXF_Storage::kRead));
  struct Case {
    CQXF_Storage* storage;
    uint16_t code;
  } cases[] = {{&memory, qxerr::kReadOnly}, {&readOnly, qxerr::kReadOnly}, {&closed, qxerr::kInvalidArgument}};
  for (const Case& c : cases) {
    EXPECT_FALSE(c.storage->CreateFolder("B"));
    EXPECT_EQ(c.storage->GetError(), c.code);
    EXPECT_FALSE(c.storage->SetDWord("A>X", 1));
    EXPECT_EQ(c.storage->GetError(), c.code);
  }
  EXPECT_FALSE(memory.Delete("A"));
  EXPECT_EQ(memory.GetError(), qxerr::kReadOnly);
  EXPECT_FALSE(readOnly.Delete("A"));
  EXPECT_EQ(readOnly.GetError(), qxerr::kReadOnly);
  EXPECT_FALSE(closed.Delete("A"));
  EXPECT_EQ(closed.GetError(), qxerr::kNoSuchPath);
  EXPECT_EQ(memory.GetType("A"), qxfmt::kKindFolder);
  EXPECT_TRUE(readOnly.Close());
  EXPECT_EQ(Get("ro.conf"), image);
}

TEST_F(StorageFile, CreatingFoldersChecksTheParentAndTheName) {
  CQXF_Storage storage;
  Create(storage);
  ASSERT_TRUE(storage.SetString("S", "text"));
  ASSERT_TRUE(storage.CreateFolder("A"));
  ASSERT_TRUE(storage.CreateFolder("A>B"));
  struct Case {
    const char* path;
    uint16_t code;
  } cases[] = {
      {"Missing>B", qxerr::kBadParent}, {"S>B", qxerr::kBadParent}, {"A>B", qxerr::kPathExists},
      {"A", qxerr::kPathExists},        {"", qxerr::kInvalidArgument}, {"A>", qxerr::kInvalidArgument},
      {">A", qxerr::kInvalidArgument},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(storage.CreateFolder(c.path)) << c.path;
    EXPECT_EQ(storage.GetError(), c.code) << c.path;
  }
  EXPECT_EQ(storage.GetRecordCount(), 3u);
  EXPECT_EQ(Paths(storage), (std::vector<std::string>{"A", "A>B", "S"}));
  CQXF_Storage::Value v;
  EXPECT_FALSE(storage.SetValue(qxfmt::kKindDWord, 0, "Missing>X", v));
  EXPECT_EQ(storage.GetError(), qxerr::kBadParent);
  EXPECT_TRUE(storage.SetValue(qxfmt::kKindFolder, 0, "A>C", v));
  EXPECT_EQ(storage.GetType("A>C"), qxfmt::kKindFolder);
}

TEST_F(StorageFile, AShorterStringIsRewrittenInPlaceAndALongerOneAppended) {
  CQXF_Storage storage;
  Create(storage);
  ASSERT_TRUE(storage.SetString("T", "longer text"));
  const uint32_t size = static_cast<uint32_t>(Get("u.conf").size());
  ASSERT_TRUE(storage.SetString("T", "short"));
  Bytes file = Get("u.conf");
  EXPECT_EQ(file.size(), size);
  EXPECT_EQ(storage.GetRecordCount(), 1u);
  // The record length stays; the value's own length shrinks, the rest is slack.
  EXPECT_EQ(qxfmt::GetU32(file.data() + 32), 11u + 1 + 4 + 12);
  EXPECT_EQ(qxfmt::GetU32(file.data() + 32 + 16), 6u);
  CQXF_String text;
  EXPECT_TRUE(storage.GetString("T", text));
  EXPECT_STREQ(text.GetBuffer(), "short");

  ASSERT_TRUE(storage.SetString("T", "much longer than before"));
  file = Get("u.conf");
  EXPECT_EQ(storage.GetRecordCount(), 2u);
  EXPECT_EQ(storage.GetLastId(), 2u);
  EXPECT_EQ(KindAt(file, 32), qxfmt::kKindDeleted);
  EXPECT_TRUE(storage.GetString("T", text));
  EXPECT_STREQ(text.GetBuffer(), "much longer than before");
  EXPECT_EQ(Paths(storage), std::vector<std::string>{"T"});
}

TEST_F(StorageFile, AValueOfAnotherKindReplacesTheRecord) {
  CQXF_Storage storage;
  Create(storage);
  ASSERT_TRUE(storage.SetString("V", "text"));
  ASSERT_TRUE(storage.SetDWord("V", 99));
  EXPECT_EQ(storage.GetType("V"), qxfmt::kKindDWord);
  EXPECT_EQ(storage.GetRecordCount(), 2u);
  EXPECT_EQ(storage.GetLastId(), 2u);
  ASSERT_TRUE(storage.SetDWord("V", 100));  // same kind: in place
  EXPECT_EQ(storage.GetRecordCount(), 2u);
  uint32_t value = 0;
  EXPECT_TRUE(storage.GetDWord("V", value));
  EXPECT_EQ(value, 100u);

  // A value over a folder deletes the folder's whole subtree.
  ASSERT_TRUE(storage.CreateFolder("F"));
  ASSERT_TRUE(storage.SetDWord("F>x", 1));
  ASSERT_TRUE(storage.SetString("F", "now a string"));
  EXPECT_EQ(storage.GetType("F"), qxfmt::kKindString);
  EXPECT_EQ(storage.GetType("F>x"), qxfmt::kKindMissing);
}

TEST_F(StorageFile, EveryKindIsWrittenAndReadBack) {
  CQXF_Storage storage;
  Create(storage);
  const uint8_t blob[5] = {0, 1, 2, 0, 255};
  CQXF_Storage::Value v;
  v.integer = 0x1FF;
  ASSERT_TRUE(storage.SetValue(qxfmt::kKindByte, 0, "b", v));  // the low byte only
  v.integer = 0x1ABCD;
  ASSERT_TRUE(storage.SetValue(qxfmt::kKindWord, 0, "w", v));
  ASSERT_TRUE(storage.SetDouble("d", -2.25));
  ASSERT_TRUE(storage.SetBlock("k", blob, 5));
  ASSERT_TRUE(storage.SetBlock("empty", nullptr, 0));
  ASSERT_TRUE(storage.SetValue(9, 0, "odd", v));  // no value bytes for a kind outside the table
  EXPECT_FALSE(storage.SetValue(qxfmt::kKindDeleted, 0, "x", v));
  EXPECT_EQ(storage.GetError(), qxerr::kInvalidArgument);
  EXPECT_FALSE(storage.SetBlock("nodata", nullptr, 3));
  EXPECT_EQ(storage.GetError(), qxerr::kInvalidArgument);
  ASSERT_TRUE(storage.Close());

  ASSERT_TRUE(storage.OpenFile(Path("u.conf"), CQXF_Storage::kRead));
  uint8_t byte = 0;
  uint16_t word = 0;
  double number = 0;
  CQXF_Mem block;
  EXPECT_TRUE(storage.GetByte("b", byte));
  EXPECT_EQ(byte, 0xFF);
  EXPECT_TRUE(storage.GetWord("w", word));
  EXPECT_EQ(word, 0xABCD);
  EXPECT_TRUE(storage.GetDouble("d", number));
  EXPECT_EQ(number, -2.25);
  ASSERT_TRUE(storage.GetBlock("k", block));
  EXPECT_EQ(Bytes(block.GetData(), block.GetData() + block.GetSize()), Bytes(blob, blob + 5));
  EXPECT_TRUE(storage.GetBlock("empty", block));
  EXPECT_EQ(block.GetSize(), 0u);
  EXPECT_EQ(storage.GetType("odd"), 9);
  const Bytes file = Get("u.conf");
  // "odd" is the sixth record: 11 + 3 bytes after its length field, no value.
  EXPECT_EQ(Paths(storage), (std::vector<std::string>{"b", "d", "empty", "k", "odd", "w"}));
  EXPECT_EQ(qxfmt::GetU32(file.data() + file.size() - 8 - 18), 14u);
}

TEST_F(StorageFile, DeletingAPathDeletesItsSubtreeButNotItsNeighbours) {
  CQXF_Storage storage;
  Create(storage);
  ASSERT_TRUE(storage.CreateFolder("A"));
  ASSERT_TRUE(storage.CreateFolder("A>B"));
  ASSERT_TRUE(storage.SetDWord("A>B>C", 1));
  ASSERT_TRUE(storage.SetDWord("AB", 2));
  ASSERT_TRUE(storage.SetDWord("A B", 3));
  ASSERT_TRUE(storage.Delete("A"));
  EXPECT_EQ(Paths(storage), (std::vector<std::string>{"A B", "AB"}));
  EXPECT_EQ(storage.GetRecordCount(), 5u);
  EXPECT_FALSE(storage.Delete("A"));
  EXPECT_EQ(storage.GetError(), qxerr::kNoSuchPath);
  // The path is free again and gets a new id.
  ASSERT_TRUE(storage.CreateFolder("A"));
  EXPECT_EQ(storage.GetLastId(), 6u);
  ASSERT_TRUE(storage.Close());

  const Bytes file = Get("u.conf");
  uint32_t offset = 32;
  std::vector<uint8_t> kinds;
  for (int i = 0; i < 6; ++i) {
    kinds.push_back(KindAt(file, offset));
    offset += 4 + qxfmt::GetU32(file.data() + offset);
  }
  EXPECT_EQ(kinds, (std::vector<uint8_t>{99, 99, 99, 3, 3, 0}));
  CQXF_Storage reader;
  ASSERT_TRUE(reader.OpenFile(Path("u.conf"), CQXF_Storage::kRead));
  EXPECT_EQ(Paths(reader), (std::vector<std::string>{"A", "A B", "AB"}));
}

TEST_F(StorageFile, OpeningAnotherContainerCommitsTheFirst) {
  CQXF_Storage storage;
  Create(storage, "first.conf");
  ASSERT_TRUE(storage.SetDWord("N", 1));
  Create(storage, "second.conf");
  const Bytes first = Get("first.conf");
  EXPECT_TRUE(storage.VerifyDigest(first.data(), static_cast<uint32_t>(first.size())));
  EXPECT_EQ(storage.GetType("N"), qxfmt::kKindMissing);
}

TEST_F(StorageFile, UpdatingAnExistingFileAppendsAfterItsRecords) {
  Put("x.conf", B().Add(qxfmt::kKindFolder, kTop, 7, "Old").Build());
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("x.conf"), CQXF_Storage::kUpdate));
  ASSERT_TRUE(storage.SetDWord("Old>New", 5));
  ASSERT_TRUE(storage.Close());
  const Bytes file = Get("x.conf");
  EXPECT_TRUE(storage.VerifyDigest(file.data(), static_cast<uint32_t>(file.size())));
  EXPECT_EQ(qxfmt::GetU32(file.data() + 28), 8u);
  // The new record's parent is the folder's id, read from its record.
  EXPECT_EQ(qxfmt::GetU32(file.data() + 32 + 4 + 11 + 3 + 5), 7u);
  ASSERT_TRUE(storage.OpenFile(Path("x.conf"), CQXF_Storage::kRead));
  uint32_t value = 0;
  EXPECT_TRUE(storage.GetDWord("Old>New", value));
  EXPECT_EQ(value, 5u);
}

// Every record added sorts the index again as the array's exchange sort
// would: of two records with one path, a smaller path added after them makes
// the second the one found.
TEST_F(StorageFile, AddingARecordSortsTheIndexAsTheExchangeSortDoes) {
  Put("d.conf", B().Add(qxfmt::kKindDWord, kTop, 1, "B", B::U32(1)).Add(qxfmt::kKindDWord, kTop, 2, "B", B::U32(2)).Build());
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("d.conf"), CQXF_Storage::kUpdate));
  uint32_t value = 0;
  EXPECT_TRUE(storage.GetDWord("B", value));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(storage.SetDWord("A", 0));
  EXPECT_TRUE(storage.GetDWord("B", value));
  EXPECT_EQ(value, 2u);
}

// Paths added one by one in random order, with names that are prefixes of
// each other and bytes on either side of ">", are found at once and leave the
// index a reopening rebuilds from the records.
TEST_F(StorageFile, PathsAddedOneByOneLeaveTheIndexThatReopeningBuilds) {
  std::mt19937 rng(11);
  const char* names[] = {"a", "ab", "a=", "a?", "b", "Item 1", "Item 10"};
  std::vector<std::string> folders{""}, added;
  CQXF_Storage storage;
  Create(storage);
  for (int i = 0; i < 300; ++i) {
    const std::string& parent = folders[rng() % folders.size()];
    const std::string path = (parent.empty() ? "" : parent + ">") + names[rng() % 7] + std::to_string(rng() % 3);
    if (std::find(added.begin(), added.end(), path) != added.end()) continue;
    added.push_back(path);
    if (rng() % 3 == 0) {
      ASSERT_TRUE(storage.CreateFolder(path.c_str())) << path;
      folders.push_back(path);
    } else {
      ASSERT_TRUE(storage.SetDWord(path.c_str(), static_cast<uint32_t>(i))) << path;
    }
    ASSERT_NE(storage.GetType(path.c_str()), qxfmt::kKindMissing) << path;
  }
  const std::vector<std::string> written = Paths(storage);
  ASSERT_TRUE(storage.Close());
  ASSERT_TRUE(storage.OpenFile(Path("u.conf"), CQXF_Storage::kRead));
  EXPECT_EQ(written, Paths(storage));
  EXPECT_EQ(written.size(), added.size());
}

// A container whose digest was computed as its records were written is the
// one whose digest was read back, whether the plan was kept or broken.
TEST_F(StorageFile, APlannedDigestGivesTheSameFileAsOneReadBack) {
  using Steps = std::function<void(CQXF_Storage&)>;
  const std::string big(100000, 'b');
  const Steps fourRecords = [&big](CQXF_Storage& s) {
    ASSERT_TRUE(s.CreateFolder("A"));
    ASSERT_TRUE(s.SetDWord("A>n", 7));
    ASSERT_TRUE(s.SetBlock("A>block", reinterpret_cast<const uint8_t*>(big.data()), static_cast<uint32_t>(big.size())));
    ASSERT_TRUE(s.SetString("A>text", "words"));
  };
  const struct {
    const char* what;
    uint32_t planned;
    Steps steps;
  } cases[] = {
      {"the plan kept", 4, fourRecords},
      {"fewer records than planned", 5, fourRecords},
      {"more records than planned", 3, fourRecords},
      {"a value rewritten in place", 4,
       [&](CQXF_Storage& s) {
         fourRecords(s);
         ASSERT_TRUE(s.SetDWord("A>n", 8));
       }},
      {"a record deleted", 4,
       [&](CQXF_Storage& s) {
         fourRecords(s);
         ASSERT_TRUE(s.Delete("A>text"));
       }},
      // Parents found among the records just written, and a read between
      // two of them, which moves the file's position.
      {"nested folders and a read between records", 7,
       [&](CQXF_Storage& s) {
         ASSERT_TRUE(s.CreateFolder("A"));
         ASSERT_TRUE(s.CreateFolder("A>B"));
         ASSERT_TRUE(s.SetDWord("A>B>n", 1));
         uint32_t n = 0;
         ASSERT_TRUE(s.GetDWord("A>B>n", n));
         EXPECT_EQ(n, 1u);
         ASSERT_TRUE(s.SetString("A>t", "x"));
         ASSERT_TRUE(s.CreateFolder("C"));
         ASSERT_TRUE(s.SetDWord("C>m", 2));
         ASSERT_TRUE(s.SetDWord("A>B>o", 3));
       }},
      // Records appended without feeding the digest, and no state set for
      // them: the plan is not trusted, and the file is read back.
      {"the digest not fed to the end", 4,
       [&](CQXF_Storage& s) {
         s.FeedPlannedDigest(false);
         fourRecords(s);
       }},
      {"a value is no parent", 2,
       [&](CQXF_Storage& s) {
         ASSERT_TRUE(s.SetDWord("v", 1));
         EXPECT_FALSE(s.SetDWord("v>x", 2));
         EXPECT_EQ(s.GetError(), qxerr::kBadParent);
         ASSERT_TRUE(s.SetDWord("w", 2));
       }},
  };
  for (const auto& c : cases) {
    CQXF_Storage plain, planned;
    Create(plain, "plain.conf");
    Create(planned, "planned.conf");
    ASSERT_TRUE(planned.PlanAppends(c.planned)) << c.what;
    c.steps(plain);
    c.steps(planned);
    ASSERT_TRUE(plain.Close());
    ASSERT_TRUE(planned.Close());
    const Bytes file = Get("planned.conf");
    EXPECT_EQ(file, Get("plain.conf")) << c.what;
    CQXF_Storage check;
    EXPECT_TRUE(check.VerifyDigest(file.data(), static_cast<uint32_t>(file.size()))) << c.what;
  }
  // Kept, the plan's digest is of the bytes as written: a byte changed
  // behind the storage's back before Close is not read back into it.
  {
    CQXF_Storage planned;
    Create(planned, "behind.conf");
    ASSERT_TRUE(planned.PlanAppends(4));
    fourRecords(planned);
    {
      std::fstream f(Path("behind.conf").GetBuffer(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(1000);
      f.put('X');
    }
    ASSERT_TRUE(planned.Close());
    const Bytes file = Get("behind.conf");
    CQXF_Storage check;
    EXPECT_FALSE(check.VerifyDigest(file.data(), static_cast<uint32_t>(file.size())));
  }
  // Records not fed, then the state the digest would have reached over
  // them: the digest is the same.
  {
    CQXF_Storage fed, resumed;
    Create(fed, "fed.conf");
    Create(resumed, "resumed.conf");
    ASSERT_TRUE(fed.PlanAppends(4));
    ASSERT_TRUE(resumed.PlanAppends(4));
    ASSERT_TRUE(fed.CreateFolder("A") && fed.SetDWord("A>n", 7));
    const CQXF_MD5Block::State after = fed.GetPlannedDigest()->GetState();
    resumed.FeedPlannedDigest(false);
    ASSERT_TRUE(resumed.CreateFolder("A") && resumed.SetDWord("A>n", 7));
    resumed.GetPlannedDigest()->SetState(after);
    resumed.FeedPlannedDigest(true);
    for (CQXF_Storage* s : {&fed, &resumed}) {
      ASSERT_TRUE(s->SetBlock("A>block", reinterpret_cast<const uint8_t*>(big.data()), static_cast<uint32_t>(big.size())));
      ASSERT_TRUE(s->SetString("A>text", "words"));
      ASSERT_TRUE(s->Close());
    }
    EXPECT_EQ(Get("resumed.conf"), Get("fed.conf"));
    const Bytes file = Get("resumed.conf");
    CQXF_Storage check;
    EXPECT_TRUE(check.VerifyDigest(file.data(), static_cast<uint32_t>(file.size())));
  }
  CQXF_Storage used;
  Create(used, "used.conf");
  ASSERT_TRUE(used.SetDWord("x", 1));
  EXPECT_FALSE(used.PlanAppends(3));  // only a container that holds nothing yet
  EXPECT_EQ(used.GetPlannedDigest(), nullptr);
}

// A container created on a stream the caller opened is the one created on a
// file by its name; a stream that is none fails the open.
TEST_F(StorageFile, ACreatedStreamHoldsTheContainerOfACreatedFile) {
  CQXF_Storage named, given;
  Create(named, "named.conf");
  std::FILE* stream = std::fopen(Path("given.conf").GetBuffer(), "w+b");
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(given.CreateOnStream(stream)) << given.GetError();
  for (CQXF_Storage* s : {&named, &given}) {
    ASSERT_TRUE(s->PlanAppends(3));
    ASSERT_TRUE(s->CreateFolder("A"));
    ASSERT_TRUE(s->SetString("A>text", "words"));
    ASSERT_TRUE(s->SetDWord("n", 5));
    ASSERT_TRUE(s->Close());
  }
  EXPECT_EQ(Get("given.conf"), Get("named.conf"));
  CQXF_Storage none;
  EXPECT_FALSE(none.CreateOnStream(nullptr));
  EXPECT_FALSE(none.SetDWord("n", 1));
}

// The indexed variant: the file carries a packed list of (path, offset) that
// the reader takes as it stands instead of walking the records.
class IndexedFile : public StorageFile {
protected:
  static Bytes Entry(const std::string& path, uint32_t offset) {
    Bytes out = B::U16(static_cast<uint16_t>(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    B::Append(out, B::U32(offset));
    return out;
  }
  static Bytes Packed(const Bytes& entries) {
    CQXF_ZipBlock zip;
    CQXF_Mem out;
    zip.SetInput(entries.data(), static_cast<uint32_t>(entries.size()));
    zip.SetOutput(&out);
    EXPECT_TRUE(zip.Process());
    return Bytes(out.GetData(), out.GetData() + out.GetSize());
  }
  // A folder A (id 1) holding the dword B (id 2); the stored index can say
  // anything about them.
  static Bytes Build(const Bytes& entries) {
    ContainerBuilder b;
    b.Add(qxfmt::kKindFolder, kTop, 1, "A").Add(qxfmt::kKindDWord, 1, 2, "B", B::U32(42));
    Bytes block = entries.empty() ? Bytes{} : Packed(entries);
    Bytes trailer = block;
    B::Append(trailer, B::U32(static_cast<uint32_t>(block.size())));
    return b.Build(trailer, qxfmt::kIndexedVariant);
  }
  static constexpr uint32_t kFolderAt = 32;
  static constexpr uint32_t kValueAt = 32 + 4 + 11 + 1;
};

TEST_F(IndexedFile, TheStoredIndexIsUsedAsItStands) {
  Bytes entries = Entry("A", kFolderAt);
  B::Append(entries, Entry("A>B", kValueAt));
  B::Append(entries, Entry("Alias", kValueAt));  // no walk would give this path
  const Bytes image = Build(entries);
  Put("i.conf", image);
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("i.conf"), CQXF_Storage::kRead)) << storage.GetError();
  EXPECT_TRUE(storage.IsIndexed());
  uint32_t value = 0;
  EXPECT_TRUE(storage.GetDWord("Alias", value));
  EXPECT_EQ(value, 42u);
  EXPECT_TRUE(storage.GetDWord("A>B", value));
  EXPECT_EQ(Paths(storage), (std::vector<std::string>{"A", "A>B", "Alias"}));

  CQXF_Storage memory;
  EXPECT_FALSE(memory.OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  EXPECT_EQ(memory.GetError(), qxerr::kNotContainer);
  EXPECT_TRUE(memory.VerifyDigest(image.data(), static_cast<uint32_t>(image.size())));
}

TEST_F(IndexedFile, IsNeverWritten) {
  const Bytes image = Build(Entry("A", kFolderAt));
  Put("i.conf", image);
  CQXF_Storage storage;
  ASSERT_TRUE(storage.OpenFile(Path("i.conf"), CQXF_Storage::kUpdate));
  EXPECT_FALSE(storage.SetDWord("A>C", 1));
  EXPECT_EQ(storage.GetError(), qxerr::kReadOnly);
  EXPECT_FALSE(storage.Delete("A"));
  EXPECT_EQ(storage.GetError(), qxerr::kReadOnly);
  EXPECT_TRUE(storage.Close());
  EXPECT_EQ(Get("i.conf"), image);
}

TEST_F(IndexedFile, ADamagedStoredIndexFailsTheOpen) {
  struct Case {
    const char* what;
    Bytes image;
    uint16_t code;
  };
  std::vector<Case> cases;
  cases.push_back({"offset before the records", Build(Entry("A", 8)), qxerr::kNotContainer});
  cases.push_back({"offset inside the index block", Build(Entry("A", kValueAt + 24)), qxerr::kNotContainer});
  cases.push_back({"offset beyond the file", Build(Entry("A", 0x7FFFFFF0)), qxerr::kNotContainer});
  cases.push_back({"path longer than 999 bytes", Build(Entry(std::string(1000, 'p'), kFolderAt)), qxerr::kNotContainer});
  {
    Bytes entries = Entry("A", kFolderAt);
    entries.pop_back();
    cases.push_back({"entry cut short", Build(entries), qxerr::kNotContainer});
  }
  {
    Bytes image = Build(Entry("A", kFolderAt));
    qxfmt::PutU32(image.data() + image.size() - 12, 0x10000);
    cases.push_back({"index size beyond the file", image, qxerr::kNotContainer});
  }
  {
    Bytes image = Build(Entry("A", kFolderAt));
    image[image.size() - 12 - 4] ^= 0xFF;
    cases.push_back({"index block that does not unpack", image, qxerr::kBlockDamaged});
  }
  for (const Case& c : cases) {
    Put("bad.conf", c.image);
    CQXF_Storage storage;
    EXPECT_FALSE(storage.OpenFile(Path("bad.conf"), CQXF_Storage::kRead)) << c.what;
    EXPECT_EQ(storage.GetError(), c.code) << c.what;
    EXPECT_EQ(storage.GetPathCount(), 0u) << c.what;
  }
}

}  // namespace
