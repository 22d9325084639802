#include "foundation/text_log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/native_folder_test.h"

namespace {

class TextLog : public qxtest::NativeFolderTest {};

TEST_F(TextLog, WritesWindowsLinesAndIndentsTheLinesOfOneEntry) {
  CQXF_TextLog log;
  ASSERT_TRUE(log.Open(Path("a.log")));
  log.Line("Wrote %s (%u bytes)", "C:\\x", 7u);
  log.Line("Message: Error!\n\nError creating folder\r\nC:\\y\n");
  log.Line("%s", "");
  // Written as it goes: readable before the log is closed.
  EXPECT_EQ(Get("a.log"),
            "Wrote C:\\x (7 bytes)\r\n"
            "Message: Error!\r\n    Error creating folder\r\n    C:\\y\r\n"
            "\r\n");
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  log.Line("after closing");
  EXPECT_EQ(Get("a.log").find("after"), std::string::npos);
}

TEST_F(TextLog, AppendContinuesAnExistingLogAndCreatesAMissingOne) {
  {
    CQXF_TextLog log;
    ASSERT_TRUE(log.Open(Path("a.log")));
    log.Line("first");
  }
  CQXF_TextLog log;
  ASSERT_TRUE(log.Open(Path("a.log"), true));
  log.Line("second");
  EXPECT_EQ(Get("a.log"), "first\r\nsecond\r\n");
  ASSERT_TRUE(log.Open(Path("b.log"), true));
  log.Line("only");
  EXPECT_EQ(Get("b.log"), "only\r\n");
  // Without append the file starts anew.
  ASSERT_TRUE(log.Open(Path("a.log")));
  log.Line("third");
  EXPECT_EQ(Get("a.log"), "third\r\n");
}

TEST_F(TextLog, AFileThatCannotBeOpenedLeavesTheLogClosed) {
  CQXF_TextLog log;
  EXPECT_FALSE(log.Open(Path("no such folder/a.log")));
  EXPECT_FALSE(log.Open(Path("no such folder/a.log"), true));
  EXPECT_FALSE(log.IsOpen());
  log.Line("nowhere");
}

}  // namespace
