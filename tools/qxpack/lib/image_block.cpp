#include "tools/qxpack/lib/image_block.h"

#include "storage/skin_format.h"

namespace qxpack {
namespace {

std::vector<uint8_t> BlockHeader(uint16_t left, uint16_t top, uint32_t width, uint32_t height,
                                 unsigned planes) {
  std::vector<uint8_t> block(qxskin::kImageHeaderSize + static_cast<size_t>(width) * height * planes);
  qxskin::WriteBE16(&block[qxskin::kImageLeftOffset], left);
  qxskin::WriteBE16(&block[qxskin::kImageTopOffset], top);
  qxskin::WriteBE16(&block[qxskin::kImageRightOffset], static_cast<uint16_t>(left + width));
  qxskin::WriteBE16(&block[qxskin::kImageBottomOffset], static_cast<uint16_t>(top + height));
  return block;
}

}  // namespace

std::vector<uint8_t> EncodeImageBlock(uint16_t left, uint16_t top, const RgbaImage& image) {
  std::vector<uint8_t> block = BlockHeader(left, top, image.width, image.height, qxskin::kImagePlanes);
  const size_t planeSize = static_cast<size_t>(image.width) * image.height;
  uint8_t* body = &block[qxskin::kImageHeaderSize];
  for (size_t i = 0; i < planeSize; ++i) {
    for (unsigned plane = 0; plane < qxskin::kImagePlanes; ++plane) {
      body[plane * planeSize + i] = image.pixels[i * 4 + plane];
    }
  }
  return block;
}

std::vector<uint8_t> EncodeMaskBlock(uint16_t left, uint16_t top, uint32_t width,
                                     uint32_t height, const std::vector<uint8_t>& plane) {
  std::vector<uint8_t> block = BlockHeader(left, top, width, height, qxskin::kMaskPlanes);
  std::copy(plane.begin(), plane.end(), block.begin() + qxskin::kImageHeaderSize);
  return block;
}

bool ReadBlockRect(const std::vector<uint8_t>& payload, BlockRect& rect) {
  if (payload.size() < qxskin::kImageHeaderSize) return false;
  rect.left = qxskin::ReadBE16(&payload[qxskin::kImageLeftOffset]);
  rect.top = qxskin::ReadBE16(&payload[qxskin::kImageTopOffset]);
  rect.right = qxskin::ReadBE16(&payload[qxskin::kImageRightOffset]);
  rect.bottom = qxskin::ReadBE16(&payload[qxskin::kImageBottomOffset]);
  return rect.right >= rect.left && rect.bottom >= rect.top;
}

bool CheckBlockBody(const std::vector<uint8_t>& payload, unsigned planes, std::string& error) {
  BlockRect rect;
  if (!ReadBlockRect(payload, rect)) {
    error = payload.size() < qxskin::kImageHeaderSize
                ? "shorter than the 8-byte rectangle header"
                : "its rectangle ends before it starts";
    return false;
  }
  const size_t wanted = static_cast<size_t>(rect.Width()) * rect.Height() * planes;
  const size_t body = payload.size() - qxskin::kImageHeaderSize;
  if (body != wanted) {
    error = "rectangle (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
            std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ") needs " +
            std::to_string(wanted) + " bytes of " + std::to_string(planes) +
            (planes == 1 ? " plane" : " planes") + ", the block holds " + std::to_string(body);
    return false;
  }
  return true;
}

bool ImageFromBlock(const std::vector<uint8_t>& payload, RgbaImage& image, std::string& error) {
  if (!CheckBlockBody(payload, qxskin::kImagePlanes, error)) return false;
  BlockRect rect;
  ReadBlockRect(payload, rect);
  image.Resize(rect.Width(), rect.Height());
  const size_t planeSize = static_cast<size_t>(image.width) * image.height;
  const uint8_t* body = &payload[qxskin::kImageHeaderSize];
  for (size_t i = 0; i < planeSize; ++i) {
    for (unsigned plane = 0; plane < qxskin::kImagePlanes; ++plane) {
      image.pixels[i * 4 + plane] = body[plane * planeSize + i];
    }
  }
  return true;
}

}  // namespace qxpack
