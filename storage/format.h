#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The byte layouts of the container and of packed blocks, shared by the
// installer (reader) and qxpack (writer). Every multi-byte integer is
// big-endian whatever the host.
namespace qxfmt {

// ---- Container ------------------------------------------------------------
//   0  8  head magic "QXGWSv40" ("QXGWSv4S": indexed variant)
//   8 16  MD5 of bytes [24, end)
//  24  4  record count (deleted records included)
//  28  4  last id handed out
//  32     records, back to back
//         indexed variant only: path index block (a packed block), its size c
// end-8 8 tail magic "QXGWSv40", in both variants
inline constexpr char kMagic[] = "QXGWSv40";
inline constexpr uint32_t kMagicSize = 8;
inline constexpr uint32_t kMagicVariantPos = 7;   // the byte that tells the variants apart
inline constexpr char kPlainVariant = '0';
inline constexpr char kIndexedVariant = 'S';
inline constexpr uint32_t kDigestOffset = 8;
inline constexpr uint32_t kDigestSize = 16;
inline constexpr uint32_t kDigestedFrom = 24;      // the digest covers [24, end)
inline constexpr uint32_t kRecordCountOffset = 24;
inline constexpr uint32_t kLastIdOffset = 28;
inline constexpr uint32_t kRecordsOffset = 32;
inline constexpr uint32_t kTailMagicSize = 8;
// Head magic, digest, both counters and the tail magic of a container with no records.
inline constexpr uint32_t kEmptyContainerSize = kRecordsOffset + kTailMagicSize;
// Indexed variant: the 4-byte size of the path index block stands just before the tail magic.
inline constexpr uint32_t kIndexSizeFieldSize = 4;
inline constexpr uint32_t kIndexTrailerSize = kIndexSizeFieldSize + kTailMagicSize;

// ---- Record ----------------------------------------------------------------
//   0  4  record length: bytes after this field (11 + name length + value area)
//   4  1  kind
//   5  4  parent id (0xFFFFFFFF: top level)
//   9  4  id
//  13  2  name length n (1 to 65535)
//  15  n  name, no terminator, never containing ">"
//  15+n   value area, by kind
inline constexpr uint32_t kRecLengthOffset = 0;
inline constexpr uint32_t kRecKindOffset = 4;
inline constexpr uint32_t kRecParentOffset = 5;
inline constexpr uint32_t kRecIdOffset = 9;
inline constexpr uint32_t kRecNameLengthOffset = 13;
inline constexpr uint32_t kRecNameOffset = 15;
inline constexpr uint32_t kRecHeaderSize = 15;
inline constexpr uint32_t kRecLengthFieldSize = 4;
// The part of the record length that is neither name nor value: kind, parent id, id, name length.
inline constexpr uint32_t kRecFixedLength = kRecHeaderSize - kRecLengthFieldSize;
inline constexpr uint32_t kTopLevelParent = 0xFFFFFFFFu;
inline constexpr uint32_t kMaxNameLength = 0xFFFFu;
inline constexpr char kPathSeparator = '>';

// Kinds. kKindMissing is never stored: it is the kind query's answer for a path that does not exist.
inline constexpr uint8_t kKindFolder = 0;
inline constexpr uint8_t kKindByte = 1;
inline constexpr uint8_t kKindWord = 2;
inline constexpr uint8_t kKindDWord = 3;
inline constexpr uint8_t kKindString = 4;   // 4-byte length L, then L bytes: the text and its NUL
inline constexpr uint8_t kKindBlock = 5;    // 4-byte length L, then L bytes
inline constexpr uint8_t kKindDouble = 6;   // IEEE 754 binary64, most significant byte first
inline constexpr uint8_t kKindDeleted = 99;
inline constexpr uint8_t kKindMissing = 199;
inline constexpr uint32_t kValueLengthFieldSize = 4;  // of strings and blocks

// Value bytes that follow the name for a kind with a fixed-size value; 0 for
// folders and unknown kinds (which carry no value), and for strings and blocks
// the size of their length field, the rest being given by that field.
constexpr uint32_t FixedValueSize(uint8_t kind) {
  switch (kind) {
    case kKindByte: return 1;
    case kKindWord: return 2;
    case kKindDWord: return 4;
    case kKindDouble: return 8;
    case kKindString:
    case kKindBlock: return kValueLengthFieldSize;
    default: return 0;
  }
}
constexpr bool HasLengthField(uint8_t kind) { return kind == kKindString || kind == kKindBlock; }

// ---- Stored path index (unpacked content of the indexed variant's block) ---
// Entries until the end of the data, in ascending byte-wise path order:
//   0  2  path length p (at most 999)
//   2  p  full path, no terminator
// 2+p  4  offset of the record's length field from the start of the file
inline constexpr uint32_t kIndexPathLengthSize = 2;
inline constexpr uint32_t kIndexOffsetSize = 4;
inline constexpr uint32_t kMaxIndexPathLength = 999;

// ---- Packed block ----------------------------------------------------------
//   0  8  magic "QXCV2-01"
//   8  4  unpacked size
//  12  4  packed size: length of the zlib stream
//  16     zlib stream (RFC 1950) as compress2 writes it; bytes after it are ignored
inline constexpr char kBlockMagic[] = "QXCV2-01";
inline constexpr uint32_t kBlockMagicSize = 8;
inline constexpr uint32_t kBlockUnpackedSizeOffset = 8;
inline constexpr uint32_t kBlockPackedSizeOffset = 12;
inline constexpr uint32_t kBlockHeaderSize = 16;
// deflate cannot expand better than 1032:1, so a block whose stated unpacked
// size is beyond this bound of its stream is damaged, not merely padded.
inline constexpr uint64_t kMaxInflateRatio = 1032;
inline constexpr uint64_t kInflateSlack = 1024;

// ---- Big-endian fields -----------------------------------------------------
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint64_t GetU64(const uint8_t* p) { return (uint64_t{GetU32(p)} << 32) | GetU32(p + 4); }
// The sizes in a packed block's header; `stored` is the block's whole length,
// of which at least the header must be at `block`. False when the block is
// none or its sizes cannot be right (a stream beyond the block, more bytes
// than deflate can give).
inline bool ReadBlockHeader(const uint8_t* block, uint32_t stored, uint32_t& unpacked, uint32_t& packed) {
  if (stored < kBlockHeaderSize || std::memcmp(block, kBlockMagic, kBlockMagicSize) != 0) return false;
  unpacked = GetU32(block + kBlockUnpackedSizeOffset);
  packed = GetU32(block + kBlockPackedSizeOffset);
  return packed <= stored - kBlockHeaderSize && unpacked <= packed * kMaxInflateRatio + kInflateSlack;
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, static_cast<uint32_t>(v >> 32));
  PutU32(p + 4, static_cast<uint32_t>(v));
}

}  // namespace qxfmt
