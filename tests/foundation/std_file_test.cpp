#include "foundation/std_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/native_folder_test.h"

namespace {

namespace fs = std::filesystem;


class StdFile : public qxtest::NativeFolderTest {};

TEST_F(StdFile, WritesAndReadsBackBinaryBytes) {
  const std::string bytes("a\r\n\n\x1A\0z", 7);
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("new.bin"), CQXF_StdFile::kModeCreate));
  EXPECT_EQ(file.Write(7, bytes.data()), 7);
  EXPECT_EQ(file.Tell(), 7);
  EXPECT_EQ(file.GetSize(), 7);
  EXPECT_EQ(file.Seek(1), 1);
  char back[16] = {};
  EXPECT_EQ(file.Read(sizeof back, back), 6);
  EXPECT_FALSE(file.HasError());
  EXPECT_EQ(std::string(back, 6), bytes.substr(1));
  EXPECT_TRUE(file.Flush());
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Get("new.bin"), bytes);
  EXPECT_EQ(system_.modes, std::vector<std::string>{"w+b"});
}

TEST_F(StdFile, ModesDecideTheDirectionsAndTheTruncation) {
  struct Case {
    int mode;
    const char* stdioMode;
    bool canRead, canWrite, truncates;
  } cases[] = {
      {CQXF_StdFile::kModeRead, "rb", true, false, false},
      {CQXF_StdFile::kModeWrite, "wb", false, true, true},
      {CQXF_StdFile::kModeUpdate, "r+b", true, true, false},
      {CQXF_StdFile::kModeCreate, "w+b", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stdioMode);
    Put("old.bin", "abc");
    system_.modes.clear();
    CQXF_StdFile file;
    ASSERT_TRUE(file.Open(Path("old.bin"), c.mode));
    EXPECT_EQ(system_.modes, std::vector<std::string>{c.stdioMode});
    EXPECT_EQ(file.GetSize(), c.truncates ? 0 : 3);

    char byte = 0;
    int32_t read = file.Read(1, &byte);
    if (!c.canRead) {
      EXPECT_EQ(read, -1);
      EXPECT_EQ(file.GetError(), qxerr::kFileDirection);
    } else if (c.truncates) {
      EXPECT_EQ(read, -1);
      EXPECT_EQ(file.GetError(), qxerr::kFileRead);
    } else {
      EXPECT_EQ(read, 1);
      EXPECT_EQ(byte, 'a');
    }
    int32_t written = file.Write(1, "Z");
    EXPECT_EQ(written, c.canWrite ? 1 : -1);
    EXPECT_EQ(file.GetError(), c.canWrite ? qxerr::kNone : qxerr::kFileDirection);
  }
}

TEST_F(StdFile, OpenFailures) {
  CQXF_StdFile file;
  for (int mode : {CQXF_StdFile::kModeRead, CQXF_StdFile::kModeUpdate}) {
    EXPECT_FALSE(file.Open(Path("missing.bin"), mode));
    EXPECT_EQ(file.GetError(), qxerr::kFileOpen);
    EXPECT_FALSE(file.IsOpen());
    char byte;
    EXPECT_EQ(file.Read(1, &byte), -1);
    EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
  }
  EXPECT_FALSE(file.Open(Path("no-folder/x.bin"), CQXF_StdFile::kModeWrite));
  EXPECT_EQ(file.GetError(), qxerr::kFileOpen);
}

TEST_F(StdFile, AnUnknownModeClosesWhatWasOpen) {
  Put("old.bin", "abc");
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("old.bin"), CQXF_StdFile::kModeRead));
  for (int mode : {5, 0, -1}) {
    EXPECT_FALSE(file.Open(Path("old.bin"), mode));
    EXPECT_EQ(file.GetError(), qxerr::kInvalidArgument);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
  EXPECT_EQ(system_.modes.size(), 1u);
}

TEST_F(StdFile, APathWithANulInsideIsNotShortened) {
  CQXF_String path = Path("real.bin");
  uint32_t cut = path.GetLength() - 4;
  CQXF_String withNul = path.Left(cut);
  withNul.Append(CQXF_String(".xyz"));
  withNul.GetBuffer()[cut] = 0;
  CQXF_StdFile file;
  EXPECT_FALSE(file.Open(withNul, CQXF_StdFile::kModeWrite));
  EXPECT_EQ(file.GetError(), qxerr::kFileOpen);
  EXPECT_TRUE(system_.modes.empty());
  EXPECT_FALSE(file.Open(CQXF_String(), CQXF_StdFile::kModeWrite));
  EXPECT_EQ(file.GetError(), qxerr::kFileOpen);
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(StdFile, ReadingAtTheEndAndShortReads) {
  Put("five.bin", "12345");
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("five.bin"), CQXF_StdFile::kModeRead));
  char buffer[8];
  EXPECT_EQ(file.Read(3, buffer), 3);
  EXPECT_EQ(file.Read(8, buffer), 2);
  EXPECT_FALSE(file.HasError());
  EXPECT_EQ(std::string(buffer, 2), "45");
  EXPECT_EQ(file.Read(1, buffer), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileRead);
  EXPECT_EQ(file.Read(0, buffer), 0);
  EXPECT_FALSE(file.HasError());
}

TEST_F(StdFile, ACountOfZeroStillChecksTheDirection) {
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("out.bin"), CQXF_StdFile::kModeWrite));
  char buffer[1];
  EXPECT_EQ(file.Read(0, buffer), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileDirection);
  EXPECT_EQ(file.Write(0, buffer), 0);
  EXPECT_FALSE(file.HasError());
  ASSERT_TRUE(file.Open(Path("out.bin"), CQXF_StdFile::kModeRead));
  EXPECT_EQ(file.Write(0, buffer), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileDirection);
}

TEST_F(StdFile, GetSizeLeavesThePosition) {
  Put("big.bin", std::string(100, 'x'));
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("big.bin"), CQXF_StdFile::kModeUpdate));
  EXPECT_EQ(file.Seek(10), 10);
  EXPECT_EQ(file.GetSize(), 100);
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_EQ(file.Write(1, "y"), 1);
  file.Close();
  EXPECT_EQ(Get("big.bin"), std::string(10, 'x') + "y" + std::string(89, 'x'));
}

TEST_F(StdFile, ASeekBeforeTheStartFails) {
  Put("old.bin", "abc");
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("old.bin"), CQXF_StdFile::kModeRead));
  EXPECT_EQ(file.Seek(2), 2);
  EXPECT_EQ(file.Seek(-1), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileSeek);
  EXPECT_EQ(file.Tell(), 2);
}

TEST_F(StdFile, TurningBetweenWritingAndReadingNeedsNoSeek) {
  Put("mixed.bin", "abcdef");
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("mixed.bin"), CQXF_StdFile::kModeUpdate));
  EXPECT_EQ(file.Write(2, "XY"), 2);
  char byte = 0;
  EXPECT_EQ(file.Read(1, &byte), 1);
  EXPECT_EQ(byte, 'c');
  EXPECT_EQ(file.Write(1, "Z"), 1);
  EXPECT_EQ(file.Tell(), 4);
  file.Close();
  EXPECT_EQ(Get("mixed.bin"), "XYcZef");
}

TEST_F(StdFile, EverythingButOpenAndCloseNeedsAnOpenStream) {
  Put("old.bin", "abc");
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open(Path("old.bin"), CQXF_StdFile::kModeUpdate));
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Close());
  char buffer[4];
  EXPECT_EQ(file.GetSize(), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
  file.ClearError();
  EXPECT_EQ(file.Seek(0), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
  file.ClearError();
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
  file.ClearError();
  EXPECT_EQ(file.Read(1, buffer), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
  file.ClearError();
  EXPECT_EQ(file.Write(1, buffer), -1);
  EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
  file.ClearError();
  EXPECT_FALSE(file.Flush());
  EXPECT_EQ(file.GetError(), qxerr::kFileNotOpen);
}

TEST_F(StdFile, OpeningAgainOrDestroyingClosesTheStream) {
  {
    CQXF_StdFile file;
    ASSERT_TRUE(file.Open(Path("first.bin"), CQXF_StdFile::kModeWrite));
    EXPECT_EQ(file.Write(5, "first"), 5);
    ASSERT_TRUE(file.Open(Path("second.bin"), CQXF_StdFile::kModeWrite));
    EXPECT_EQ(Get("first.bin"), "first");
    EXPECT_EQ(file.Write(6, "second"), 6);
  }
  EXPECT_EQ(Get("second.bin"), "second");
}

}  // namespace
