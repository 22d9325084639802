#include "shell/win32_file_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

class FileSystemTest : public SimWindowsTest {
protected:
  // Creates path with a log of logCapacity bytes; the log's text afterwards.
  bool Create(const char* path, std::string* log = nullptr, std::string* out = nullptr,
              uint32_t logCapacity = 26000) {
    std::string logBuffer(logCapacity, 'x');
    char folder[CQXWIN32FileSystem::kPathBuffer] = "untouched";
    bool ok = fs.CreatePath(logBuffer.data(), logCapacity, path, folder);
    if (log) *log = logBuffer.c_str();
    if (out) *out = folder;
    return ok;
  }

  CQXWIN32FileSystem fs;
};

TEST_F(FileSystemTest, CreatePathNormalisesAndLogsEachNewFolder) {
  std::string log, out;
  ASSERT_TRUE(Create("c:\\ A \\\\B", &log, &out));
  EXPECT_EQ(out, "C:\\A\\B\\");
  EXPECT_EQ(log, "C:\\A\\\nC:\\A\\B\\\n");
  EXPECT_TRUE(IsFolder("C:\\A\\B"));
  EXPECT_FALSE(IsFolder("C:\\ A "));
}

TEST_F(FileSystemTest, CreatePathLogsOnlyWhatItCreated) {
  MakeFolder("C:\\Program Files");
  std::string log, out;
  ASSERT_TRUE(Create("C:\\Program Files\\New", &log, &out));
  EXPECT_EQ(log, "C:\\Program Files\\New\\\n");
  EXPECT_EQ(out, "C:\\Program Files\\New\\");

  // An existing folder: success with an empty log.
  ASSERT_TRUE(Create("C:\\Program Files\\New\\", &log, &out));
  EXPECT_EQ(log, "");
  ASSERT_TRUE(Create("C:\\", &log, &out));
  EXPECT_EQ(out, "C:\\");
}

TEST_F(FileSystemTest, CreatePathWorksWithoutLogOrOut) {
  EXPECT_TRUE(fs.CreatePath(nullptr, 0, "C:\\Plain\\Folder", nullptr));
  EXPECT_TRUE(IsFolder("C:\\Plain\\Folder"));
}

TEST_F(FileSystemTest, CreatePathRefusesPathsWithoutAUsableDrive) {
  auto entries = [&] {
    std::vector<std::filesystem::path> names;
    for (auto& e : std::filesystem::recursive_directory_iterator(sim.Drives().HostPath("C:\\")))
      names.push_back(e.path());
    return names;
  };
  auto before = entries();
  const std::string paths[] = {"\\\\server\\share\\x", "Q:\\x", "C:x", "C:", "x", "", "1:\\x",
                                "C:\\" + std::string(257, 'a')};
  for (const std::string& path : paths) {
    std::string out;
    EXPECT_FALSE(Create(path.c_str(), nullptr, &out)) << path;
    EXPECT_EQ(out, "untouched") << path;
  }
  EXPECT_EQ(entries(), before);
}

TEST_F(FileSystemTest, AFailedCreationRemovesItsOwnFoldersNewestFirst) {
  MakeFolder("C:\\Old");
  sim.Drives().DenyFolderCreation("C:\\Old\\A\\B\\C");
  std::string log, out;
  EXPECT_FALSE(Create("C:\\Old\\A\\B\\C", &log, &out));
  EXPECT_TRUE(IsFolder("C:\\Old"));
  EXPECT_FALSE(IsFolder("C:\\Old\\A"));
  EXPECT_EQ(out, "untouched");
  // The log keeps what was written before the failure.
  EXPECT_EQ(log, "C:\\Old\\A\\\nC:\\Old\\A\\B\\\n");
}

TEST_F(FileSystemTest, ALogEntryThatWouldNotFitIsLeftOutButTheFolderIsMade) {
  // "C:\A\" + LF fits a log of 8 bytes with its zero; "C:\A\BB\" does not.
  std::string log, out;
  ASSERT_TRUE(Create("C:\\A\\BB", &log, &out, 8));
  EXPECT_EQ(log, "C:\\A\\\n");
  EXPECT_TRUE(IsFolder("C:\\A\\BB"));
}

TEST_F(FileSystemTest, SuccessiveCreationsShareOneLogLimit) {
  char log[20];
  std::memset(log, 'x', sizeof log);
  ASSERT_TRUE(fs.CreatePath(log, sizeof log, "C:\\One", nullptr));
  size_t used = std::strlen(log);
  ASSERT_EQ(used, 8u);
  ASSERT_TRUE(fs.CreatePath(log + used, sizeof log - used, "C:\\One\\Two", nullptr));
  EXPECT_STREQ(log, "C:\\One\\\n");
  ASSERT_TRUE(fs.CreatePath(log + used, sizeof log - used, "C:\\Six", nullptr));
  EXPECT_STREQ(log, "C:\\One\\\nC:\\Six\\\n");
  EXPECT_TRUE(IsFolder("C:\\One\\Two"));
}

TEST_F(FileSystemTest, APathNeedingMoreThanAHundredNewFoldersIsRefusedWholly) {
  std::string hundred = "C:";
  for (int i = 0; i < 100; ++i) hundred += "\\a";
  EXPECT_TRUE(Create(hundred.c_str()));
  std::filesystem::remove_all(sim.Drives().HostPath("C:\\a"));

  std::string more = hundred + "\\a";
  EXPECT_FALSE(Create(more.c_str()));
  EXPECT_FALSE(IsFolder("C:\\a"));
}

TEST_F(FileSystemTest, FindExistingParentCutsBackToWhatExists) {
  MakeFolder("C:\\Tools");
  char out[CQXWIN32FileSystem::kPathBuffer];
  ASSERT_TRUE(fs.FindExistingParent("C:\\a\\b", out));
  EXPECT_STREQ(out, "C:");
  ASSERT_TRUE(fs.FindExistingParent("C:\\Tools\\New\\Deeper", out));
  EXPECT_STREQ(out, "C:\\Tools");
  ASSERT_TRUE(fs.FindExistingParent("C:\\Tools", out));
  EXPECT_STREQ(out, "C:\\Tools");
  EXPECT_FALSE(fs.FindExistingParent("Z:\\nothing", out));
  EXPECT_FALSE(fs.FindExistingParent(("C:\\" + std::string(300, 'a')).c_str(), out));
}

TEST_F(FileSystemTest, FreeSpaceIsMeasuredOnTheDeepestExistingFolder) {
  sim.Drives().SetFreeBytes('C', (uint64_t{5000} << 20) + 12345);
  EXPECT_EQ(fs.GetFreeSpaceMB("C:\\not\\yet\\there"), 5000);
  sim.Drives().SetFreeBytes('C', uint64_t{1} << 52);
  EXPECT_EQ(fs.GetFreeSpaceMB("C:\\"), 0x7FFFFFFF);
  EXPECT_EQ(fs.GetFreeSpaceMB("Z:\\nothing"), -1);
}

TEST_F(FileSystemTest, PathExistsRefusesOverlongPaths) {
  MakeFolder("C:\\Here");
  EXPECT_TRUE(fs.PathExists("C:\\Here"));
  EXPECT_TRUE(fs.PathExists("c:\\HERE\\"));
  EXPECT_FALSE(fs.PathExists("C:\\There"));
  EXPECT_FALSE(fs.PathExists(("C:\\Here\\" + std::string(260, '.')).c_str()));
}

}  // namespace
