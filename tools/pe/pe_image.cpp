#include "tools/pe/pe_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qxpe {
namespace {

// Offsets of the PE32 layout (all little-endian).
//   DOS header:     0x00 "MZ", 0x3C u32 offset of the PE signature
//   PE signature:   "PE\0\0"
//   COFF header:    +0 u16 machine, +2 u16 section count, +8 u32 symbol table
//                   pointer, +16 u16 optional header size (20 bytes in all)
//   Optional header (PE32, magic 0x10B): +32 section alignment, +36 file
//                   alignment, +56 SizeOfImage, +60 SizeOfHeaders, +64 checksum,
//                   +92 data directory count, +96 data directories (8 bytes each)
//   Section header: 40 bytes: name[8], virtual size, RVA, raw size, raw pointer,
//                   ..., +36 characteristics
constexpr uint32_t kDosLfanew = 0x3C;
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint32_t kCoffSize = 20;
constexpr uint32_t kCoffSections = 2;
constexpr uint32_t kCoffSymbols = 8;
constexpr uint32_t kCoffOptSize = 16;
constexpr uint32_t kOptSectionAlign = 32;
constexpr uint32_t kOptFileAlign = 36;
constexpr uint32_t kOptSizeOfImage = 56;
constexpr uint32_t kOptSizeOfHeaders = 60;
constexpr uint32_t kOptChecksum = 64;
constexpr uint32_t kOptDirCount = 92;
constexpr uint32_t kOptDirs = 96;
constexpr uint32_t kDirResource = 2;
constexpr uint32_t kDirSecurity = 4;
constexpr uint32_t kDirBaseRelocation = 5;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSectionDataCharacteristics = 0x40000040;  // initialised data, readable

// Resource directory: a 16-byte table (+12 u16 named count, +14 u16 id count)
// followed by 8-byte entries (name or id, data or subdirectory offset; the
// high bit marks a name string or a subdirectory). Leaves are 16-byte data
// entries: RVA, size, code page, reserved.
constexpr uint32_t kDirTableSize = 16;
constexpr uint32_t kDirEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;
// Far more entries than any real executable; bounds a hostile tree's walk.
constexpr int kMaxDirectoryVisits = 100000;

uint16_t Get16(const std::vector<uint8_t>& b, uint32_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Get32(const std::vector<uint8_t>& b, uint32_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void Put16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
bool Fits(const std::vector<uint8_t>& b, uint64_t at, uint64_t size) {
  return at <= b.size() && size <= b.size() - at;
}
uint32_t AlignUp(uint32_t v, uint32_t a) { return a ? (v + a - 1) / a * a : v; }
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

ResourceKey ResourceKey::Id(uint16_t id) {
  ResourceKey k;
  k.id = id;
  return k;
}

ResourceKey ResourceKey::Name(const std::string& ascii) {
  ResourceKey k;
  k.named = true;
  for (unsigned char c : ascii) k.name.push_back(Upper(c));
  return k;
}

bool ResourceKey::operator<(const ResourceKey& other) const {
  if (named != other.named) return named;
  if (named) return name < other.name;
  return id < other.id;
}

bool ResourceKey::operator==(const ResourceKey& other) const {
  return named == other.named && (named ? name == other.name : id == other.id);
}

std::string ResourceKey::ToString() const {
  if (!named) return std::to_string(id);
  std::string s;
  for (char16_t c : name) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return s;
}

bool PeImage::Load(std::vector<uint8_t> bytes, std::string* error) {
  m_bytes = std::move(bytes);
  m_sections.clear();
  m_resources.clear();
  m_resourceSection = -1;
  const auto fail = [error](const char* why) {
    *error = why;
    return false;
  };
  if (!Fits(m_bytes, 0, 0x40) || m_bytes[0] != 'M' || m_bytes[1] != 'Z')
    return fail("not a Windows executable (no MZ header)");
  m_peOffset = Get32(m_bytes, kDosLfanew);
  if (!Fits(m_bytes, m_peOffset, 4 + kCoffSize) ||
      std::memcmp(&m_bytes[m_peOffset], "PE\0\0", 4) != 0)
    return fail("not a PE image (no PE signature)");
  const uint32_t coff = m_peOffset + 4;
  if (Get16(m_bytes, coff) != kMachineI386) return fail("not a 32-bit x86 PE image");
  const uint16_t sectionCount = Get16(m_bytes, coff + kCoffSections);
  const uint16_t optSize = Get16(m_bytes, coff + kCoffOptSize);
  m_optOffset = coff + kCoffSize;
  if (optSize < kOptDirs || !Fits(m_bytes, m_optOffset, optSize))
    return fail("PE optional header truncated");
  if (Get16(m_bytes, m_optOffset) != kMagicPe32) return fail("not a PE32 image (PE32+ or unknown)");
  m_sectionAlignment = Get32(m_bytes, m_optOffset + kOptSectionAlign);
  m_fileAlignment = Get32(m_bytes, m_optOffset + kOptFileAlign);
  m_sizeOfHeaders = Get32(m_bytes, m_optOffset + kOptSizeOfHeaders);
  m_dataDirCount = std::min<uint32_t>(Get32(m_bytes, m_optOffset + kOptDirCount),
                                      (optSize - kOptDirs) / 8);
  if (m_sectionAlignment == 0 || m_fileAlignment == 0) return fail("PE alignment is zero");
  // Powers of two, the file's from 512 to 64 KiB (or the section's, below a
  // page) and never above the section's: anything else is no image Windows
  // loads, and sections placed by it could make a file of any size.
  const auto powerOfTwo = [](uint32_t v) { return (v & (v - 1)) == 0; };
  if (!powerOfTwo(m_sectionAlignment) || !powerOfTwo(m_fileAlignment) ||
      m_fileAlignment > 0x10000 || m_sectionAlignment > 0x10000 ||
      m_fileAlignment > m_sectionAlignment ||
      (m_fileAlignment < 512 && m_fileAlignment != m_sectionAlignment))
    return fail("PE alignment is not one Windows accepts");
  m_sectionTableOffset = m_optOffset + optSize;
  if (!Fits(m_bytes, m_sectionTableOffset, uint64_t{sectionCount} * kSectionHeaderSize))
    return fail("PE section table runs past the end of the file");
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint32_t at = m_sectionTableOffset + i * kSectionHeaderSize;
    Section s;
    std::memcpy(s.name, &m_bytes[at], 8);
    s.virtualSize = Get32(m_bytes, at + 8);
    s.virtualAddress = Get32(m_bytes, at + 12);
    s.rawSize = Get32(m_bytes, at + 16);
    s.rawPointer = Get32(m_bytes, at + 20);
    s.characteristics = Get32(m_bytes, at + 36);
    if (s.rawSize && !Fits(m_bytes, s.rawPointer, s.rawSize))
      return fail("a PE section's data run past the end of the file");
    m_sections.push_back(s);
  }
  return ParseResources(error);
}

bool PeImage::RvaToOffset(uint32_t rva, uint32_t size, uint32_t* offset) const {
  for (const Section& s : m_sections) {
    // Only bytes present in the file can be read back.
    if (rva >= s.virtualAddress && uint64_t{rva} + size <= uint64_t{s.virtualAddress} + s.rawSize) {
      *offset = s.rawPointer + (rva - s.virtualAddress);
      return true;
    }
  }
  return false;
}

bool PeImage::ParseResources(std::string* error) {
  if (m_dataDirCount <= kDirResource) return true;
  m_resourceRva = Get32(m_bytes, m_optOffset + kOptDirs + kDirResource * 8);
  m_resourceSize = Get32(m_bytes, m_optOffset + kOptDirs + kDirResource * 8 + 4);
  if (m_resourceRva == 0 || m_resourceSize == 0) return true;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    const Section& s = m_sections[i];
    if (m_resourceRva >= s.virtualAddress &&
        m_resourceRva < uint64_t{s.virtualAddress} + std::max(s.virtualSize, s.rawSize))
      m_resourceSection = static_cast<int>(i);
  }
  if (!RvaToOffset(m_resourceRva, kDirTableSize, &m_resourceFileOffset)) {
    *error = "the resource directory lies outside the file";
    return false;
  }
  // Only the bytes of the resource section's raw data are trusted below.
  const Section& s = m_sections[m_resourceSection];
  m_resourceSize = std::min<uint32_t>(m_resourceSize,
                                      s.rawPointer + s.rawSize - m_resourceFileOffset);
  m_parseVisits = 0;
  std::vector<ResourceKey> path;
  return ParseDirectory(0, 0, path, error);
}

bool PeImage::ReadKey(uint32_t nameField, ResourceKey* key, std::string* error) const {
  if (!(nameField & kHighBit)) {
    *key = ResourceKey::Id(static_cast<uint16_t>(nameField));
    return true;
  }
  const uint32_t at = nameField & ~kHighBit;
  if (uint64_t{at} + 2 > m_resourceSize) {
    *error = "a resource name lies outside the resource section";
    return false;
  }
  const uint16_t length = Get16(m_bytes, m_resourceFileOffset + at);
  if (uint64_t{at} + 2 + uint64_t{length} * 2 > m_resourceSize) {
    *error = "a resource name runs past the resource section";
    return false;
  }
  key->named = true;
  key->name.clear();
  for (uint16_t i = 0; i < length; ++i)
    key->name.push_back(Upper(Get16(m_bytes, m_resourceFileOffset + at + 2 + 2 * i)));
  return true;
}

bool PeImage::ParseDirectory(uint32_t offset, int depth, std::vector<ResourceKey>& path,
                             std::string* error) {
  if (++m_parseVisits > kMaxDirectoryVisits) {
    *error = "the resource directory is too large or loops";
    return false;
  }
  if (uint64_t{offset} + kDirTableSize > m_resourceSize) {
    *error = "a resource directory lies outside the resource section";
    return false;
  }
  const uint32_t table = m_resourceFileOffset + offset;
  const uint32_t count = uint32_t{Get16(m_bytes, table + 12)} + Get16(m_bytes, table + 14);
  if (uint64_t{offset} + kDirTableSize + uint64_t{count} * kDirEntrySize > m_resourceSize) {
    *error = "a resource directory's entries run past the resource section";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = table + kDirTableSize + i * kDirEntrySize;
    ResourceKey key;
    if (!ReadKey(Get32(m_bytes, entry), &key, error)) return false;
    const uint32_t target = Get32(m_bytes, entry + 4);
    path.push_back(key);
    if (target & kHighBit) {
      // Only type, name and language levels exist; a deeper subdirectory is damage.
      if (depth >= 2) {
        *error = "the resource directory is deeper than three levels";
        return false;
      }
      if (!ParseDirectory(target & ~kHighBit, depth + 1, path, error)) return false;
    } else {
      if (depth != 2) {
        *error = "a resource leaf sits above the language level";
        return false;
      }
      if (uint64_t{target} + kDataEntrySize > m_resourceSize) {
        *error = "a resource data entry lies outside the resource section";
        return false;
      }
      const uint32_t rva = Get32(m_bytes, m_resourceFileOffset + target);
      const uint32_t size = Get32(m_bytes, m_resourceFileOffset + target + 4);
      uint32_t dataOffset = 0;
      if (!RvaToOffset(rva, size, &dataOffset)) {
        *error = "a resource's data lie outside the file";
        return false;
      }
      ResourceData& data = m_resources[path[0]][path[1]][path[2]];
      data.bytes.assign(m_bytes.begin() + dataOffset, m_bytes.begin() + dataOffset + size);
      data.codePage = Get32(m_bytes, m_resourceFileOffset + target + 8);
    }
    path.pop_back();
  }
  return true;
}

std::vector<uint8_t> PeImage::BuildResourceSection(uint32_t sectionRva, uint32_t* holeAt,
                                                   uint32_t* holeSize) const {
  *holeAt = 0;
  *holeSize = 0;
  // Layout: every directory table (type level, then each name level, then
  // each language level), the data entries, the name strings, the data.
  uint32_t dirBytes = kDirTableSize + kDirEntrySize * static_cast<uint32_t>(m_resources.size());
  uint32_t leafCount = 0;
  for (const auto& [type, names] : m_resources) {
    dirBytes += kDirTableSize + kDirEntrySize * static_cast<uint32_t>(names.size());
    for (const auto& [name, langs] : names) {
      dirBytes += kDirTableSize + kDirEntrySize * static_cast<uint32_t>(langs.size());
      leafCount += static_cast<uint32_t>(langs.size());
    }
  }
  const uint32_t dataEntriesAt = dirBytes;
  uint32_t stringsAt = dataEntriesAt + leafCount * kDataEntrySize;
  std::vector<uint8_t> out(stringsAt, 0);

  std::map<std::u16string, uint32_t> stringOffsets;
  const auto nameField = [&](const ResourceKey& key) -> uint32_t {
    if (!key.named) return key.id;
    auto found = stringOffsets.find(key.name);
    if (found != stringOffsets.end()) return found->second | kHighBit;
    const uint32_t at = static_cast<uint32_t>(out.size());
    out.resize(at + 2 + 2 * key.name.size());
    Put16(out, at, static_cast<uint16_t>(key.name.size()));
    for (size_t i = 0; i < key.name.size(); ++i) Put16(out, at + 2 + 2 * static_cast<uint32_t>(i), key.name[i]);
    stringOffsets[key.name] = at;
    return at | kHighBit;
  };
  const auto writeTable = [&](uint32_t at, const auto& map) {
    uint16_t named = 0;
    for (const auto& item : map) named += item.first.named;
    Put16(out, at + 12, named);
    Put16(out, at + 14, static_cast<uint16_t>(map.size() - named));
  };

  struct PendingLeaf {
    uint32_t entryAt;
    const ResourceData* data;
  };
  std::vector<PendingLeaf> leaves;
  uint32_t nextTable = kDirTableSize + kDirEntrySize * static_cast<uint32_t>(m_resources.size());
  uint32_t nextLeaf = dataEntriesAt;
  writeTable(0, m_resources);
  uint32_t typeEntry = kDirTableSize;
  for (const auto& [type, names] : m_resources) {
    const uint32_t nameTable = nextTable;
    nextTable += kDirTableSize + kDirEntrySize * static_cast<uint32_t>(names.size());
    Put32(out, typeEntry, nameField(type));
    Put32(out, typeEntry + 4, nameTable | kHighBit);
    typeEntry += kDirEntrySize;
    writeTable(nameTable, names);
    uint32_t nameEntry = nameTable + kDirTableSize;
    for (const auto& [name, langs] : names) {
      const uint32_t langTable = nextTable;
      nextTable += kDirTableSize + kDirEntrySize * static_cast<uint32_t>(langs.size());
      Put32(out, nameEntry, nameField(name));
      Put32(out, nameEntry + 4, langTable | kHighBit);
      nameEntry += kDirEntrySize;
      writeTable(langTable, langs);
      uint32_t langEntry = langTable + kDirTableSize;
      for (const auto& [lang, data] : langs) {
        Put32(out, langEntry, nameField(lang));
        Put32(out, langEntry + 4, nextLeaf);
        leaves.push_back({nextLeaf, &data});
        nextLeaf += kDataEntrySize;
        langEntry += kDirEntrySize;
      }
    }
  }
  for (const PendingLeaf& leaf : leaves) {
    // Offsets in the section count the external data, which `out` lacks.
    const uint32_t at = AlignUp(static_cast<uint32_t>(out.size()) + *holeSize, 8);
    out.resize(at - *holeSize, 0);
    uint32_t size = static_cast<uint32_t>(leaf.data->bytes.size());
    if (leaf.data->externalSize) {
      *holeAt = static_cast<uint32_t>(out.size());
      *holeSize = size = leaf.data->externalSize;
    } else {
      out.insert(out.end(), leaf.data->bytes.begin(), leaf.data->bytes.end());
    }
    Put32(out, leaf.entryAt, sectionRva + at);
    Put32(out, leaf.entryAt + 4, size);
    Put32(out, leaf.entryAt + 8, leaf.data->codePage);
  }
  return out;
}

int PeImage::MovableRelocations(int lastInMemory, int lastInFile) const {
  const int next = m_resourceSection + 1;
  if (next != lastInMemory || next != lastInFile || m_dataDirCount <= kDirBaseRelocation) return -1;
  const Section& resources = m_sections[m_resourceSection];
  const Section& relocations = m_sections[next];
  const uint32_t rva = Get32(m_bytes, m_optOffset + kOptDirs + kDirBaseRelocation * 8);
  const uint32_t size = Get32(m_bytes, m_optOffset + kOptDirs + kDirBaseRelocation * 8 + 4);
  // Only a section that holds the relocation blocks and nothing else: code
  // may point at anything else by its address.
  if (rva != relocations.virtualAddress || size < relocations.virtualSize || relocations.rawSize == 0) return -1;
  if (relocations.rawPointer < resources.rawPointer + resources.rawSize) return -1;
  // Nothing else lies in the two sections' file or memory range, and no other
  // table of the image points into them.
  for (size_t i = 0; i < m_sections.size(); ++i) {
    const Section& s = m_sections[i];
    if (static_cast<int>(i) == m_resourceSection || static_cast<int>(i) == next) continue;
    if (s.virtualAddress >= resources.virtualAddress) return -1;
    if (s.rawSize && s.rawPointer + s.rawSize > resources.rawPointer) return -1;
  }
  for (uint32_t d = 0; d < m_dataDirCount; ++d) {
    if (d == kDirResource || d == kDirSecurity || d == kDirBaseRelocation) continue;
    const uint32_t at = Get32(m_bytes, m_optOffset + kOptDirs + d * 8);
    if (at >= resources.virtualAddress && Get32(m_bytes, m_optOffset + kOptDirs + d * 8 + 4)) return -1;
  }
  return next;
}

bool PeImage::Save(std::vector<uint8_t>* out, std::string* error) const {
  ImageParts parts;
  if (!SaveParts(&parts, error)) return false;
  if (parts.externalSize) {
    *error = "a resource's data is not at hand";
    return false;
  }
  std::vector<uint8_t> image = std::move(parts.head);
  image.insert(image.end(), parts.tail.begin(), parts.tail.end());
  Put32(image, parts.checksumOffset, ComputeChecksum(image, parts.checksumOffset));
  *out = std::move(image);
  return true;
}

bool PeImage::SaveParts(ImageParts* parts, std::string* error) const {
  size_t externals = 0;
  for (const auto& [type, names] : m_resources) {
    for (const auto& [name, langs] : names) {
      for (const auto& [lang, data] : langs) externals += data.externalSize != 0;
    }
  }
  if (externals > 1) {
    *error = "more than one resource with external data";
    return false;
  }
  // Where the sections end, in memory and in the file; what follows the last
  // section's raw data is the overlay.
  uint32_t imageEnd = 0, fileEnd = m_sizeOfHeaders;
  int lastInMemory = -1, lastInFile = -1;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    const Section& s = m_sections[i];
    const uint32_t vend = s.virtualAddress + std::max(s.virtualSize, s.rawSize);
    if (vend >= imageEnd) {
      imageEnd = vend;
      lastInMemory = static_cast<int>(i);
    }
    if (s.rawSize && s.rawPointer + s.rawSize >= fileEnd) {
      fileEnd = s.rawPointer + s.rawSize;
      lastInFile = static_cast<int>(i);
    }
  }
  fileEnd = std::min<uint32_t>(fileEnd, static_cast<uint32_t>(m_bytes.size()));

  uint32_t securityOffset = 0, securitySize = 0;
  if (m_dataDirCount > kDirSecurity) {
    securityOffset = Get32(m_bytes, m_optOffset + kOptDirs + kDirSecurity * 8);
    securitySize = Get32(m_bytes, m_optOffset + kOptDirs + kDirSecurity * 8 + 4);
  }
  std::vector<uint8_t> overlay(m_bytes.begin() + fileEnd, m_bytes.end());
  if (securitySize && securityOffset >= fileEnd && securityOffset <= m_bytes.size()) {
    // The certificate is the tail of the overlay; it signs the old image.
    overlay.resize(securityOffset - fileEnd);
  }

  const bool resourcesAtStart =
      m_resourceSection >= 0 && m_sections[m_resourceSection].virtualAddress == m_resourceRva;
  const bool replaceInPlace =
      resourcesAtStart && m_resourceSection == lastInMemory && m_resourceSection == lastInFile;
  const int moved = resourcesAtStart && !replaceInPlace ? MovableRelocations(lastInMemory, lastInFile) : -1;
  std::vector<Section> sections = m_sections;
  // In the room of the head laid out before, if any: a second layout of the
  // same image (the package's size known only once it is written) touches
  // no fresh memory.
  std::vector<uint8_t> image = std::move(parts->head);
  image.clear();
  Section section{};
  uint32_t sectionIndex;
  if (replaceInPlace || moved >= 0) {
    sectionIndex = static_cast<uint32_t>(m_resourceSection);
    section = m_sections[sectionIndex];
    image.assign(m_bytes.begin(), m_bytes.begin() + section.rawPointer);
    if (moved >= 0) {
      // The relocations take the old resources' place and table entry, the
      // new resources follow them in theirs.
      const Section& from = m_sections[moved];
      Section& relocations = sections[sectionIndex];
      relocations = from;
      relocations.virtualAddress = section.virtualAddress;
      relocations.rawPointer = section.rawPointer;
      image.insert(image.end(), m_bytes.begin() + from.rawPointer, m_bytes.begin() + from.rawPointer + from.rawSize);
      section.virtualAddress = AlignUp(relocations.virtualAddress + std::max(from.virtualSize, from.rawSize),
                                       m_sectionAlignment);
      section.rawPointer = AlignUp(static_cast<uint32_t>(image.size()), m_fileAlignment);
      image.resize(section.rawPointer, 0);
      sectionIndex = static_cast<uint32_t>(moved);
    }
  } else {
    sectionIndex = static_cast<uint32_t>(m_sections.size());
    const uint32_t headerEnd = m_sectionTableOffset + (sectionIndex + 1) * kSectionHeaderSize;
    uint32_t firstRaw = m_sizeOfHeaders;
    for (const Section& s : m_sections)
      if (s.rawSize) firstRaw = std::min(firstRaw, s.rawPointer);
    if (headerEnd > m_sizeOfHeaders || headerEnd > firstRaw) {
      *error = "no room in the PE headers for another section";
      return false;
    }
    std::memcpy(section.name, ".rsrc\0\0\0", 8);
    section.virtualAddress = AlignUp(imageEnd, m_sectionAlignment);
    section.rawPointer = AlignUp(fileEnd, m_fileAlignment);
    section.characteristics = kSectionDataCharacteristics;
    image.assign(m_bytes.begin(), m_bytes.begin() + fileEnd);
    image.resize(section.rawPointer, 0);
    sections.push_back(section);
  }
  uint32_t holeAt = 0, hole = 0;
  const std::vector<uint8_t> rsrc = BuildResourceSection(section.virtualAddress, &holeAt, &hole);
  if (uint64_t{section.rawPointer} + rsrc.size() + hole + m_fileAlignment > 0x7FFFFFFFu) {
    *error = "the program would be larger than 2 GiB";
    return false;
  }
  section.virtualSize = static_cast<uint32_t>(rsrc.size()) + hole;
  section.rawSize = AlignUp(section.virtualSize, m_fileAlignment);
  sections[sectionIndex] = section;
  const uint32_t holeInFile = section.rawPointer + holeAt;
  image.insert(image.end(), rsrc.begin(), rsrc.end());
  image.resize(section.rawPointer + section.rawSize - hole, 0);
  const uint32_t overlayShift = static_cast<uint32_t>(image.size()) + hole - fileEnd;
  image.insert(image.end(), overlay.begin(), overlay.end());

  const auto writeHeader = [&](uint32_t index) {
    const Section& s = sections[index];
    const uint32_t at = m_sectionTableOffset + index * kSectionHeaderSize;
    std::memcpy(&image[at], s.name, 8);
    Put32(image, at + 8, s.virtualSize);
    Put32(image, at + 12, s.virtualAddress);
    Put32(image, at + 16, s.rawSize);
    Put32(image, at + 20, s.rawPointer);
    Put32(image, at + 24, 0);
    Put32(image, at + 28, 0);
    Put32(image, at + 32, 0);
    Put32(image, at + 36, s.characteristics);
  };
  writeHeader(sectionIndex);
  const uint32_t coff = m_peOffset + 4;
  if (moved >= 0) {
    writeHeader(static_cast<uint32_t>(m_resourceSection));
    const uint32_t dir = m_optOffset + kOptDirs + kDirBaseRelocation * 8;
    Put32(image, dir, Get32(image, dir) - m_sections[moved].virtualAddress +
                          sections[m_resourceSection].virtualAddress);
  }
  if (sectionIndex == m_sections.size()) Put16(image, coff + kCoffSections, static_cast<uint16_t>(sectionIndex + 1));
  const uint32_t symbols = Get32(image, coff + kCoffSymbols);
  if (symbols >= fileEnd) Put32(image, coff + kCoffSymbols, symbols + overlayShift);

  uint32_t sizeOfImage = 0;
  for (const Section& s : sections)
    sizeOfImage = std::max(sizeOfImage, AlignUp(s.virtualAddress + std::max(s.virtualSize, s.rawSize),
                                                m_sectionAlignment));
  Put32(image, m_optOffset + kOptSizeOfImage, sizeOfImage);
  Put32(image, m_optOffset + kOptDirs + kDirResource * 8, section.virtualAddress);
  Put32(image, m_optOffset + kOptDirs + kDirResource * 8 + 4, section.virtualSize);
  if (m_dataDirCount > kDirSecurity) {
    Put32(image, m_optOffset + kOptDirs + kDirSecurity * 8, 0);
    Put32(image, m_optOffset + kOptDirs + kDirSecurity * 8 + 4, 0);
  }
  Put32(image, m_optOffset + kOptChecksum, 0);
  parts->checksumOffset = m_optOffset + kOptChecksum;
  parts->externalSize = hole;
  parts->tail.assign(image.begin() + holeInFile, image.end());
  image.resize(holeInFile);
  parts->head = std::move(image);
  return true;
}

void PeChecksum::Add(const uint8_t* data, size_t size) {
  const uint64_t fieldEnd = uint64_t{m_checksumOffset} + 4;
  while (size > 0) {
    if (m_position >= m_checksumOffset && m_position < fieldEnd) {
      ++data;
      --size;
      ++m_position;
      continue;
    }
    // The run up to the checksum field, or to the end.
    size_t run = size;
    if (m_position < m_checksumOffset) run = static_cast<size_t>(std::min<uint64_t>(run, m_checksumOffset - m_position));
    AddRun(data, run);
    data += run;
    size -= run;
    m_position += run;
  }
}

void PeChecksum::AddRun(const uint8_t* data, size_t size) {
  // Words are little-endian: an even position is a word's low byte.
  size_t i = 0;
  if ((m_position & 1) && size > 0) {
    m_sum += uint32_t{data[0]} << 8;
    i = 1;
  }
  // Four words at a time, summed in two 32-bit lanes that are emptied
  // before they can overflow (each takes at most 2 * 0xFFFF a step).
  constexpr unsigned kStepsPerFlush = 16384;
  uint64_t lanes = 0;
  unsigned steps = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x;
    std::memcpy(&x, data + i, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    lanes += (x & 0x0000FFFF0000FFFFull) + ((x >> 16) & 0x0000FFFF0000FFFFull);
    if (++steps == kStepsPerFlush) {
      m_sum += (lanes & 0xFFFFFFFFu) + (lanes >> 32);
      lanes = 0;
      steps = 0;
    }
  }
  m_sum += (lanes & 0xFFFFFFFFu) + (lanes >> 32);
  for (; i < size; ++i) m_sum += ((m_position + i) & 1) ? uint32_t{data[i]} << 8 : data[i];
}

uint32_t PeChecksum::Finish() const {
  uint64_t sum = m_sum;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + m_position);
}

uint32_t ComputeChecksum(const std::vector<uint8_t>& image, uint32_t checksumOffset) {
  uint64_t sum = 0;
  const size_t n = image.size();
  for (size_t i = 0; i < n; i += 2) {
    if (i == checksumOffset || i == checksumOffset + 2) continue;
    const uint32_t word = image[i] | (i + 1 < n ? image[i + 1] << 8 : 0);
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + n);
}

}  // namespace qxpe
