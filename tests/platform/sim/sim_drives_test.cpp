#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sim/sim_system.h"

namespace {

namespace fs = std::filesystem;

class SimDrivesTest : public ::testing::Test {
protected:
  qxsim::SimSystem sim;
  qxsim::SimDrives& drives = sim.Drives();

  // Writes content and reports how many bytes fwrite took.
  size_t Write(const char* path, const std::string& content, const char* mode = "wb") {
    std::FILE* f = sim.OpenFile(path, mode);
    if (!f) return 0;
    size_t n = std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return n;
  }

  static std::string HostContent(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SimDrivesTest, CMapsToATemporaryFolderThatIsRemovedAfterwards) {
  fs::path root;
  {
    qxsim::SimSystem other;
    root = other.Drives().TempRoot();
    ASSERT_EQ(other.MakeDirectory("C:\\Program Files"), qxw::kErrorSuccess);
    EXPECT_TRUE(fs::is_directory(other.Drives().HostPath("C:\\Program Files")));
    EXPECT_EQ(other.Drives().HostPath("C:\\Program Files").parent_path().parent_path(), root);
  }
  EXPECT_FALSE(fs::exists(root));
}

TEST_F(SimDrivesTest, NamesOnDiskAreFoundWithoutRegardToCase) {
  ASSERT_EQ(sim.MakeDirectory("C:\\Program Files"), qxw::kErrorSuccess);
  ASSERT_EQ(Write("C:\\program files\\Setup.LOG", "log"), 3u);
  fs::path host = drives.HostPath("c:/PROGRAM FILES/setup.log");
  EXPECT_EQ(host.filename(), "Setup.LOG");
  EXPECT_EQ(host.parent_path().filename(), "Program Files");
  EXPECT_EQ(HostContent(host), "log");
  EXPECT_EQ(drives.CanonicalPath("c:\\program files\\.\\x\\..\\SETUP.log"), "C:\\Program Files\\Setup.LOG");
  EXPECT_EQ(drives.CanonicalPath("c:"), "C:\\");
  EXPECT_EQ(drives.CanonicalPath("C:\\missing"), "");
}

TEST_F(SimDrivesTest, MalformedPathsAreRefused) {
  struct Case {
    std::string path;
    uint32_t error;
  };
  const Case cases[] = {
      {"\\\\server\\share\\x", qxw::kErrorPathNotFound},
      {"relative\\x", qxw::kErrorPathNotFound},
      {"\\x", qxw::kErrorPathNotFound},
      {"1:\\x", qxw::kErrorPathNotFound},
      {"C:\\a?b", qxw::kErrorInvalidName},
      {"C:\\a:b", qxw::kErrorInvalidName},
      {"C:\\a\"b", qxw::kErrorInvalidName},
      {"C:\\" + std::string(256, 'x'), qxw::kErrorFilenameExcedRange},
      {"C:\\" + std::string(100, 'x') + "\\" + std::string(156, 'y'), qxw::kErrorFilenameExcedRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(sim.MakeDirectory(c.path.c_str()), c.error);
    EXPECT_FALSE(sim.PathExists(c.path.c_str()));
    EXPECT_EQ(sim.OpenFile(c.path.c_str(), "wb"), nullptr);
  }
}

TEST_F(SimDrivesTest, PathsHaveTheLengthsOfTheAnsiCalls) {
  // Folders take 248 characters (room for an 8.3 name below), files 259.
  std::string parent = "C:\\" + std::string(100, 'x');
  ASSERT_EQ(sim.MakeDirectory(parent.c_str()), qxw::kErrorSuccess);
  std::string folder = parent + "\\" + std::string(248 - parent.size() - 1, 'y');
  EXPECT_EQ(sim.MakeDirectory((folder + "z").c_str()), qxw::kErrorFilenameExcedRange);
  EXPECT_EQ(sim.MakeDirectory(folder.c_str()), qxw::kErrorSuccess);
  std::string file = folder + "\\" + std::string(259 - folder.size() - 1, 'f');
  EXPECT_EQ(Write(file.c_str(), "x"), 1u);
  EXPECT_EQ(sim.OpenFile((file + "g").c_str(), "wb"), nullptr);
}

TEST_F(SimDrivesTest, NamesLoseTheirTrailingPeriodsAndSpacesAsOnWindows) {
  ASSERT_EQ(sim.MakeDirectory("C:\\Folder."), qxw::kErrorSuccess);
  EXPECT_EQ(drives.CanonicalPath("C:\\Folder"), "C:\\Folder");
  EXPECT_EQ(drives.CanonicalPath("C:\\Folder.\\"), "C:\\Folder");
  EXPECT_EQ(sim.MakeDirectory("C:\\Folder\\..."), qxw::kErrorAlreadyExists);
  ASSERT_EQ(Write("C:\\Folder.\\file.txt. . ", "x"), 1u);
  EXPECT_TRUE(sim.PathExists("C:\\Folder\\file.txt"));
  EXPECT_FALSE(sim.PathExists("C:\\Folder \\file.txt"));
  // A path that ends in a separator keeps the spaces of its last name.
  EXPECT_EQ(sim.MakeDirectory("C:\\Folder\\x \\"), qxw::kErrorSuccess);
  EXPECT_EQ(drives.HostPath("C:\\Folder\\x \\").filename(), "x ");
}

TEST_F(SimDrivesTest, TheRootExistsAndCannotBeRemoved) {
  EXPECT_EQ(sim.MakeDirectory("C:\\"), qxw::kErrorAlreadyExists);
  EXPECT_EQ(sim.MakeDirectory("C:\\.."), qxw::kErrorAlreadyExists);
  EXPECT_FALSE(sim.DeleteDirectory("C:\\"));
}

TEST_F(SimDrivesTest, DrivesCanBeAddedMappedAndRemoved) {
  EXPECT_EQ(sim.LogicalDrives(), 1u << 2);
  drives.AddDrive('d');
  EXPECT_EQ(sim.LogicalDrives(), (1u << 2) | (1u << 3));
  EXPECT_EQ(sim.MakeDirectory("D:\\Tools"), qxw::kErrorSuccess);

  fs::path outside = drives.TempRoot() / "elsewhere";
  fs::create_directories(outside / "Existing");
  drives.MapDrive('E', outside);
  EXPECT_TRUE(sim.PathExists("e:\\existing"));

  drives.RemoveDrive('D');
  EXPECT_EQ(sim.LogicalDrives() & (1u << 3), 0u);
  EXPECT_FALSE(sim.PathExists("D:\\Tools"));
  EXPECT_EQ(sim.MakeDirectory("D:\\Tools\\x"), qxw::kErrorPathNotFound);
  uint64_t bytes;
  EXPECT_FALSE(sim.FreeDiskBytes("D:\\", &bytes));
}

TEST_F(SimDrivesTest, AReadOnlyDriveIsReadButNeverWritten) {
  ASSERT_EQ(sim.MakeDirectory("C:\\Data"), qxw::kErrorSuccess);
  ASSERT_EQ(Write("C:\\Data\\a.txt", "abc"), 3u);
  drives.SetReadOnly('C', true);

  EXPECT_EQ(sim.MakeDirectory("C:\\Data\\New"), qxw::kErrorAccessDenied);
  EXPECT_EQ(sim.MakeDirectory("C:\\Data"), qxw::kErrorAlreadyExists);
  EXPECT_FALSE(sim.DeleteDirectory("C:\\Data"));
  EXPECT_EQ(sim.OpenFile("C:\\Data\\b.txt", "wb"), nullptr);
  EXPECT_EQ(sim.OpenFile("C:\\Data\\a.txt", "r+b"), nullptr);
  EXPECT_FALSE(sim.RemoveFile("C:\\Data\\a.txt"));
  EXPECT_FALSE(sim.RenameFile("C:\\Data\\a.txt", "C:\\Data\\c.txt"));
  EXPECT_EQ(sim.FileAttributes("C:\\Data\\a.txt"),
            qxw::kFileAttributeArchive | qxw::kFileAttributeReadOnly);
  std::FILE* f = sim.OpenFile("C:\\Data\\a.txt", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

// What a file's attributes refuse, as Windows refuses it; a rename takes
// them along, and a file written anew has none.
TEST_F(SimDrivesTest, AFilesAttributesRefuseWhatWindowsRefuses) {
  struct Case {
    uint32_t attributes;
    bool write, replace, remove;  // "r+b", "wb", RemoveFile allowed
  };
  const Case cases[] = {
      {qxw::kFileAttributeNormal, true, true, true},
      {qxw::kFileAttributeReadOnly, false, false, false},
      {qxw::kFileAttributeHidden, true, false, true},
      {qxw::kFileAttributeSystem, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_EQ(Write("C:\\a.txt", "abc"), 3u);
    ASSERT_TRUE(sim.ChangeFileAttributes("C:\\A.TXT", c.attributes));
    EXPECT_EQ(sim.FileAttributes("C:\\a.txt"), c.attributes);
    for (const auto& [mode, allowed] : {std::pair<const char*, bool>{"r+b", c.write}, {"wb", c.replace}}) {
      std::FILE* f = sim.OpenFile("C:\\a.txt", mode);
      EXPECT_EQ(f != nullptr, allowed) << mode;
      if (f) std::fclose(f);
    }
    ASSERT_TRUE(sim.RenameFile("C:\\a.txt", "C:\\b.txt"));
    EXPECT_EQ(sim.FileAttributes("C:\\b.txt"), c.replace ? qxw::kFileAttributeArchive : c.attributes);
    EXPECT_EQ(sim.RemoveFile("C:\\b.txt"), c.remove);
    sim.ChangeFileAttributes("C:\\b.txt", qxw::kFileAttributeNormal);
    sim.RemoveFile("C:\\b.txt");
  }
  EXPECT_FALSE(sim.ChangeFileAttributes("C:\\none.txt", qxw::kFileAttributeNormal));
}

TEST_F(SimDrivesTest, WritesUseUpTheFreeBytesOfTheDrive) {
  uint64_t bytes = 0;
  ASSERT_TRUE(sim.FreeDiskBytes("C:\\", &bytes));
  EXPECT_GT(bytes, 9999ull << 20);

  drives.SetFreeBytes('C', 10);
  ASSERT_TRUE(sim.FreeDiskBytes("C:", &bytes));
  EXPECT_EQ(bytes, 10u);
  EXPECT_EQ(Write("C:\\a.bin", "123456"), 6u);
  ASSERT_TRUE(sim.FreeDiskBytes("C:\\", &bytes));
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(Write("C:\\b.bin", "abcdefgh"), 4u) << "the write that fills the drive comes back short";
  EXPECT_EQ(HostContent(drives.HostPath("C:\\b.bin")), "abcd");

  drives.SetFull('C');
  EXPECT_EQ(Write("C:\\c.bin", "x"), 0u);
  ASSERT_TRUE(sim.FreeDiskBytes("C:\\", &bytes));
  EXPECT_EQ(bytes, 0u);
}

TEST_F(SimDrivesTest, AFileHeldOpenElsewhereCannotBeOpenedDeletedOrRenamed) {
  ASSERT_EQ(Write("C:\\busy.dll", "MZ"), 2u);
  drives.SetHeldOpen("c:\\BUSY.dll", true);
  EXPECT_EQ(sim.OpenFile("C:\\busy.dll", "rb"), nullptr);
  EXPECT_EQ(sim.OpenFile("C:\\busy.dll", "wb"), nullptr);
  EXPECT_FALSE(sim.RemoveFile("C:\\busy.dll"));
  EXPECT_FALSE(sim.RenameFile("C:\\busy.dll", "C:\\other.dll"));
  EXPECT_TRUE(sim.PathExists("C:\\busy.dll"));

  drives.SetHeldOpen("C:\\busy.dll", false);
  EXPECT_EQ(Write("C:\\busy.dll", "new"), 3u);
  EXPECT_TRUE(sim.RemoveFile("C:\\busy.dll"));
}

TEST_F(SimDrivesTest, ADirectoryLinkIsReportedFollowedAndRemovedAsALink) {
  ASSERT_EQ(sim.MakeDirectory("C:\\Target"), qxw::kErrorSuccess);
  ASSERT_EQ(Write("C:\\Target\\inside.txt", "in"), 2u);
  EXPECT_FALSE(drives.MakeDirectoryLink("C:\\Link", "C:\\Missing"));
  ASSERT_TRUE(drives.MakeDirectoryLink("C:\\Link", "c:\\target"));
  EXPECT_FALSE(drives.MakeDirectoryLink("C:\\Link", "C:\\Target"));
  EXPECT_EQ(sim.FileAttributes("C:\\LINK"), qxw::kFileAttributeDirectory | qxw::kFileAttributeReparsePoint);
  EXPECT_EQ(sim.FileAttributes("C:\\Target"), qxw::kFileAttributeDirectory);
  // Paths run through it; what is found there carries no mark of the link.
  EXPECT_EQ(sim.FileAttributes("C:\\Link\\inside.txt"), qxw::kFileAttributeArchive);
  EXPECT_FALSE(sim.RemoveFile("C:\\Link"));
  // RemoveDirectoryA takes the link away although its target is not empty.
  EXPECT_TRUE(sim.DeleteDirectory("C:\\Link"));
  EXPECT_FALSE(sim.PathExists("C:\\Link"));
  EXPECT_TRUE(sim.PathExists("C:\\Target\\inside.txt"));
}

TEST_F(SimDrivesTest, CreationFaultsAffectOnlyTheirPath) {
  drives.DenyFileCreation("C:\\locked.txt");
  EXPECT_EQ(sim.OpenFile("C:\\Locked.TXT", "wb"), nullptr);
  EXPECT_EQ(Write("C:\\free.txt", "ok"), 2u);

  drives.DenyFolderCreation("C:\\A\\B");
  ASSERT_EQ(sim.MakeDirectory("C:\\A"), qxw::kErrorSuccess);
  EXPECT_EQ(sim.MakeDirectory("C:\\a\\b\\"), qxw::kErrorAccessDenied);
  EXPECT_EQ(sim.MakeDirectory("C:\\A\\C"), qxw::kErrorSuccess);
}

TEST_F(SimDrivesTest, AStreamCanFailItsWritesAfterSomeBytes) {
  drives.FailWritesAfter("C:\\part.bin", 5);
  std::FILE* f = sim.OpenFile("C:\\part.bin", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite("abc", 1, 3, f), 3u);
  EXPECT_LT(std::fwrite("defg", 1, 4, f), 4u);
  EXPECT_EQ(std::fwrite("h", 1, 1, f), 0u);
  EXPECT_NE(std::ferror(f), 0);
  std::fclose(f);
  EXPECT_EQ(HostContent(drives.HostPath("C:\\part.bin")), "abcde");
}

TEST_F(SimDrivesTest, OpenStreamsAreCountedUntilClosed) {
  std::FILE* a = sim.OpenFile("C:\\one.txt", "w+b");
  std::FILE* b = sim.OpenFile("C:\\one.txt", "rb");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(drives.OpenStreamCount(), 2);
  std::fclose(a);
  EXPECT_FALSE(sim.RemoveFile("C:\\one.txt"));
  std::fclose(b);
  EXPECT_EQ(drives.OpenStreamCount(), 0);
  EXPECT_TRUE(sim.RemoveFile("C:\\one.txt"));
}

TEST_F(SimDrivesTest, RenameStaysOnItsDriveAndMayChangeCase) {
  drives.AddDrive('D');
  ASSERT_EQ(Write("C:\\name.txt", "x"), 1u);
  EXPECT_FALSE(sim.RenameFile("C:\\name.txt", "D:\\name.txt"));
  EXPECT_TRUE(sim.RenameFile("C:\\name.txt", "C:\\NAME.TXT"));
  EXPECT_EQ(drives.CanonicalPath("C:\\name.txt"), "C:\\NAME.TXT");
}

TEST_F(SimDrivesTest, StreamsMixReadsWritesAndSeeks) {
  std::FILE* f = sim.OpenFile("C:\\mixed.bin", "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite("0123456789", 1, 10, f), 10u);
  ASSERT_EQ(std::fseek(f, 2, SEEK_SET), 0);
  char buffer[4] = {};
  EXPECT_EQ(std::fread(buffer, 1, 3, f), 3u);
  EXPECT_STREQ(buffer, "234");
  ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
  EXPECT_EQ(std::fwrite("X", 1, 1, f), 1u);
  EXPECT_EQ(std::ftell(f), 6);
  std::fclose(f);
  EXPECT_EQ(HostContent(drives.HostPath("C:\\mixed.bin")), "01234X6789");

  EXPECT_EQ(Write("C:\\mixed.bin", "AB", "ab"), 2u);
  EXPECT_EQ(HostContent(drives.HostPath("C:\\mixed.bin")), "01234X6789AB");
  EXPECT_EQ(sim.OpenFile("C:\\mixed.bin", "rx"), nullptr);
  EXPECT_EQ(sim.OpenFile("C:\\mixed.bin", "q"), nullptr);
}

}  // namespace
