#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/contract_world.h"

namespace {

using qxp::RegKeyHandle;
using qxw::RegRoot;

class SystemContract : public ::testing::Test {
protected:
  void SetUp() override { world = MakeContractWorld(); }
  void TearDown() override { world.reset(); }

  qxp::ISystem& sys() { return world->System(); }
  std::string At(const std::string& name) const { return world->Scratch() + "\\" + name; }

  void WriteFile(const std::string& path, const std::string& content) {
    std::FILE* f = sys().OpenFile(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), f), content.size());
    EXPECT_EQ(std::fclose(f), 0);
  }

  std::string ReadFile(const std::string& path) {
    std::FILE* f = sys().OpenFile(path.c_str(), "rb");
    if (!f) return "<cannot open>";
    std::string content;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    std::fclose(f);
    return content;
  }

  // A drive letter that the machine does not have.
  char MissingDrive() {
    uint32_t drives = sys().LogicalDrives();
    for (char letter = 'Z'; letter > 'C'; --letter) {
      if (!(drives & (1u << (letter - 'A')))) return letter;
    }
    return 0;
  }

  std::unique_ptr<ContractWorld> world;
};

TEST_F(SystemContract, MakeDirectoryReportsCreatedExistingAndMissingParent) {
  EXPECT_EQ(sys().MakeDirectory(At("new").c_str()), qxw::kErrorSuccess);
  EXPECT_EQ(sys().MakeDirectory(At("new").c_str()), qxw::kErrorAlreadyExists);
  EXPECT_EQ(sys().MakeDirectory(At("NEW\\").c_str()), qxw::kErrorAlreadyExists);
  EXPECT_EQ(sys().MakeDirectory(At("new\\child\\").c_str()), qxw::kErrorSuccess);
  EXPECT_EQ(sys().MakeDirectory(At("none\\child").c_str()), qxw::kErrorPathNotFound);
  WriteFile(At("file.txt"), "x");
  EXPECT_EQ(sys().MakeDirectory(At("file.txt").c_str()), qxw::kErrorAlreadyExists);
  EXPECT_EQ(sys().MakeDirectory(At("file.txt\\sub").c_str()), qxw::kErrorPathNotFound);

  char missing = MissingDrive();
  ASSERT_NE(missing, 0);
  // Windows says "path not found" here, Wine "file not found"; callers only
  // tell "already exists" from any other failure.
  std::string onMissing = std::string(1, missing) + ":\\qx";
  uint32_t outcome = sys().MakeDirectory(onMissing.c_str());
  EXPECT_NE(outcome, qxw::kErrorSuccess);
  EXPECT_NE(outcome, qxw::kErrorAlreadyExists);
}

TEST_F(SystemContract, DeleteDirectoryRemovesOnlyEmptyFolders) {
  ASSERT_EQ(sys().MakeDirectory(At("outer").c_str()), qxw::kErrorSuccess);
  ASSERT_EQ(sys().MakeDirectory(At("outer\\inner").c_str()), qxw::kErrorSuccess);
  EXPECT_FALSE(sys().DeleteDirectory(At("outer").c_str()));
  EXPECT_TRUE(sys().DeleteDirectory(At("outer\\inner\\").c_str()));
  EXPECT_TRUE(sys().DeleteDirectory(At("outer").c_str()));
  EXPECT_FALSE(sys().PathExists(At("outer").c_str()));
  EXPECT_FALSE(sys().DeleteDirectory(At("outer").c_str()));
}

TEST_F(SystemContract, ExistenceAndAttributesFollowWindowsPathRules) {
  ASSERT_EQ(sys().MakeDirectory(At("Mixed Case").c_str()), qxw::kErrorSuccess);
  WriteFile(At("Mixed Case\\File.TXT"), "abc");

  struct Case {
    std::string path;
    bool exists;
    bool directory;
  };
  const Case cases[] = {
      {"C:", true, true},
      {"C:\\", true, true},
      {world->Scratch(), true, true},
      {At("mixed case"), true, true},
      {At("MIXED CASE\\"), true, true},
      {At("Mixed Case/file.txt"), true, false},
      {At("mixed case\\FILE.txt"), true, false},
      {At("mixed case\\\\file.txt"), true, false},
      {At("Mixed Case\\file.txt\\"), false, false},
      {At("Mixed Case\\missing.txt"), false, false},
      {At("missing\\file.txt"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(sys().PathExists(c.path.c_str()), c.exists);
    uint32_t attributes = sys().FileAttributes(c.path.c_str());
    if (!c.exists) {
      EXPECT_EQ(attributes, qxw::kInvalidFileAttributes);
    } else {
      ASSERT_NE(attributes, qxw::kInvalidFileAttributes);
      EXPECT_EQ((attributes & qxw::kFileAttributeDirectory) != 0, c.directory);
    }
  }
}

TEST_F(SystemContract, FreeSpaceIsKnownForExistingFoldersOnly) {
  uint64_t bytes = 0;
  EXPECT_TRUE(sys().FreeDiskBytes(world->Scratch().c_str(), &bytes));
  EXPECT_GT(bytes, 0u);
  EXPECT_TRUE(sys().FreeDiskBytes("C:\\", &bytes));
  EXPECT_TRUE(sys().FreeDiskBytes("C:", &bytes));
  char missing = MissingDrive();
  ASSERT_NE(missing, 0);
  std::string onMissing = std::string(1, missing) + ":\\nothing";
  EXPECT_FALSE(sys().FreeDiskBytes(onMissing.c_str(), &bytes));
  EXPECT_FALSE(sys().FreeDiskBytes(At("no such folder").c_str(), &bytes));
  // A file is not a folder to measure, though it exists.
  WriteFile(At("file.txt"), "x");
  EXPECT_FALSE(sys().FreeDiskBytes(At("file.txt").c_str(), &bytes));
}

TEST_F(SystemContract, LogicalDrivesIncludeC) {
  EXPECT_NE(sys().LogicalDrives() & (1u << 2), 0u);
}

TEST_F(SystemContract, FilesOpenReadAndWriteByWindowsPath) {
  WriteFile(At("data.bin"), std::string("a\0b\r\n", 5));
  EXPECT_EQ(ReadFile(At("DATA.BIN")), std::string("a\0b\r\n", 5));

  std::FILE* f = sys().OpenFile(At("data.bin").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(f), 5);
  ASSERT_EQ(std::fseek(f, 1, SEEK_SET), 0);
  EXPECT_EQ(std::fwrite("XY", 1, 2, f), 2u);
  std::fclose(f);
  EXPECT_EQ(ReadFile(At("data.bin")), std::string("aXY\r\n", 5));

  EXPECT_EQ(sys().OpenFile(At("missing.bin").c_str(), "rb"), nullptr);
  EXPECT_EQ(sys().OpenFile(At("missing.bin").c_str(), "r+b"), nullptr);
  EXPECT_EQ(sys().OpenFile(At("no folder\\new.bin").c_str(), "wb"), nullptr);
  EXPECT_EQ(sys().OpenFile(world->Scratch().c_str(), "rb"), nullptr);
}

TEST_F(SystemContract, RemoveFileRefusesMissingFoldersAndOpenFiles) {
  WriteFile(At("gone.txt"), "x");
  std::FILE* open = sys().OpenFile(At("gone.txt").c_str(), "rb");
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(sys().RemoveFile(At("gone.txt").c_str()));
  std::fclose(open);
  EXPECT_TRUE(sys().RemoveFile(At("GONE.TXT").c_str()));
  EXPECT_FALSE(sys().PathExists(At("gone.txt").c_str()));
  EXPECT_FALSE(sys().RemoveFile(At("gone.txt").c_str()));
  ASSERT_EQ(sys().MakeDirectory(At("folder").c_str()), qxw::kErrorSuccess);
  EXPECT_FALSE(sys().RemoveFile(At("folder").c_str()));
}

TEST_F(SystemContract, RenameFileNeverReplacesAnExistingFile) {
  WriteFile(At("a.txt"), "first");
  WriteFile(At("b.txt"), "second");
  EXPECT_FALSE(sys().RenameFile(At("a.txt").c_str(), At("b.txt").c_str()));
  EXPECT_EQ(ReadFile(At("b.txt")), "second");
  EXPECT_TRUE(sys().RenameFile(At("a.txt").c_str(), At("c.txt").c_str()));
  EXPECT_FALSE(sys().PathExists(At("a.txt").c_str()));
  EXPECT_EQ(ReadFile(At("c.txt")), "first");
  EXPECT_FALSE(sys().RenameFile(At("a.txt").c_str(), At("d.txt").c_str()));
  ASSERT_EQ(sys().MakeDirectory(At("folder").c_str()), qxw::kErrorSuccess);
  EXPECT_TRUE(sys().RenameFile(At("folder").c_str(), At("renamed").c_str()));
  EXPECT_TRUE(sys().FileAttributes(At("renamed").c_str()) & qxw::kFileAttributeDirectory);
}

TEST_F(SystemContract, ChangeFileAttributesIsReadBackAndARenameKeepsIt) {
  WriteFile(At("ro.txt"), "x");
  ASSERT_TRUE(sys().ChangeFileAttributes(At("ro.txt").c_str(), qxw::kFileAttributeReadOnly));
  EXPECT_TRUE(sys().FileAttributes(At("ro.txt").c_str()) & qxw::kFileAttributeReadOnly);
  EXPECT_TRUE(sys().RenameFile(At("ro.txt").c_str(), At("moved.txt").c_str()));
  EXPECT_TRUE(sys().FileAttributes(At("moved.txt").c_str()) & qxw::kFileAttributeReadOnly);
  EXPECT_TRUE(sys().ChangeFileAttributes(At("moved.txt").c_str(), qxw::kFileAttributeNormal));
  EXPECT_FALSE(sys().FileAttributes(At("moved.txt").c_str()) & qxw::kFileAttributeReadOnly);
  EXPECT_TRUE(sys().RemoveFile(At("moved.txt").c_str()));
  EXPECT_FALSE(sys().ChangeFileAttributes(At("none.txt").c_str(), qxw::kFileAttributeNormal));
}

TEST_F(SystemContract, MoveFileReplacingGivesAFileItsFinalName) {
  WriteFile(At("part"), "new");
  WriteFile(At("final.txt"), "old");
  EXPECT_TRUE(sys().MoveFileReplacing(At("part").c_str(), At("final.txt").c_str()));
  EXPECT_FALSE(sys().PathExists(At("part").c_str()));
  EXPECT_EQ(ReadFile(At("final.txt")), "new");
  WriteFile(At("part"), "fresh");
  EXPECT_TRUE(sys().MoveFileReplacing(At("part").c_str(), At("fresh.txt").c_str()));
  EXPECT_EQ(ReadFile(At("fresh.txt")), "fresh");
  EXPECT_FALSE(sys().MoveFileReplacing(At("part").c_str(), At("other.txt").c_str()));
  // A folder in the way is never replaced.
  WriteFile(At("part"), "x");
  ASSERT_EQ(sys().MakeDirectory(At("folder").c_str()), qxw::kErrorSuccess);
  EXPECT_FALSE(sys().MoveFileReplacing(At("part").c_str(), At("folder").c_str()));
  EXPECT_TRUE(sys().FileAttributes(At("folder").c_str()) & qxw::kFileAttributeDirectory);
  EXPECT_EQ(ReadFile(At("part")), "x");
}

class RegistryContract : public SystemContract {
protected:
  void SetUp() override {
    SystemContract::SetUp();
    ASSERT_EQ(sys().CreateRegistryKey(RegRoot::CurrentUser, world->ScratchKey().c_str(), &key),
              qxw::kErrorSuccess);
  }
  void TearDown() override {
    if (key) sys().CloseRegistryKey(key);
    SystemContract::TearDown();
  }

  std::string Sub(const std::string& name) const { return world->ScratchKey() + "\\" + name; }

  RegKeyHandle key = nullptr;
};

TEST_F(RegistryContract, ValuesComeBackWithTypeAndLength) {
  ASSERT_EQ(sys().SetRegistryString(key, "Text", "C:\\Plug-Ins"), qxw::kErrorSuccess);
  ASSERT_EQ(sys().SetRegistryDword(key, "Number", 7), qxw::kErrorSuccess);
  ASSERT_EQ(sys().SetRegistryString(key, "", "default"), qxw::kErrorSuccess);

  uint32_t type = 0, size = 64;
  char data[64] = {};
  EXPECT_EQ(sys().QueryRegistryValue(key, "text", &type, data, &size), qxw::kErrorSuccess);
  EXPECT_EQ(type, qxw::kRegSz);
  EXPECT_EQ(size, 12u);  // stored with its terminating zero
  EXPECT_STREQ(data, "C:\\Plug-Ins");

  uint32_t number = 0;
  size = sizeof number;
  EXPECT_EQ(sys().QueryRegistryValue(key, "Number", &type, &number, &size), qxw::kErrorSuccess);
  EXPECT_EQ(type, qxw::kRegDword);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(number, 7u);

  size = sizeof data;
  EXPECT_EQ(sys().QueryRegistryValue(key, nullptr, &type, data, &size), qxw::kErrorSuccess);
  EXPECT_STREQ(data, "default");
}

TEST_F(RegistryContract, QueryReportsMissingValuesAndShortBuffers) {
  ASSERT_EQ(sys().SetRegistryString(key, "Text", "0123456789"), qxw::kErrorSuccess);
  uint32_t type = 0, size = 4;
  char data[4];
  EXPECT_EQ(sys().QueryRegistryValue(key, "Text", &type, data, &size), qxw::kErrorMoreData);
  EXPECT_EQ(size, 11u);
  size = 0;
  EXPECT_EQ(sys().QueryRegistryValue(key, "Text", &type, nullptr, &size), qxw::kErrorSuccess);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(type, qxw::kRegSz);

  size = sizeof data;
  EXPECT_EQ(sys().QueryRegistryValue(key, "Missing", &type, data, &size), qxw::kErrorFileNotFound);
  // A key whose default value was never set has none.
  size = sizeof data;
  EXPECT_EQ(sys().QueryRegistryValue(key, "", &type, data, &size), qxw::kErrorFileNotFound);
}

TEST_F(RegistryContract, OpeningNeedsAnExistingKeyAndNamesIgnoreCase) {
  RegKeyHandle other = nullptr;
  EXPECT_EQ(sys().OpenRegistryKey(RegRoot::CurrentUser, Sub("Missing").c_str(), &other),
            qxw::kErrorFileNotFound);
  EXPECT_EQ(sys().OpenRegistryKeyForWriting(RegRoot::CurrentUser, Sub("Missing").c_str(), &other),
            qxw::kErrorFileNotFound);

  ASSERT_EQ(sys().CreateRegistryKey(RegRoot::CurrentUser, Sub("Deep\\Er\\Key").c_str(), &other),
            qxw::kErrorSuccess);
  ASSERT_EQ(sys().SetRegistryString(other, "Name", "value"), qxw::kErrorSuccess);
  sys().CloseRegistryKey(other);

  std::string upper = Sub("DEEP\\er\\KEY");
  ASSERT_EQ(sys().OpenRegistryKey(RegRoot::CurrentUser, upper.c_str(), &other), qxw::kErrorSuccess);
  char data[16];
  uint32_t type, size = sizeof data;
  EXPECT_EQ(sys().QueryRegistryValue(other, "NAME", &type, data, &size), qxw::kErrorSuccess);
  EXPECT_STREQ(data, "value");
  // A key opened for reading cannot be written through.
  EXPECT_EQ(sys().SetRegistryString(other, "Name", "changed"), qxw::kErrorAccessDenied);
  sys().CloseRegistryKey(other);

  ASSERT_EQ(sys().OpenRegistryKeyForWriting(RegRoot::CurrentUser, upper.c_str(), &other),
            qxw::kErrorSuccess);
  EXPECT_EQ(sys().SetRegistryString(other, "Name", "changed"), qxw::kErrorSuccess);
  sys().CloseRegistryKey(other);
}

TEST_F(RegistryContract, SubkeysEnumerateInOrderOfTheirUpperCaseNames) {
  for (const char* name : {"b", "A", "9.0", "10.0", "CS"}) {
    RegKeyHandle sub = nullptr;
    ASSERT_EQ(sys().CreateRegistryKey(RegRoot::CurrentUser, Sub(name).c_str(), &sub), qxw::kErrorSuccess);
    sys().CloseRegistryKey(sub);
  }
  std::vector<std::string> names;
  char name[256];
  uint32_t index = 0, size = sizeof name;
  while (sys().EnumRegistryKey(key, index, name, &size) == qxw::kErrorSuccess) {
    EXPECT_EQ(size, std::strlen(name));
    names.push_back(name);
    ++index;
    size = sizeof name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"10.0", "9.0", "A", "b", "CS"}));
  size = sizeof name;
  EXPECT_EQ(sys().EnumRegistryKey(key, 5, name, &size), qxw::kErrorNoMoreItems);
  size = 2;
  EXPECT_EQ(sys().EnumRegistryKey(key, 0, name, &size), qxw::kErrorMoreData);
}

TEST_F(RegistryContract, AnEmptySubkeyOpensTheRoot) {
  RegKeyHandle root = nullptr;
  ASSERT_EQ(sys().OpenRegistryKey(RegRoot::CurrentUser, "", &root), qxw::kErrorSuccess);
  bool sawSoftware = false;
  char name[256];
  uint32_t size = sizeof name;
  for (uint32_t i = 0; sys().EnumRegistryKey(root, i, name, &size) == qxw::kErrorSuccess; ++i) {
    sawSoftware = sawSoftware || std::string(name) == "Software";
    size = sizeof name;
  }
  EXPECT_TRUE(sawSoftware);
  sys().CloseRegistryKey(root);
}

TEST_F(SystemContract, ResourcesAreFoundByTypeAndNameInAnyCase) {
  std::span<const uint8_t> bytes = sys().FindResourceBytes("qxs4", "qxs4");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kContractResource);
  std::span<const uint8_t> again = sys().FindResourceBytes("QXS4", "QXS4");
  EXPECT_EQ(again.data(), bytes.data()) << "the bytes are not copied";
  EXPECT_TRUE(sys().FindResourceBytes("QXS4", "OTHER").empty());
  EXPECT_TRUE(sys().FindResourceBytes("OTHER", "QXS4").empty());
}

TEST_F(SystemContract, ClipboardCarriesText) {
  ASSERT_TRUE(sys().SetClipboardText("copied text"));
  EXPECT_TRUE(sys().IsClipboardTextAvailable());
  std::string text;
  ASSERT_TRUE(sys().GetClipboardText(&text));
  EXPECT_EQ(text, "copied text");

  ASSERT_TRUE(sys().SetClipboardText(""));
  text = "unchanged";
  EXPECT_FALSE(sys().GetClipboardText(&text));
  EXPECT_EQ(text, "unchanged");
}

TEST_F(SystemContract, ProgramsFolderExists) {
  std::string programs;
  ASSERT_TRUE(sys().GetProgramsFolder(&programs));
  ASSERT_GT(programs.size(), 3u);
  EXPECT_NE(programs.back(), '\\');
  EXPECT_TRUE(sys().FileAttributes(programs.c_str()) & qxw::kFileAttributeDirectory) << programs;
}

TEST_F(SystemContract, ShellLinksAreWrittenAndReplaced) {
  WriteFile(At("tool.exe"), "MZ");
  std::string link = At("Tool.lnk");
  ASSERT_TRUE(sys().WriteShellLink(link.c_str(), At("tool.exe").c_str(), world->Scratch().c_str()));
  EXPECT_TRUE(sys().PathExists(link.c_str()));
  EXPECT_TRUE(sys().WriteShellLink(link.c_str(), At("other.exe").c_str(), world->Scratch().c_str()));
  EXPECT_FALSE(sys().WriteShellLink(At("no folder\\Tool.lnk").c_str(), At("tool.exe").c_str(),
                                    world->Scratch().c_str()));
}

TEST_F(SystemContract, ShellLinksGiveBackTheirTarget) {
  WriteFile(At("tool.exe"), "MZ");
  std::string link = At("Tool.lnk");
  ASSERT_TRUE(sys().WriteShellLink(link.c_str(), At("tool.exe").c_str(), world->Scratch().c_str()));
  std::string target;
  ASSERT_TRUE(sys().GetShellLinkTarget(link.c_str(), &target));
  EXPECT_EQ(target, At("tool.exe"));
  EXPECT_FALSE(sys().GetShellLinkTarget(At("tool.exe").c_str(), &target));
  EXPECT_FALSE(sys().GetShellLinkTarget(At("none.lnk").c_str(), &target));
}

TEST_F(SystemContract, CopyFileToCopiesTheBytesAndNeverReplaces) {
  WriteFile(At("a.bin"), std::string("one\0two", 7));
  ASSERT_TRUE(sys().CopyFileTo(At("a.bin").c_str(), At("b.bin").c_str()));
  EXPECT_EQ(ReadFile(At("b.bin")), std::string("one\0two", 7));
  EXPECT_EQ(ReadFile(At("a.bin")), std::string("one\0two", 7));
  WriteFile(At("c.bin"), "keep");
  EXPECT_FALSE(sys().CopyFileTo(At("a.bin").c_str(), At("c.bin").c_str()));
  EXPECT_EQ(ReadFile(At("c.bin")), "keep");
  EXPECT_FALSE(sys().CopyFileTo(At("none.bin").c_str(), At("d.bin").c_str()));
  EXPECT_FALSE(sys().CopyFileTo(At("a.bin").c_str(), At("no folder\a.bin").c_str()));
  EXPECT_FALSE(sys().PathExists(At("d.bin").c_str()));
}

TEST_F(SystemContract, ListFolderGivesFilesAndFoldersWithoutDots) {
  WriteFile(At("Read Me.txt"), "x");
  ASSERT_EQ(sys().MakeDirectory(At("Sub").c_str()), qxw::kErrorSuccess);
  WriteFile(At("Sub\\inner.txt"), "y");
  std::vector<qxp::FolderEntry> entries;
  ASSERT_TRUE(sys().ListFolder(world->Scratch().c_str(), &entries));
  std::vector<std::pair<std::string, bool>> found;
  for (const qxp::FolderEntry& e : entries) found.emplace_back(e.name, e.isFolder);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::pair<std::string, bool>>{{"Read Me.txt", false}, {"Sub", true}}));
  ASSERT_TRUE(sys().ListFolder((world->Scratch() + "\\Sub\\").c_str(), &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "inner.txt");
  ASSERT_EQ(sys().MakeDirectory(At("Empty").c_str()), qxw::kErrorSuccess);
  EXPECT_TRUE(sys().ListFolder(At("Empty").c_str(), &entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(sys().ListFolder(At("none").c_str(), &entries));
  EXPECT_FALSE(sys().ListFolder(At("Read Me.txt").c_str(), &entries));
}

TEST_F(SystemContract, TheTemporaryFolderAndTheOwnProgramExist) {
  std::string temp;
  ASSERT_TRUE(sys().GetTempFolder(&temp));
  ASSERT_FALSE(temp.empty());
  EXPECT_NE(temp.back(), '\\');
  EXPECT_TRUE(sys().FileAttributes(temp.c_str()) & qxw::kFileAttributeDirectory);
  std::string own;
  ASSERT_TRUE(sys().GetOwnPath(&own));
  uint32_t attributes = sys().FileAttributes(own.c_str());
  ASSERT_NE(attributes, qxw::kInvalidFileAttributes) << own;
  EXPECT_FALSE(attributes & qxw::kFileAttributeDirectory);
  EXPECT_EQ(own.find('~'), std::string::npos) << "short name in " << own;
}

TEST_F(SystemContract, ARunningProcessIsWaitedForAndAMissingProgramDoesNotStart) {
  EXPECT_FALSE(sys().WaitForProcessEnd(sys().CurrentProcessId(), 0));
  uint32_t id = 0;
  const std::string here = world->Scratch();
  EXPECT_FALSE(sys().StartProcess(At("none.exe").c_str(), "\"none.exe\"", here.c_str(), &id));
  ASSERT_EQ(sys().MakeDirectory(At("folder.exe").c_str()), qxw::kErrorSuccess);
  EXPECT_FALSE(sys().StartProcess(At("folder.exe").c_str(), "folder.exe", here.c_str(), &id));
  std::string own;
  ASSERT_TRUE(sys().GetOwnPath(&own));
  EXPECT_FALSE(sys().StartProcess(own.c_str(), "x --gtest_list_tests", At("no folder").c_str(), &id));
}

TEST_F(SystemContract, AFileCanBeLeftForDeletionAtRestart) {
  WriteFile(At("later.txt"), "x");
  EXPECT_TRUE(sys().DeleteAtRestart(At("later.txt").c_str()));
  EXPECT_TRUE(sys().PathExists(At("later.txt").c_str()));
}

TEST_F(SystemContract, InputTimesAreTheWindowsDefaults) {
  EXPECT_EQ(sys().DoubleClickTime(), 500u);
  EXPECT_GT(sys().CaretBlinkTime(), 0u);
}

TEST_F(SystemContract, NamesLoseTrailingPeriodsAndSpaces) {
  ASSERT_EQ(sys().MakeDirectory(At("Folder.").c_str()), qxw::kErrorSuccess);
  EXPECT_TRUE(sys().PathExists(At("Folder").c_str()));
  EXPECT_EQ(sys().MakeDirectory(At("Folder. . ").c_str()), qxw::kErrorAlreadyExists);
  EXPECT_EQ(sys().MakeDirectory(At("Folder\\...").c_str()), qxw::kErrorAlreadyExists);
  EXPECT_EQ(sys().MakeDirectory(At("Folder.\\Inner").c_str()), qxw::kErrorSuccess);
  EXPECT_EQ(sys().MakeDirectory(At("Folder \\Other").c_str()), qxw::kErrorPathNotFound);
  WriteFile(At("Folder\\file.txt. "), "x");
  EXPECT_EQ(ReadFile(At("Folder\\file.txt")), "x");
}

TEST_F(SystemContract, OpenFilesCanBeReadTwiceButNotRenamed) {
  std::FILE* writer = sys().OpenFile(At("shared.txt").c_str(), "wb");
  ASSERT_NE(writer, nullptr);
  std::FILE* reader = sys().OpenFile(At("shared.txt").c_str(), "rb");
  EXPECT_NE(reader, nullptr);
  if (reader) std::fclose(reader);
  EXPECT_FALSE(sys().RenameFile(At("shared.txt").c_str(), At("moved.txt").c_str()));
  std::fclose(writer);
  EXPECT_TRUE(sys().RenameFile(At("shared.txt").c_str(), At("SHARED.TXT").c_str()));
  EXPECT_TRUE(sys().PathExists(At("shared.txt").c_str()));
}

TEST_F(RegistryContract, DeleteRegistryKeyRemovesOnlyKeysWithoutSubkeys) {
  RegKeyHandle child = nullptr;
  ASSERT_EQ(sys().CreateRegistryKey(RegRoot::CurrentUser, Sub("Parent\\Leaf").c_str(), &child),
            qxw::kErrorSuccess);
  EXPECT_EQ(sys().SetRegistryString(child, "DisplayName", "x"), qxw::kErrorSuccess);
  sys().CloseRegistryKey(child);
  EXPECT_NE(sys().DeleteRegistryKey(RegRoot::CurrentUser, Sub("Parent").c_str()), qxw::kErrorSuccess);
  EXPECT_EQ(sys().DeleteRegistryKey(RegRoot::CurrentUser, Sub("parent\\LEAF").c_str()), qxw::kErrorSuccess);
  EXPECT_EQ(sys().OpenRegistryKey(RegRoot::CurrentUser, Sub("Parent\\Leaf").c_str(), &child),
            qxw::kErrorFileNotFound);
  EXPECT_EQ(sys().DeleteRegistryKey(RegRoot::CurrentUser, Sub("Parent\\Leaf").c_str()),
            qxw::kErrorFileNotFound);
  EXPECT_EQ(sys().DeleteRegistryKey(RegRoot::CurrentUser, Sub("Parent").c_str()), qxw::kErrorSuccess);
}

TEST_F(RegistryContract, KeyPathsMayRepeatOrEndInABackslashButNotBeginWithOne) {
  RegKeyHandle other = nullptr;
  EXPECT_EQ(sys().OpenRegistryKey(RegRoot::CurrentUser, (world->ScratchKey() + "\\").c_str(), &other),
            qxw::kErrorSuccess);
  sys().CloseRegistryKey(other);
  EXPECT_EQ(sys().OpenRegistryKey(RegRoot::CurrentUser, ("\\" + world->ScratchKey()).c_str(), &other),
            qxw::kErrorBadPathname);
  std::string doubled = world->ScratchKey();
  doubled.insert(doubled.find('\\'), "\\");
  EXPECT_EQ(sys().OpenRegistryKey(RegRoot::CurrentUser, doubled.c_str(), &other), qxw::kErrorSuccess);
  sys().CloseRegistryKey(other);
}

}  // namespace
