#include "graphics/layer.h"

#include <cstring>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "storage/zip_block.h"

bool CQXF_Layer::Create(int16_t x, int16_t y, uint16_t width, uint16_t height) {
  m_x = x;
  m_y = y;
  return CQXF_Image::Create(width, height, kRGBA);
}

bool CQXF_Layer::SetPosition(int16_t x, int16_t y) {
  m_x = x;
  m_y = y;
  return true;
}

bool CQXF_Layer::GetPosition(int16_t& x, int16_t& y) const {
  x = m_x;
  y = m_y;
  return true;
}

bool CQXF_Layer::LoadImageBlock(const uint8_t* payload, uint32_t size) {
  using namespace qxskin;
  ClearError();
  if (!payload || size < kImageHeaderSize) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  const uint16_t left = ReadBE16(payload + kImageLeftOffset);
  const uint16_t top = ReadBE16(payload + kImageTopOffset);
  const uint16_t right = ReadBE16(payload + kImageRightOffset);
  const uint16_t bottom = ReadBE16(payload + kImageBottomOffset);
  // The body is checked against the rectangle before anything is allocated,
  // so a damaged header can neither leave a half-filled layer nor ask for a
  // huge buffer.
  if (right <= left || bottom <= top ||
      uint64_t{size} - kImageHeaderSize !=
          uint64_t{kImagePlanes} * (right - left) * (bottom - top)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  if (!Create(static_cast<int16_t>(left), static_cast<int16_t>(top),
              static_cast<uint16_t>(right - left), static_cast<uint16_t>(bottom - top))) {
    return false;
  }
  std::memcpy(GetPlane(0), payload + kImageHeaderSize, size - kImageHeaderSize);
  return true;
}

bool CQXF_Layer::LoadImageBlock(CQXF_Storage& storage, const CQXF_String& path) {
  ClearError();
  CQXF_Mem packed;
  CQXF_Mem payload;
  if (!storage.GetBlock(path, packed)) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  CQXF_ZipBlock unpacker;
  unpacker.SetMode(CQXF_ZipBlock::kUnpack);
  unpacker.SetInput(packed);
  unpacker.SetOutput(&payload);
  if (!unpacker.Process()) {
    SetError(qxerr::kSkinValueMissing);
    return false;
  }
  return LoadImageBlock(payload.GetData(), payload.GetSize());
}
