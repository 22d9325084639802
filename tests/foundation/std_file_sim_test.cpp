#include <gtest/gtest.h>

#include "foundation/error_manager.h"
#include "foundation/std_file.h"
#include "platform/platform.h"
#include "platform/sim/sim_system.h"

namespace {

class StdFileOnSim : public ::testing::Test {
protected:
  void SetUp() override { qxp::SetSystem(&sim); }
  void TearDown() override { qxp::SetSystem(nullptr); }
  qxsim::SimSystem sim;
};

TEST_F(StdFileOnSim, CloseReportsBytesThatNeverReachedTheDisk) {
  CQXF_StdFile file;
  ASSERT_TRUE(file.Open("C:\\buffered.bin", CQXF_StdFile::kModeWrite));
  // The stream takes the bytes into its buffer; the disk fills before they
  // are written out.
  ASSERT_EQ(file.Write(10, "0123456789"), 10);
  sim.Drives().SetFull('C');
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.GetError(), qxerr::kFileWrite);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(sim.Drives().OpenStreamCount(), 0);

  // With nothing left to write, closing works on a full disk too.
  ASSERT_TRUE(file.Open("C:\\buffered.bin", CQXF_StdFile::kModeRead));
  EXPECT_TRUE(file.Close());
}

}  // namespace
