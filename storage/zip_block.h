#pragma once
#include <cstdint>

#include "storage/block_processor.h"

// Packs and unpacks the framework's packed block: a 16-byte header
// ("QXCV2-01", unpacked size, packed size) in front of a zlib stream.
class CQXF_ZipBlock : public CQXF_BlockProcessor {
public:
  static constexpr uint8_t kUnpack = 0;
  static constexpr uint8_t kPackBest = 1;    // zlib level 9, the mode after construction
  static constexpr uint8_t kPackDefault = 2; // level 6
  static constexpr uint8_t kPackFast = 3;    // level 1

  bool Process() override;
  void SetMode(uint8_t mode) { m_mode = mode; }

private:
  bool Unpack();
  bool Pack(int level);

  uint8_t m_mode = kPackBest;
};
