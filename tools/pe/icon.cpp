#include "tools/pe/icon.h"

#include <cstring>

namespace qxpe {
namespace {

// .ico file: u16 reserved 0, u16 type 1, u16 count, then 16-byte entries:
// u8 width, u8 height, u8 colours, u8 reserved, u16 planes, u16 bit count,
// u32 size, u32 offset of the image in the file.
// RT_GROUP_ICON: the same 6-byte head, then 14-byte entries whose last field
// is the u16 id of the RT_ICON resource instead of a file offset.
constexpr size_t kIcoHeadSize = 6;
constexpr size_t kIcoEntrySize = 16;
constexpr uint16_t kIcoType = 1;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t GetBE32(const std::vector<uint8_t>& b, size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

void PutHead(std::vector<uint8_t>& out, size_t count) {
  Put16(out, 0);
  Put16(out, kIcoType);
  Put16(out, static_cast<uint16_t>(count));
}

void PutEntryStart(std::vector<uint8_t>& out, const IconImage& image) {
  out.push_back(image.width);
  out.push_back(image.height);
  out.push_back(image.colorCount);
  out.push_back(0);
  Put16(out, image.planes);
  Put16(out, image.bitCount);
  Put32(out, static_cast<uint32_t>(image.data.size()));
}

}  // namespace

bool ReadIco(const std::vector<uint8_t>& file, std::vector<IconImage>* images, std::string* error) {
  images->clear();
  if (file.size() < kIcoHeadSize || Get16(file, 0) != 0 || Get16(file, 2) != kIcoType) {
    *error = "not an .ico file";
    return false;
  }
  const uint16_t count = Get16(file, 4);
  if (count == 0) {
    *error = "the .ico file holds no image";
    return false;
  }
  if (kIcoHeadSize + size_t{count} * kIcoEntrySize > file.size()) {
    *error = "the .ico directory runs past the end of the file";
    return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = kIcoHeadSize + i * kIcoEntrySize;
    const uint32_t size = Get32(file, at + 8);
    const uint32_t offset = Get32(file, at + 12);
    if (offset > file.size() || size > file.size() - offset || size == 0) {
      *error = "an .ico image runs past the end of the file";
      return false;
    }
    IconImage image;
    image.width = file[at];
    image.height = file[at + 1];
    image.colorCount = file[at + 2];
    image.planes = Get16(file, at + 4);
    image.bitCount = Get16(file, at + 6);
    image.data.assign(file.begin() + offset, file.begin() + offset + size);
    images->push_back(std::move(image));
  }
  return true;
}

bool IconFromPngs(const std::vector<std::vector<uint8_t>>& pngs, std::vector<IconImage>* images,
                  std::string* error) {
  images->clear();
  for (const auto& png : pngs) {
    // Signature, then the IHDR chunk: u32 length, "IHDR", u32 width, u32 height.
    if (png.size() < 24 || std::memcmp(png.data(), kPngSignature, 8) != 0 ||
        std::memcmp(&png[12], "IHDR", 4) != 0) {
      *error = "not a PNG file";
      return false;
    }
    const uint32_t width = GetBE32(png, 16), height = GetBE32(png, 20);
    if (width == 0 || height == 0 || width > 256 || height > 256) {
      *error = "an icon image must be between 1 x 1 and 256 x 256 pixels";
      return false;
    }
    IconImage image;
    image.width = static_cast<uint8_t>(width & 0xFF);
    image.height = static_cast<uint8_t>(height & 0xFF);
    image.data = png;
    images->push_back(std::move(image));
  }
  if (images->empty()) {
    *error = "no icon image given";
    return false;
  }
  return true;
}

std::vector<uint8_t> WriteIco(const std::vector<IconImage>& images) {
  std::vector<uint8_t> out;
  PutHead(out, images.size());
  uint32_t offset = static_cast<uint32_t>(kIcoHeadSize + images.size() * kIcoEntrySize);
  for (const IconImage& image : images) {
    PutEntryStart(out, image);
    Put32(out, offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

void ReplaceIcons(ResourceTree& tree, const std::vector<IconImage>& images) {
  ResourceKey groupName = ResourceKey::Id(1);
  uint16_t language = kLanguageNeutral;
  auto groups = tree.find(ResourceKey::Id(kTypeGroupIcon));
  if (groups != tree.end() && !groups->second.empty()) {
    groupName = groups->second.begin()->first;
    if (!groups->second.begin()->second.empty()) {
      const ResourceKey& lang = groups->second.begin()->second.begin()->first;
      if (!lang.named) language = lang.id;
    }
  }
  tree.erase(ResourceKey::Id(kTypeIcon));
  tree.erase(ResourceKey::Id(kTypeGroupIcon));

  ResourceData group;
  PutHead(group.bytes, images.size());
  uint16_t id = 1;
  for (const IconImage& image : images) {
    PutEntryStart(group.bytes, image);
    Put16(group.bytes, id);
    tree[ResourceKey::Id(kTypeIcon)][ResourceKey::Id(id)][ResourceKey::Id(language)].bytes = image.data;
    ++id;
  }
  tree[ResourceKey::Id(kTypeGroupIcon)][groupName][ResourceKey::Id(language)] = std::move(group);
}

}  // namespace qxpe
