#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/error_manager.h"
#include "platform/platform.h"
#include "platform/sim/sim_system.h"
#include "storage/format.h"
#include "storage/storage.h"

namespace {

class StorageOnSim : public ::testing::Test {
protected:
  void SetUp() override { qxp::SetSystem(&sim); }
  void TearDown() override { qxp::SetSystem(nullptr); }
  qxsim::SimSystem sim;
};

TEST_F(StorageOnSim, CloseReportsADigestThatNeverReachedTheDisk) {
  {
    CQXF_Storage conf;
    ASSERT_TRUE(conf.OpenFile("C:\\record.conf", CQXF_Storage::kCreate));
    ASSERT_TRUE(conf.SetString("Product", "Sample"));
    // Room for the commit's magic, which is written out when the stream
    // moves on to the digest; the digest stays in the stream's buffer.
    sim.Drives().SetFreeBytes('C', qxfmt::kMagicSize);
    EXPECT_FALSE(conf.Close());
    EXPECT_EQ(conf.GetError(), qxerr::kFileWrite);
  }
  EXPECT_EQ(sim.Drives().OpenStreamCount(), 0);
  std::ifstream in(sim.Drives().HostPath("C:\\record.conf"), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CQXF_Storage check;
  EXPECT_FALSE(check.VerifyDigest(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

}  // namespace
