#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A 32-bit Windows executable (PE32) opened for editing its resources. The
// package tool uses it to put the package into the setup stub as a resource,
// because a vendor on Linux has no resource compiler. Everything but the
// resource section is carried over byte for byte.
namespace qxpe {

// One level's key in the resource tree: a number or a name. Windows compares
// names without regard to case and resource compilers store them in upper
// case, so names are kept upper case here.
struct ResourceKey {
  bool named = false;
  uint16_t id = 0;
  std::u16string name;

  static ResourceKey Id(uint16_t id);
  static ResourceKey Name(const std::string& ascii);

  // Directory order: named entries first, by name, then numbered ones by id.
  bool operator<(const ResourceKey& other) const;
  bool operator==(const ResourceKey& other) const;
  std::string ToString() const;
};

struct ResourceData {
  std::vector<uint8_t> bytes;
  uint32_t codePage = 0;
  // Data too large to copy (a package) is written by the caller after the
  // image is laid out: `bytes` stays empty and this gives its size.
  uint32_t externalSize = 0;
};

// An image laid out around the one resource whose data the caller writes:
// the file is `head`, then the resource's `externalSize` bytes, then `tail`.
// The header checksum is not filled in; a PeChecksum over the whole file at
// checksumOffset gives it.
struct ImageParts {
  std::vector<uint8_t> head;
  uint32_t externalSize = 0;
  std::vector<uint8_t> tail;
  uint32_t checksumOffset = 0;
};

// The PE header checksum computed over the file's bytes as they are written,
// in order, the checksum field itself counting as 0.
class PeChecksum {
public:
  explicit PeChecksum(uint32_t checksumOffset) : m_checksumOffset(checksumOffset) {}
  void Add(const uint8_t* data, size_t size);
  uint32_t Finish() const;

private:
  // Bytes that hold no part of the checksum field, from m_position on.
  void AddRun(const uint8_t* data, size_t size);

  uint32_t m_checksumOffset;
  uint64_t m_position = 0;
  uint64_t m_sum = 0;
};

// type -> name -> language -> data, the three fixed levels of the tree.
using LanguageMap = std::map<ResourceKey, ResourceData>;
using NameMap = std::map<ResourceKey, LanguageMap>;
using ResourceTree = std::map<ResourceKey, NameMap>;

// Resource types this tool writes.
inline constexpr uint16_t kTypeIcon = 3;
inline constexpr uint16_t kTypeGroupIcon = 14;
inline constexpr uint16_t kTypeVersion = 16;
inline constexpr uint16_t kTypeManifest = 24;
inline constexpr uint16_t kLanguageNeutral = 0;

class PeImage {
public:
  // Parses the headers, the section table and the resource tree. False with a
  // message when the bytes are not a 32-bit PE image or a table runs past the
  // file; nothing is read outside the bytes whatever the headers say.
  bool Load(std::vector<uint8_t> bytes, std::string* error);

  ResourceTree& Resources() { return m_resources; }
  const ResourceTree& Resources() const { return m_resources; }

  // Writes the image with the current resource tree: the resource section is
  // rebuilt in place when it is the last section; when only the base
  // relocations follow it (as the linker lays a program out) they move down
  // into its place and the resources follow them; otherwise a new resource
  // section is appended. The overlay is kept after it, SizeOfImage and the header
  // checksum are updated. An Authenticode signature cannot survive a change
  // of the image, so its directory entry is cleared and the certificate
  // (the overlay it covers) dropped.
  bool Save(std::vector<uint8_t>* out, std::string* error) const;
  // Save for a tree with one resource of external data: the same file, in parts.
  bool SaveParts(ImageParts* parts, std::string* error) const;

private:
  struct Section {
    char name[8];
    uint32_t virtualSize, virtualAddress, rawSize, rawPointer, characteristics;
  };

  bool ParseResources(std::string* error);
  bool ParseDirectory(uint32_t offset, int depth, std::vector<ResourceKey>& path,
                      std::string* error);
  bool ReadKey(uint32_t nameField, ResourceKey* key, std::string* error) const;
  // File offset of an RVA range inside one section's raw data, or false.
  bool RvaToOffset(uint32_t rva, uint32_t size, uint32_t* offset) const;
  // The section's bytes; the data of a resource with external data is not
  // among them but counted at holeAt (holeSize bytes, 0 when there is none).
  std::vector<uint8_t> BuildResourceSection(uint32_t sectionRva, uint32_t* holeAt, uint32_t* holeSize) const;
  // The section of base relocations that follows the resource section and
  // can move into its place, or -1.
  int MovableRelocations(int lastInMemory, int lastInFile) const;

  std::vector<uint8_t> m_bytes;
  uint32_t m_peOffset = 0;
  uint32_t m_optOffset = 0;
  uint32_t m_sectionTableOffset = 0;
  uint32_t m_sectionAlignment = 0;
  uint32_t m_fileAlignment = 0;
  uint32_t m_sizeOfHeaders = 0;
  uint32_t m_dataDirCount = 0;
  std::vector<Section> m_sections;
  int m_resourceSection = -1;  // index into m_sections, -1 when none
  uint32_t m_resourceRva = 0;
  uint32_t m_resourceSize = 0;
  uint32_t m_resourceFileOffset = 0;
  int m_parseVisits = 0;
  ResourceTree m_resources;
};

// The PE header checksum over a whole image (the field itself counts as 0).
uint32_t ComputeChecksum(const std::vector<uint8_t>& image, uint32_t checksumOffset);

}  // namespace qxpe
