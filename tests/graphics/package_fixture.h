#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/mem.h"
#include "storage/format.h"
#include "storage/zip_block.h"
#include "tests/storage/container_builder.h"

// Packages for the loaders: block values below the folder "Skin", each the
// packed block of the given bytes, or stored as they are for a damaged one.
inline std::vector<uint8_t> PackBlock(const std::vector<uint8_t>& data) {
  CQXF_ZipBlock zip;
  CQXF_Mem out;
  zip.SetInput(data.data(), static_cast<uint32_t>(data.size()));
  zip.SetOutput(&out);
  zip.SetMode(CQXF_ZipBlock::kPackBest);
  EXPECT_TRUE(zip.Process()) << zip.GetError();
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

inline std::vector<uint8_t> SkinPackage(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& blocks) {
  ContainerBuilder b;
  b.Add(qxfmt::kKindFolder, qxfmt::kTopLevelParent, 1, "Skin");
  uint32_t id = 2;
  for (const auto& [name, stored] : blocks) {
    b.Add(qxfmt::kKindBlock, 1, id++, name, ContainerBuilder::Sized(stored));
  }
  b.Add(qxfmt::kKindString, 1, id, "Text", ContainerBuilder::Text("not a block"));
  return b.Build();
}
