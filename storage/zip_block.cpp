#include "storage/zip_block.h"

#include <zlib.h>

#include <cstring>

#include "storage/format.h"

bool CQXF_ZipBlock::Process() {
  if (!Output()) UseOwnOutput();
  ClearError();
  if (!Output()) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  switch (m_mode) {
    case kUnpack: return Unpack();
    case kPackBest: return Pack(9);
    case kPackDefault: return Pack(6);
    case kPackFast: return Pack(1);
    default:
      SetError(qxerr::kPackFailed);
      return false;
  }
}

bool CQXF_ZipBlock::Unpack() {
  const uint8_t* in = Input();
  const uint32_t size = InputSize();
  uint32_t unpacked = 0;
  uint32_t packed = 0;
  if (!qxfmt::ReadBlockHeader(in, size, unpacked, packed)) {
    SetError(qxerr::kBlockDamaged);
    return false;
  }
  // inflate writes every byte, so the buffer is taken as it comes; one of the
  // right size already attached is reused as it is.
  if (unpacked && Output()->GetSize() != unpacked && !Output()->Alloc(unpacked)) {
    CopyError(*Output());
    return false;
  }
  if (!unpacked) Output()->Free();
  uLongf capacity = unpacked;
  // zlib wants a non-null destination even for a zero capacity.
  Bytef dummy = 0;
  Bytef* dest = unpacked ? Output()->GetData() : &dummy;
  switch (uncompress(dest, &capacity, in + qxfmt::kBlockHeaderSize, packed)) {
    case Z_OK:
      // A stream shorter than its stated size reads as zeros after its end.
      if (capacity < unpacked) std::memset(dest + capacity, 0, unpacked - capacity);
      return true;
    case Z_BUF_ERROR:
    case Z_DATA_ERROR: SetError(qxerr::kBlockDamaged); return false;
    case Z_MEM_ERROR: SetError(qxerr::kOutOfMemory); return false;
    default: return true;
  }
}

bool CQXF_ZipBlock::Pack(int level) {
  const uint32_t n = InputSize();
  if (!Input() || n == 0) {
    SetError(qxerr::kPackFailed);
    return false;
  }
  // compress2's worst case is a little over the input size; the header adds 16.
  const uint64_t room = uint64_t{n} * 12 / 10 + 14;
  if (room + qxfmt::kBlockHeaderSize > 0xFFFFFFFFu) {
    SetError(qxerr::kPackNoSpace);
    return false;
  }
  if (!Output()->Alloc(static_cast<uint32_t>(room + qxfmt::kBlockHeaderSize))) {
    CopyError(*Output());
    return false;
  }
  uint8_t* out = Output()->GetData();
  std::memcpy(out, qxfmt::kBlockMagic, qxfmt::kBlockMagicSize);
  qxfmt::PutU32(out + qxfmt::kBlockUnpackedSizeOffset, n);
  uLongf packed = static_cast<uLongf>(room);
  switch (compress2(out + qxfmt::kBlockHeaderSize, &packed, Input(), n, level)) {
    case Z_BUF_ERROR:
    case Z_MEM_ERROR: SetError(qxerr::kPackNoSpace); return false;
    case Z_STREAM_ERROR: SetError(qxerr::kPackFailed); return false;
    default: break;
  }
  qxfmt::PutU32(out + qxfmt::kBlockPackedSizeOffset, static_cast<uint32_t>(packed));
  return ResizeOutput(static_cast<uint32_t>(packed) + qxfmt::kBlockHeaderSize);
}
