#pragma once
#include <cstddef>
#include <cstdint>

// Layouts of the two skin payloads the package stores as block values: the
// image/mask block and the bitmap font. Both are read after unpacking. The
// installer reads them and qxpack writes them, so this header is the one
// place that fixes every offset and field width.
namespace qxskin {

// ---- Image and mask blocks --------------------------------------------------
//   0  u16 BE  left    window x of the bitmap's first column
//   2  u16 BE  top     window y of the bitmap's first row
//   4  u16 BE  right   exclusive
//   6  u16 BE  bottom  exclusive
//   8  body    planes of w*h bytes, w = right - left, h = bottom - top,
//              rows top to bottom, each row left to right, no padding
inline constexpr size_t kImageLeftOffset = 0;
inline constexpr size_t kImageTopOffset = 2;
inline constexpr size_t kImageRightOffset = 4;
inline constexpr size_t kImageBottomOffset = 6;
inline constexpr size_t kImageHeaderSize = 8;  // four big-endian u16 words
// An image body holds red, green, blue and alpha planes in that order.
inline constexpr unsigned kImagePlanes = 4;
// A mask body (hit area, drag area) holds one plane; a byte above
// kSolidThreshold marks a solid pixel.
inline constexpr unsigned kMaskPlanes = 1;
inline constexpr uint8_t kSolidThreshold = 128;

// ---- Bitmap fonts -----------------------------------------------------------
//   0  4 bytes  magic "QXF2"
//   4  u8       first character code
//   5  u8       last character code (inclusive)
//   6  ...      one glyph record per code first..last, in code order
inline constexpr char kFontMagic[4] = {'Q', 'X', 'F', '2'};
inline constexpr size_t kFontMagicSize = 4;
inline constexpr size_t kFontFirstOffset = 4;
inline constexpr size_t kFontLastOffset = 5;
inline constexpr size_t kFontGlyphsOffset = 6;

// Glyph record:
//   0  s8  left bearing   pen position to the bitmap's first column
//   1  s8  right bearing  bitmap's last column to the next pen position
//   2  s8  top            first bitmap row relative to the baseline (negative = above)
//   3  u8  width
//   4  u8  height
//   5  width*height coverage bytes, rows top to bottom, 0 empty .. 255 full ink
// The pen advances by left bearing + width + right bearing; a space has width 0.
inline constexpr size_t kGlyphLeftBearingOffset = 0;
inline constexpr size_t kGlyphRightBearingOffset = 1;
inline constexpr size_t kGlyphTopOffset = 2;
inline constexpr size_t kGlyphWidthOffset = 3;
inline constexpr size_t kGlyphHeightOffset = 4;
inline constexpr size_t kGlyphHeaderSize = 5;
inline constexpr size_t kGlyphCoverageOffset = 5;

// The codes the package tool renders into a font unless the skin asks for
// another range: every printable character of Windows-1252.
inline constexpr uint8_t kFontPackageFirst = 32;
inline constexpr uint8_t kFontPackageLast = 255;

inline uint16_t ReadBE16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline void WriteBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

inline int8_t ReadS8(const uint8_t* p) { return static_cast<int8_t>(*p); }

// The rectangle in an image or mask block's header.
struct ImageRect {
  uint16_t left, top, right, bottom;
};

// Reads the header of an unpacked image or mask block of size bytes. False
// when the block is shorter than its header, the rectangle is reversed, or
// the body holds fewer than `planes` planes of it: the drawing code reads
// whole planes, so a shorter body would be read past its end.
inline bool ReadImageRect(const uint8_t* block, size_t size, unsigned planes, ImageRect& rect) {
  if (!block || size < kImageHeaderSize) return false;
  const ImageRect found{ReadBE16(block + kImageLeftOffset), ReadBE16(block + kImageTopOffset),
                        ReadBE16(block + kImageRightOffset), ReadBE16(block + kImageBottomOffset)};
  if (found.right < found.left || found.bottom < found.top ||
      uint64_t{size} - kImageHeaderSize <
          uint64_t{planes} * (found.right - found.left) * (found.bottom - found.top)) {
    return false;
  }
  rect = found;
  return true;
}

}  // namespace qxskin
