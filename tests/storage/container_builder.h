#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/format.h"
#include "storage/md5_block.h"

// Builds container images byte by byte, in whatever record order and with
// whatever ids a test needs, including ones no writer would produce.
class ContainerBuilder {
public:
  using Bytes = std::vector<uint8_t>;

  static Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
  static Bytes U32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
  }
  static Bytes Sized(const Bytes& data) {
    Bytes out = U32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
  static Bytes Text(const std::string& text) {
    Bytes chars(text.begin(), text.end());
    chars.push_back(0);
    return Sized(chars);
  }

  // One record exactly as stored: length, kind, parent, id, name length, name, value.
  static Bytes Record(uint8_t kind, uint32_t parent, uint32_t id, const std::string& name, const Bytes& value = {}) {
    Bytes out = U32(static_cast<uint32_t>(qxfmt::kRecFixedLength + name.size() + value.size()));
    out.push_back(kind);
    Append(out, U32(parent));
    Append(out, U32(id));
    Append(out, U16(static_cast<uint16_t>(name.size())));
    out.insert(out.end(), name.begin(), name.end());
    Append(out, value);
    return out;
  }

  ContainerBuilder& Add(const Bytes& record) {
    Append(m_records, record);
    ++m_count;
    if (m_lastId < IdOf(record)) m_lastId = IdOf(record);
    return *this;
  }
  ContainerBuilder& Add(uint8_t kind, uint32_t parent, uint32_t id, const std::string& name, const Bytes& value = {}) {
    return Add(Record(kind, parent, id, name, value));
  }
  // Overrides the header's record count (a lie, for the bounds tests).
  ContainerBuilder& Count(uint32_t count) {
    m_countOverride = count;
    m_hasOverride = true;
    return *this;
  }
  // Offset of the next record to be added.
  uint32_t NextOffset() const { return qxfmt::kRecordsOffset + static_cast<uint32_t>(m_records.size()); }

  // The plain container with a correct digest. The trailer bytes go between the
  // records and the tail magic (the indexed variant puts its index there).
  Bytes Build(const Bytes& trailer = {}, char variant = qxfmt::kPlainVariant) const {
    Bytes out(qxfmt::kMagic, qxfmt::kMagic + qxfmt::kMagicSize);
    out[qxfmt::kMagicVariantPos] = static_cast<uint8_t>(variant);
    out.resize(qxfmt::kRecordCountOffset, 0);
    Append(out, U32(m_hasOverride ? m_countOverride : m_count));
    Append(out, U32(m_lastId));
    Append(out, m_records);
    Append(out, trailer);
    out.insert(out.end(), qxfmt::kMagic, qxfmt::kMagic + qxfmt::kMagicSize);
    Seal(out);
    return out;
  }

  static void Seal(Bytes& image) {
    CQXF_MD5Block md5;
    CQXF_Mem digest;
    md5.SetInput(image.data() + qxfmt::kDigestedFrom, static_cast<uint32_t>(image.size() - qxfmt::kDigestedFrom));
    md5.SetOutput(&digest);
    md5.Process();
    std::memcpy(image.data() + qxfmt::kDigestOffset, digest.GetData(), qxfmt::kDigestSize);
  }

  static void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

private:
  static uint32_t IdOf(const Bytes& record) { return qxfmt::GetU32(record.data() + qxfmt::kRecIdOffset); }

  Bytes m_records;
  uint32_t m_count = 0;
  uint32_t m_lastId = 0;
  uint32_t m_countOverride = 0;
  bool m_hasOverride = false;
};
