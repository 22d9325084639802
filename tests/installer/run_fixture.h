#pragma once
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "installer/deployment_plan.h"
#include "installer/installation_run.h"
#include "storage/storage.h"
#include "storage/format.h"
#include "tests/installer/package_fixture.h"

namespace qxtest {

// Records every value the run shows on its progress bar.
class ProgressLog : public IInstallProgress {
public:
  void SetProgress(double percent) override { values.push_back(percent); }
  std::vector<double> values;
};

// A run over a package built for the test, on the simulated Windows.
class RunTest : public PackageTest {
protected:
  // Opens the package and reads its plan. Files with empty contents get an
  // empty packed block (the test package writer leaves theirs out); the
  // block at dropBlock is deleted; the blocks of `blocks` are stored as they
  // are, under their paths.
  void Load(const TestPackage& package, const char* dropBlock = nullptr,
            const std::map<std::string, std::vector<uint8_t>>& blocks = {}) {
    const char path[] = "C:\\run-package.qxs";
    ASSERT_TRUE(WriteTestPackage(path, package));
    {
      CQXF_Storage update;
      ASSERT_TRUE(update.OpenFile(path, CQXF_Storage::kUpdate));
      for (size_t i = 0; i < package.files.size(); ++i) {
        if (!package.files[i].contents.empty()) continue;
        // The packer refuses zero bytes; the block is the header and zlib's
        // stream of nothing, as the package tool writes it.
        uint8_t block[64] = {};
        uLongf packed = sizeof block - qxfmt::kBlockHeaderSize;
        static const Bytef kNothing = 0;
        ASSERT_EQ(compress2(block + qxfmt::kBlockHeaderSize, &packed, &kNothing, 0, 9), Z_OK);
        std::memcpy(block, qxfmt::kBlockMagic, qxfmt::kBlockMagicSize);
        qxfmt::PutU32(block + qxfmt::kBlockUnpackedSizeOffset, 0);
        qxfmt::PutU32(block + qxfmt::kBlockPackedSizeOffset, static_cast<uint32_t>(packed));
        char name[40];
        std::snprintf(name, sizeof name, "Product>Deploy>file_%02d", static_cast<int>(i + 1));
        ASSERT_TRUE(update.SetBlock(name, block,
                                    static_cast<uint32_t>(packed) + qxfmt::kBlockHeaderSize));
      }
      if (dropBlock) {
        ASSERT_TRUE(update.Delete(dropBlock));
      }
      for (const auto& [blockPath, bytes] : blocks) {
        if (update.GetType(blockPath.c_str()) != qxfmt::kKindMissing) {
          ASSERT_TRUE(update.Delete(blockPath.c_str()));
        }
        ASSERT_TRUE(update.SetBlock(blockPath.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())));
      }
      ASSERT_TRUE(update.Close());
    }
    m_image = ReadWholeFile(path);
    sim.RemoveFile(path);
    ASSERT_TRUE(storage.OpenMemory(m_image.data(), static_cast<uint32_t>(m_image.size())));
    ASSERT_TRUE(plan.ReadDeploymentPlan(storage));
  }
  uint8_t Run(const char* destination, bool addIcons = false) {
    run = std::make_unique<CInstallationRun>(&storage, plan, progress, kOwner);
    return run->RunInstallation(destination, addIcons, "Ornimo Filters");
  }
  std::string Contents(const char* windowsPath) {
    std::ifstream in(sim.Drives().HostPath(windowsPath), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const char* windowsPath) { return sim.PathExists(windowsPath); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const qxsim::MessageBoxRecord& box : sim.MessageBoxes())
      out.push_back(box.caption + "|" + box.text);
    return out;
  }

  static inline const qxp::WindowHandle kOwner = reinterpret_cast<qxp::WindowHandle>(0x4242);
  CQXF_Storage storage;
  CDeploymentPlan plan;
  ProgressLog progress;
  std::unique_ptr<CInstallationRun> run;

private:
  std::vector<uint8_t> m_image;
};

// A packed block of `size` zero bytes, deflated a piece at a time so that a
// test never holds a large file whole; the header states `stated`.
inline std::vector<uint8_t> PackedZeros(uint32_t size, uint32_t stated) {
  std::vector<uint8_t> block(qxfmt::kBlockHeaderSize);
  std::memcpy(block.data(), qxfmt::kBlockMagic, qxfmt::kBlockMagicSize);
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return {};
  std::vector<uint8_t> zeros(1 << 20), out(1 << 16);
  uint32_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
      const uint32_t n = left < zeros.size() ? left : static_cast<uint32_t>(zeros.size());
      z.next_in = zeros.data();
      z.avail_in = n;
      left -= n;
      if (left == 0) flush = Z_FINISH;
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, flush);
    block.insert(block.end(), out.data(), out.data() + (out.size() - z.avail_out));
    if (result == Z_STREAM_END) break;
  } while (true);
  deflateEnd(&z);
  qxfmt::PutU32(block.data() + qxfmt::kBlockUnpackedSizeOffset, stated);
  qxfmt::PutU32(block.data() + qxfmt::kBlockPackedSizeOffset,
                static_cast<uint32_t>(block.size() - qxfmt::kBlockHeaderSize));
  return block;
}

// The values of an "Uninstall.conf" (or any container) by name; numbers as
// decimal text.
inline std::map<std::string, std::string> ReadConf(const char* windowsPath) {
  std::map<std::string, std::string> values;
  CQXF_Storage conf;
  if (!conf.OpenFile(windowsPath, CQXF_Storage::kRead)) return values;
  for (uint32_t i = 0; i < conf.GetPathCount(); ++i) {
    CQXF_String path = conf.GetPath(i);
    CQXF_String text;
    uint32_t number = 0;
    if (conf.GetString(path, text))
      values[path.GetBuffer()] = text.GetBuffer();
    else if (conf.GetDWord(path, number))
      values[path.GetBuffer()] = std::to_string(number);
  }
  conf.Close();
  return values;
}

}  // namespace qxtest
