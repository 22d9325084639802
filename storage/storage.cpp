#include "storage/storage.h"

#include <cstring>

#include "foundation/std_file.h"
#include "storage/format.h"
#include "storage/index_order.h"
#include "storage/md5_block.h"
#include "storage/record_walk.h"
#include "storage/work_array.h"
#include "storage/zip_block.h"

namespace {

// Containers must fit 32-bit signed file positions.
constexpr uint64_t kMaxContainerSize = 0x7FFFFFFFu;
// The next id may not reach the parent id that marks a top-level record.
constexpr uint32_t kLastUsableId = qxfmt::kTopLevelParent - 1;

bool IsPlainMagic(const uint8_t* p) { return std::memcmp(p, qxfmt::kMagic, qxfmt::kMagicSize) == 0; }

// The fixed first seven bytes, then the variant byte.
bool IsHeadMagic(const uint8_t* p, bool& indexed) {
  // The variant byte is left out of this comparison, so both variants get past it and the last
  // byte alone decides how OpenFile obtains its index. The indexed result means something only
  // when the answer is true.
  if (std::memcmp(p, qxfmt::kMagic, qxfmt::kMagicVariantPos) != 0) return false;
  indexed = p[qxfmt::kMagicVariantPos] == qxfmt::kIndexedVariant;
  return indexed || p[qxfmt::kMagicVariantPos] == qxfmt::kPlainVariant;
}

// Puts the value bytes that follow a record's name at out: the whole value
// of a fixed-size kind, the length field alone of a string or block (their
// bytes are written from where they are), nothing for folders and unknown
// kinds. Answers how many it put.
uint32_t PutFixedValue(uint8_t kind, const CQXF_Storage::Value& value, uint32_t size, uint8_t* out) {
  // This switch and FixedValueSize have to agree on each kind: AppendRecord sizes its buffer with
  // that function and SetValue writes as many bytes as it answers. Narrow kinds keep the low bits,
  // so integer 0x1234 put as a byte stores 0x34.
  switch (kind) {
    case qxfmt::kKindByte: out[0] = static_cast<uint8_t>(value.integer); break;
    case qxfmt::kKindWord: qxfmt::PutU16(out, static_cast<uint16_t>(value.integer)); break;
    case qxfmt::kKindDWord: qxfmt::PutU32(out, value.integer); break;
    case qxfmt::kKindDouble: {
      // Copying the bits avoids reading a double through an integer pointer and lets PutU64 lay
      // the bytes out.
      uint64_t bits;
      std::memcpy(&bits, &value.number, sizeof bits);
      qxfmt::PutU64(out, bits);
      break;
    }
    case qxfmt::kKindString:
    case qxfmt::kKindBlock: qxfmt::PutU32(out, size); break;
    default: break;
  }
  return qxfmt::FixedValueSize(kind);
}

}  // namespace

CQXF_Storage::~CQXF_Storage() {
  Close();
  // Close can return early with the plan's digest object still allocated; this frees it.
  DropPlan();
  // A commit that failed leaves the file open; it is released unwritten.
  if (m_file) {
    m_file->Close();
    delete m_file;
  }
}

// Works on the image it is handed and leaves the open container alone, so it can run before
// OpenMemory; neither open method calls it. The digest covers everything from kDigestedFrom to the
// end, tail magic included, and the size test also keeps the subtraction below from wrapping.
bool CQXF_Storage::VerifyDigest(const uint8_t* image, uint32_t size) {
  ClearError();
  if (!image || size <= qxfmt::kDigestedFrom) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  CQXF_MD5Block md5;
  CQXF_Mem digest;
  md5.SetInput(image + qxfmt::kDigestedFrom, size - qxfmt::kDigestedFrom);
  md5.SetOutput(&digest);
  if (!md5.Process()) {
    CopyError(md5);
    return false;
  }
  if (std::memcmp(digest.GetData(), image + qxfmt::kDigestOffset, qxfmt::kDigestSize) != 0) {
    SetError(qxerr::kDigestMismatch);
    return false;
  }
  return true;
}

// m_recordCount has to be set before this runs, because the walk is given that count.
// NoteDistinctPaths needs the finished index and refreshes the flag that AddToIndex relies on,
// which is why Delete comes back through here too.
bool CQXF_Storage::BuildIndexFromImage(const uint8_t* image, uint32_t size) {
  CQXF_RecordWalk walk;
  if (!walk.Build(image, size, m_recordCount, m_index)) {
    CopyError(walk);
    return false;
  }
  NoteDistinctPaths();
  return true;
}

bool CQXF_Storage::OpenMemory(const uint8_t* image, uint32_t size) {
  ClearError();
  if (!Close()) return false;
  m_mode = kRead;
  // The image is referenced, not copied: ReadAt takes values from it later, so the caller must
  // keep it alive and unchanged until Close.
  m_image = image;
  m_imageSize = size;
  // The size test comes before the tail test, which would otherwise compute an address in front of
  // a short image. Only the plain variant is accepted in memory.
  if (!image || size < qxfmt::kEmptyContainerSize || !IsPlainMagic(image) ||
      !IsPlainMagic(image + size - qxfmt::kTailMagicSize)) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  m_recordCount = qxfmt::GetU32(image + qxfmt::kRecordCountOffset);
  m_lastId = qxfmt::GetU32(image + qxfmt::kLastIdOffset);
  if (!BuildIndexFromImage(image, size)) return false;
  m_open = true;
  return true;
}

bool CQXF_Storage::OpenFile(const CQXF_String& path, uint16_t mode) {
  ClearError();
  if (!Close()) return false;
  m_mode = mode;
  m_file = new CQXF_StdFile;
  if (!m_file) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  const int fileMode = mode == kCreate   ? CQXF_StdFile::kModeCreate
                       : mode == kRead   ? CQXF_StdFile::kModeRead
                                         : CQXF_StdFile::kModeUpdate;
  if (!m_file->Open(path, fileMode)) {
    CopyError(*m_file);
    return false;
  }
  return StartOnFile(mode);
}

bool CQXF_Storage::CreateOnStream(std::FILE* stream) {
  ClearError();
  if (!Close()) {
    if (stream) std::fclose(stream);
    return false;
  }
  m_mode = kCreate;
  m_file = new CQXF_StdFile;
  if (!m_file) {
    if (stream) std::fclose(stream);
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  if (!m_file->Adopt(stream, CQXF_StdFile::kModeCreate)) {
    CopyError(*m_file);
    return false;
  }
  return StartOnFile(kCreate);
}

bool CQXF_Storage::StartOnFile(uint16_t mode) {
  const int32_t size = m_file->GetSize();
  if (size < 0) {
    CopyError(*m_file);
    return false;
  }
  if (size == 0) {
    if (mode == kRead) {
      SetError(qxerr::kInvalidArgument);
      return false;
    }
    uint8_t empty[qxfmt::kEmptyContainerSize] = {};
    std::memcpy(empty, qxfmt::kMagic, qxfmt::kMagicSize);
    std::memcpy(empty + qxfmt::kRecordsOffset, qxfmt::kMagic, qxfmt::kMagicSize);
    if (!WriteAt(0, empty, sizeof empty)) return false;
    if (!m_file->Flush()) {
      CopyError(*m_file);
      return false;
    }
    m_recordCount = 0;
    m_lastId = 0;
    m_modified = true;
    m_open = true;
    return true;
  }

  CQXF_Mem image;
  if (!ReadWholeFile(image)) return false;
  const uint8_t* bytes = image.GetData();
  const uint32_t n = image.GetSize();
  bool indexed = false;
  if (n < qxfmt::kEmptyContainerSize || !IsHeadMagic(bytes, indexed) ||
      !IsPlainMagic(bytes + n - qxfmt::kTailMagicSize)) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  m_indexed = indexed;
  m_recordCount = qxfmt::GetU32(bytes + qxfmt::kRecordCountOffset);
  m_lastId = qxfmt::GetU32(bytes + qxfmt::kLastIdOffset);
  if (!(indexed ? ReadStoredIndex(bytes, n) : BuildIndexFromImage(bytes, n))) return false;
  m_open = true;
  return true;
}

// The layout read here is records, packed index block, trailer, with the block's size at the start
// of the trailer. Entries are added in their stored order and not sorted afterwards, so lookups
// depend on the order in which the block holds them.
bool CQXF_Storage::ReadStoredIndex(const uint8_t* image, uint32_t size) {
  m_index.Clear();
  if (size < qxfmt::kRecordsOffset + qxfmt::kIndexTrailerSize) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  const uint32_t indexEnd = size - qxfmt::kIndexTrailerSize;
  const uint32_t blockSize = qxfmt::GetU32(image + indexEnd);
  // The first test must pass before the second subtracts blockSize, or the difference would wrap.
  // The second bounds the record count by the room the records have, so that an absurd count is
  // refused before Reserve is asked for memory.
  if (blockSize > indexEnd - qxfmt::kRecordsOffset ||
      m_recordCount > (indexEnd - blockSize - qxfmt::kRecordsOffset) / qxfmt::kRecHeaderSize) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  const uint32_t recordsEnd = indexEnd - blockSize;
  CQXF_ZipBlock unpack;
  CQXF_Mem entries;
  unpack.SetInput(image + recordsEnd, blockSize);
  unpack.SetOutput(&entries);
  unpack.SetMode(CQXF_ZipBlock::kUnpack);
  if (!unpack.Process()) {
    CopyError(unpack);
    return false;
  }
  const uint8_t* p = entries.GetData();
  const uint32_t total = entries.GetSize();
  if (!m_index.Reserve(m_recordCount, total)) {
    CopyError(m_index);
    return false;
  }
  uint32_t pos = 0;
  // Each entry is a 16-bit path length, the path bytes and a 32-bit record offset. Success means
  // landing exactly on total: a leftover too small for a length field stops short of it, and a bad
  // entry sets pos to total + 1, so one test after the loop catches both.
  while (pos < total) {
    if (total - pos < qxfmt::kIndexPathLengthSize) break;
    const uint32_t length = qxfmt::GetU16(p + pos);
    pos += qxfmt::kIndexPathLengthSize;
    if (length > qxfmt::kMaxIndexPathLength || total - pos < length + qxfmt::kIndexOffsetSize) {
      pos = total + 1;
      break;
    }
    const uint32_t offset = qxfmt::GetU32(p + pos + length);
    // The entry must name a whole record before the index block.
    if (offset < qxfmt::kRecordsOffset || CQXF_RecordWalk::CheckRecord(image, offset, recordsEnd) == 0) {
      pos = total + 1;
      break;
    }
    if (!m_index.Add(reinterpret_cast<const char*>(p + pos), length, offset)) {
      CopyError(m_index);
      return false;
    }
    pos += length + qxfmt::kIndexOffsetSize;
  }
  if (pos != total) {
    m_index.Clear();
    SetError(qxerr::kNotContainer);
    return false;
  }
  return true;
}

bool CQXF_Storage::Close() {
  if (m_file && m_modified) {
    uint8_t digest[CQXF_MD5Block::kDigestSize];
    const bool planKept = m_plannedDigest && m_feedPlannedDigest && m_recordCount == m_plannedRecords &&
                          m_lastId == m_plannedRecords;
    if (planKept) {
      if (!SettlePlan()) return false;
    } else {
      DropPlan();
      if (m_settleFailed) return false;
    }
    if (!m_file->Flush()) {
      CopyError(*m_file);
      return false;
    }
    if (planKept) {
      m_plannedDigest->Update(reinterpret_cast<const uint8_t*>(qxfmt::kMagic), qxfmt::kTailMagicSize);
      m_plannedDigest->Final(digest);
      DropPlan();
    } else if (!DigestFile(digest)) {
      return false;
    }
    if (!WriteAt(0, qxfmt::kMagic, qxfmt::kMagicSize) || !WriteAt(qxfmt::kDigestOffset, digest, qxfmt::kDigestSize)) {
      return false;
    }
  }
  // The digest is on disk only once the stream has let go of it.
  if (m_file && m_modified && !m_file->Flush()) {
    CopyError(*m_file);
    return false;
  }
  bool closed = true;
  if (m_file) {
    if (!m_file->Close()) {
      CopyError(*m_file);
      closed = false;
    }
    delete m_file;
    m_file = nullptr;
  }
  m_image = nullptr;
  m_imageSize = 0;
  m_recordCount = 0;
  m_lastId = 0;
  m_mode = 0;
  m_modified = false;
  m_indexed = false;
  m_distinctPaths = true;
  m_open = false;
  m_index.Clear();
  DropPlan();
  m_settleFailed = false;
  return closed;
}

bool CQXF_Storage::PlanAppends(uint32_t records) {
  DropPlan();
  // A plan needs a container just created and still without records, because its digest starts
  // from scratch and assumes that the ids run from 1 to the planned number.
  if (!m_open || !m_file || m_mode != kCreate || m_recordCount != 0 || m_lastId != 0 || records == 0 ||
      records >= kLastUsableId) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  m_plannedDigest = new CQXF_MD5Block;
  if (!m_plannedDigest) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  // The digest starts with the counters as they will stand when the plan is done.
  uint8_t counters[8];
  qxfmt::PutU32(counters, records);
  qxfmt::PutU32(counters + 4, records);
  m_plannedDigest->Update(counters, sizeof counters);
  m_plannedRecords = records;
  // A new container holds its head and its tail magic; records go in place of the tail.
  const int32_t size = m_file->GetSize();
  if (size < static_cast<int32_t>(qxfmt::kEmptyContainerSize) || !SeekFile(size - qxfmt::kTailMagicSize)) {
    DropPlan();
    if (size < 0) CopyError(*m_file);
    return false;
  }
  // This is where the next record goes. It moves forward with each append, and a value of 0 means
  // that no tail and counters are owed to the file.
  m_plannedEnd = static_cast<uint32_t>(size) - qxfmt::kTailMagicSize;
  return true;
}

// Pays what planned appends left out: the tail magic behind the last record and the counters in
// the head. It can be called repeatedly, since m_plannedEnd is cleared on the first call and later
// calls do nothing.
bool CQXF_Storage::SettlePlan() {
  if (m_plannedEnd == 0 || !m_file) return true;
  const bool settled = WriteAt(m_plannedEnd, qxfmt::kMagic, qxfmt::kTailMagicSize) && WriteCounters();
  m_plannedEnd = 0;
  m_plannedFolders.Clear();
  // Callers of DropPlan get no result, so the failure is kept here. AppendRecord refuses to go on
  // while it is set, and Close gives up when it finds it after dropping a plan.
  if (!settled) m_settleFailed = true;
  return settled;
}

void CQXF_Storage::DropPlan() {
  SettlePlan();
  delete m_plannedDigest;
  m_plannedDigest = nullptr;
  m_plannedRecords = 0;
  m_feedPlannedDigest = true;
}

bool CQXF_Storage::FolderId(const CQXF_String& path, uint32_t& id) {
  uint32_t at = 0;
  if (m_plannedDigest) {
    // Every record is one the plan appended: the folders are known by their offsets.
    if (FindRecord(path, at)) {
      // Entries hold the record offset in the upper 32 bits and the id in the lower, and appends
      // go to rising offsets, so the list is sorted and can be halved. Taking the id from memory
      // also spares a read that would move the stream away from the append position.
      uint32_t low = 0, high = m_plannedFolders.GetCount();
      while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if ((m_plannedFolders.GetAt(mid) >> 32) < at) low = mid + 1;
        else high = mid;
      }
      if (low < m_plannedFolders.GetCount() && (m_plannedFolders.GetAt(low) >> 32) == at) {
        id = static_cast<uint32_t>(m_plannedFolders.GetAt(low));
        return true;
      }
    }
    SetError(qxerr::kBadParent);
    return false;
  }
  // The kind is checked first because a value record has an id too and would otherwise be accepted
  // as a parent.
  if (GetType(path) != qxfmt::kKindFolder) {
    SetError(qxerr::kBadParent);
    return false;
  }
  uint8_t bytes[4];
  if (!FindRecord(path, at) || !ReadAt(at + qxfmt::kRecIdOffset, bytes, sizeof bytes)) return false;
  id = qxfmt::GetU32(bytes);
  return true;
}

bool CQXF_Storage::DigestFile(uint8_t digest[CQXF_MD5Block::kDigestSize]) {
  const int32_t size = m_file->GetSize();
  if (size < 0) {
    CopyError(*m_file);
    return false;
  }
  if (static_cast<uint32_t>(size) <= qxfmt::kDigestedFrom) {
    SetError(qxerr::kNotContainer);
    return false;
  }
  // Read back in pieces: a package may be far larger than what the digest
  // needs to hold at once.
  constexpr uint32_t kPiece = 256u << 10;
  CQXF_Mem piece;
  if (!piece.Alloc(kPiece)) {
    CopyError(piece);
    return false;
  }
  CQXF_MD5Block md5;
  if (!SeekFile(qxfmt::kDigestedFrom)) return false;
  // One seek is enough, as each read continues where the last one stopped. A remainder of 600 KiB
  // is taken as 256, 256 and 88 KiB.
  for (uint32_t left = static_cast<uint32_t>(size) - qxfmt::kDigestedFrom; left > 0;) {
    const uint32_t n = left < kPiece ? left : kPiece;
    if (!Transferred(m_file->Read(n, piece.GetData()), n, qxerr::kFileRead)) return false;
    md5.Update(piece.GetData(), n);
    left -= n;
  }
  md5.Final(digest);
  return true;
}

bool CQXF_Storage::ReadWholeFile(CQXF_Mem& image) {
  const int32_t size = m_file->GetSize();
  if (size < 0) {
    CopyError(*m_file);
    return false;
  }
  if (size == 0) {
    image.Free();
    return true;
  }
  if (!image.Alloc(static_cast<uint32_t>(size))) {
    CopyError(image);
    return false;
  }
  return ReadAt(0, image.GetData(), static_cast<uint32_t>(size));
}

bool CQXF_Storage::ReadAt(uint32_t offset, void* data, uint32_t size) {
  if (!m_file) {
    // The offset is checked before it is subtracted, so the remaining room cannot wrap and offset
    // plus size is never formed.
    if (!m_image || offset > m_imageSize || size > m_imageSize - offset) {
      SetError(qxerr::kNotContainer);
      return false;
    }
    std::memcpy(data, m_image + offset, size);
    return true;
  }
  if (size == 0) return true;
  return SeekFile(offset) && Transferred(m_file->Read(size, data), size, qxerr::kFileRead);
}

bool CQXF_Storage::WriteAt(uint32_t offset, const void* data, uint32_t size) {
  return SeekFile(offset) && Transferred(m_file->Write(size, data), size, qxerr::kFileWrite);
}

bool CQXF_Storage::SeekFile(uint32_t offset) {
  if (offset > kMaxContainerSize) {
    SetError(qxerr::kFileSeek);
    return false;
  }
  // Set even if the seek then fails: a planned append may skip its own seek only while nothing has
  // moved the stream, and ReadAt and WriteAt both pass through here.
  m_streamMoved = true;
  if (m_file->Seek(static_cast<int32_t>(offset)) < 0) {
    CopyError(*m_file);
    return false;
  }
  return true;
}

// Tells two failures apart: a negative count means the file object holds the error, which is
// copied, while a short count has no error of its own and gets the code the caller passed.
bool CQXF_Storage::Transferred(int32_t done, uint32_t size, uint16_t shortCode) {
  if (done < 0) {
    CopyError(*m_file);
    return false;
  }
  if (static_cast<uint32_t>(done) != size) {
    SetError(shortCode);
    return false;
  }
  return true;
}

bool CQXF_Storage::FindRecord(const CQXF_String& path, uint32_t& offset) {
  // A closed storage answers like one that lacks the path, with kNoSuchPath.
  const int32_t found = m_open ? m_index.Find(path.GetBuffer(), path.GetLength()) : -1;
  if (found < 0) {
    SetError(qxerr::kNoSuchPath);
    return false;
  }
  offset = m_index.GetOffset(static_cast<uint32_t>(found));
  return true;
}

// Reads the record in up to two steps: the fixed header, which gives the kind and, through the
// name length, the place of the value, then the fixed bytes of the value. For strings and blocks
// these are just the length, so a large block is located without being loaded.
uint8_t CQXF_Storage::ReadValue(const CQXF_String& path, Located& where) {
  if (!FindRecord(path, where.offset)) return qxfmt::kKindMissing;
  uint8_t head[qxfmt::kRecHeaderSize];
  if (!ReadAt(where.offset, head, sizeof head)) return qxfmt::kKindMissing;
  where.kind = head[qxfmt::kRecKindOffset];
  where.valueOffset = where.offset + qxfmt::kRecNameOffset + qxfmt::GetU16(head + qxfmt::kRecNameLengthOffset);
  const uint32_t fixed = qxfmt::FixedValueSize(where.kind);
  if (fixed && !ReadAt(where.valueOffset, where.fixed, fixed)) return qxfmt::kKindMissing;
  if (qxfmt::HasLengthField(where.kind)) where.length = qxfmt::GetU32(where.fixed);
  return where.kind;
}

// kKindMissing covers both an absent path and a failed read; callers that must tell them apart
// look for kNoSuchPath in the error.
uint8_t CQXF_Storage::GetType(const CQXF_String& path) {
  uint32_t offset = 0;
  uint8_t kind = 0;
  if (!FindRecord(path, offset) || !ReadAt(offset + qxfmt::kRecKindOffset, &kind, 1)) return qxfmt::kKindMissing;
  return kind;
}

// Common entry of the typed getters. A missing path or another kind is reported before the getter
// touches its output argument, and no conversion between kinds takes place.
bool CQXF_Storage::ReadKind(const CQXF_String& path, uint8_t kind, Located& where) {
  ClearError();
  const uint8_t stored = ReadValue(path, where);
  if (stored == qxfmt::kKindMissing) return false;
  if (stored != kind) {
    SetError(qxerr::kWrongKind);
    return false;
  }
  return true;
}

bool CQXF_Storage::GetByte(const CQXF_String& path, uint8_t& value) {
  Located where;
  if (!ReadKind(path, qxfmt::kKindByte, where)) return false;
  value = where.fixed[0];
  return true;
}

bool CQXF_Storage::GetWord(const CQXF_String& path, uint16_t& value) {
  Located where;
  if (!ReadKind(path, qxfmt::kKindWord, where)) return false;
  value = qxfmt::GetU16(where.fixed);
  return true;
}

bool CQXF_Storage::GetDWord(const CQXF_String& path, uint32_t& value) {
  Located where;
  if (!ReadKind(path, qxfmt::kKindDWord, where)) return false;
  value = qxfmt::GetU32(where.fixed);
  return true;
}

bool CQXF_Storage::GetDouble(const CQXF_String& path, double& value) {
  Located where;
  if (!ReadKind(path, qxfmt::kKindDouble, where)) return false;
  const uint64_t bits = qxfmt::GetU64(where.fixed);
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool CQXF_Storage::GetString(const CQXF_String& path, CQXF_String& value) {
  Located where;
  if (!ReadKind(path, qxfmt::kKindString, where)) return false;
  // No writer stores a length of 0 (there is no room for the NUL); it reads
  // as the empty string.
  const uint32_t length = where.length;
  // The stored length counts the NUL. For "hello" it is 6: the string is set to 5 characters, 6
  // bytes are read, and index 5 receives the terminator.
  char* chars = value.SetLength(length ? length - 1 : 0);
  if (!chars) {
    CopyError(value);
    return false;
  }
  if (length == 0) return true;
  if (!ReadAt(where.valueOffset + qxfmt::kValueLengthFieldSize, chars, length)) return false;
  // The stored NUL lands on the string's own; a value that lacks it must not
  // leave the string unterminated.
  chars[length - 1] = 0;
  return true;
}

bool CQXF_Storage::GetBlock(const CQXF_String& path, CQXF_Mem& value) {
  Located where;
  if (!ReadKind(path, qxfmt::kKindBlock, where)) return false;
  if (where.length == 0) {
    value.Free();
    return true;
  }
  if (!value.Alloc(where.length)) {
    CopyError(value);
    return false;
  }
  return ReadAt(where.valueOffset + qxfmt::kValueLengthFieldSize, value.GetData(), where.length);
}

bool CQXF_Storage::GetBlockPart(const CQXF_String& path, uint32_t offset, uint32_t size,
                                uint8_t* data, uint32_t& stored) {
  Located where;
  if (!ReadKind(path, qxfmt::kKindBlock, where)) return false;
  // Set before the range is checked, so a caller learns the block's full length even when its
  // range is refused, and can ask for 0 bytes at offset 0 just to get it.
  stored = where.length;
  if (offset > where.length || size > where.length - offset) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  if (size == 0) return true;
  return ReadAt(where.valueOffset + qxfmt::kValueLengthFieldSize + offset, data, size);
}

bool CQXF_Storage::CanWrite() {
  if (!m_open) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  // The stored path index of an indexed file is not maintained by writes, so
  // such a file is only ever read.
  if (!m_file || m_mode == kRead || m_indexed) {
    SetError(qxerr::kReadOnly);
    return false;
  }
  return true;
}

bool CQXF_Storage::SplitPath(const CQXF_String& path, CQXF_String& parent, CQXF_String& name) {
  // The result is used as the number of characters behind the separator. For "a>bc" it is 2: the
  // name is the right 2 characters, "bc", and the parent the left 4 - 2 - 1 = 1, "a".
  const int32_t after = path.Find(">", 0, false);
  if (after < 0) {
    name = path;
    parent = "";
    return true;
  }
  const uint32_t k = static_cast<uint32_t>(after);
  name = path.Right(k);
  parent = path.Left(path.GetLength() - k - 1);
  // A path that starts with ">" names no parent and could never be found
  // again once the index is rebuilt from the records.
  return !parent.IsEmpty();
}

// Count and last id lie side by side and go out in one write. During a plan the values in the file
// lag behind the members until SettlePlan calls this.
bool CQXF_Storage::WriteCounters() {
  uint8_t counters[8];
  qxfmt::PutU32(counters, m_recordCount);
  qxfmt::PutU32(counters + 4, m_lastId);
  return WriteAt(qxfmt::kRecordCountOffset, counters, sizeof counters);
}

// Puts the whole index in order again by computing a permutation from the keys and applying it in
// one step. AddToIndex needs it only when equal paths exist.
bool CQXF_Storage::SortIndex() {
  const uint32_t n = m_index.GetCount();
  CQXF_WorkArray<CQXF_IndexOrder::Key> keys;
  CQXF_WorkArray<uint32_t> order;
  if (!keys.Alloc(n) || !order.Alloc(n)) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) keys[i] = m_index.GetKey(i);
  CQXF_IndexOrder sorter;
  if (!sorter.Compute(keys.Get(), n, order.Get())) {
    CopyError(sorter);
    return false;
  }
  // The paths stay where they are; only the entries naming them are reordered.
  if (!m_index.Reorder(order.Get())) {
    CopyError(m_index);
    return false;
  }
  return true;
}

bool CQXF_Storage::AppendRecord(uint8_t kind, const CQXF_String& path, const Value& value, uint32_t size) {
  CQXF_String parent, name;
  if (!SplitPath(path, parent, name) || name.IsEmpty() || name.GetLength() > qxfmt::kMaxNameLength) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  // A plan holds only while the records it announced are all there are.
  if (m_plannedDigest && m_recordCount >= m_plannedRecords) DropPlan();
  if (m_settleFailed) {
    SetError(qxerr::kFileWrite);
    return false;
  }
  uint32_t parentId = qxfmt::kTopLevelParent;
  if (!parent.IsEmpty() && !FolderId(parent, parentId)) return false;
  const bool sized = qxfmt::HasLengthField(kind);
  if ((sized && size && !value.data) || m_lastId >= kLastUsableId) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  const uint64_t valueBytes = qxfmt::FixedValueSize(kind) + (sized ? uint64_t{size} : 0);
  const uint64_t recordLength = qxfmt::kRecFixedLength + name.GetLength() + valueBytes;
  const bool planned = m_plannedDigest != nullptr;
  const int32_t fileSize = planned ? static_cast<int32_t>(m_plannedEnd + qxfmt::kTailMagicSize) : m_file->GetSize();
  if (fileSize < 0) {
    CopyError(*m_file);
    return false;
  }
  if (uint64_t{static_cast<uint32_t>(fileSize)} + qxfmt::kRecLengthFieldSize + recordLength > kMaxContainerSize) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  const uint32_t position = static_cast<uint32_t>(fileSize) - qxfmt::kTailMagicSize;
  // Everything up to the variable bytes of the value is prepared here; those
  // (a whole file's packed block, say) are written from where they are.
  const bool variable = sized && size;
  const uint32_t headLength =
      static_cast<uint32_t>(qxfmt::kRecLengthFieldSize + recordLength - (variable ? size : 0));
  CQXF_Mem head;
  uint8_t* p = head.AllocZero(headLength + qxfmt::kTailMagicSize);
  if (!p) {
    CopyError(head);
    return false;
  }
  const uint32_t id = m_lastId + 1;
  qxfmt::PutU32(p + qxfmt::kRecLengthOffset, static_cast<uint32_t>(recordLength));
  p[qxfmt::kRecKindOffset] = kind;
  qxfmt::PutU32(p + qxfmt::kRecParentOffset, parentId);
  qxfmt::PutU32(p + qxfmt::kRecIdOffset, id);
  qxfmt::PutU16(p + qxfmt::kRecNameLengthOffset, static_cast<uint16_t>(name.GetLength()));
  std::memcpy(p + qxfmt::kRecNameOffset, name.GetBuffer(), name.GetLength());
  PutFixedValue(kind, value, size, p + qxfmt::kRecNameOffset + name.GetLength());
  std::memcpy(p + headLength, qxfmt::kMagic, qxfmt::kMagicSize);
  bool written;
  if (planned) {
    // The stream stands where the record goes, unless something was read since.
    written = (!m_streamMoved || SeekFile(position)) &&
              Transferred(m_file->Write(headLength, p), headLength, qxerr::kFileWrite) &&
              (!variable || Transferred(m_file->Write(size, value.data), size, qxerr::kFileWrite));
    const uint64_t folder = (uint64_t{position} << 32) | id;
    if (written && kind == qxfmt::kKindFolder && m_plannedFolders.Add(folder) < 0) {
      CopyError(m_plannedFolders);
      written = false;
    }
    if (!written) {
      // A plan holds only while every record lands whole right after the last.
      m_plannedEnd = 0;
      DropPlan();
      m_settleFailed = true;
      return false;
    }
    m_streamMoved = false;
    m_plannedEnd = position + headLength + (variable ? size : 0);
    if (m_feedPlannedDigest) {
      m_plannedDigest->Update(p, headLength);
      if (variable) m_plannedDigest->Update(static_cast<const uint8_t*>(value.data), size);
    }
  } else {
    written = variable ? WriteAt(position, p, headLength) &&
                             Transferred(m_file->Write(size, value.data), size, qxerr::kFileWrite) &&
                             Transferred(m_file->Write(qxfmt::kTailMagicSize, p + headLength),
                                         qxfmt::kTailMagicSize, qxerr::kFileWrite)
                       : WriteAt(position, p, headLength + qxfmt::kTailMagicSize);
    if (!written) return false;
  }
  m_lastId = id;
  ++m_recordCount;
  m_modified = true;
  if (!planned) {
    if (!WriteCounters()) return false;
    if (!m_file->Flush()) {
      CopyError(*m_file);
      return false;
    }
  }
  return AddToIndex(path, position);
}

bool CQXF_Storage::AddToIndex(const CQXF_String& path, uint32_t offset) {
  const uint32_t n = m_index.GetCount();
  if (!m_index.Add(path.GetBuffer(), path.GetLength(), offset)) {
    CopyError(m_index);
    return false;
  }
  // Where no two paths are equal (the new one was looked up and is missing),
  // the index order is simply ascending, and the new entry slides into its
  // place. Among equal paths only the whole order decides.
  if (!m_distinctPaths) return SortIndex();
  // The first n entries are still sorted and the new one sits at n. If it belongs between the
  // first and second of three, LowerBound answers 1 and the entry moves there.
  m_index.MoveLastTo(m_index.LowerBound(m_index.GetKey(n), n));
  return true;
}

void CQXF_Storage::NoteDistinctPaths() {
  m_distinctPaths = true;
  // Looking at neighbours is enough because the index order puts equal paths next to each other.
  // For "a>x" and "a>y" the backward comparison stops at the last character; two copies of "a>x"
  // run down to 0 and clear the flag.
  for (uint32_t i = 1; i < m_index.GetCount() && m_distinctPaths; ++i) {
    const uint32_t length = m_index.GetLength(i);
    if (m_index.GetLength(i - 1) != length) continue;
    // Neighbours share their folder's path; they differ, if at all, at the end.
    const char* a = m_index.GetText(i - 1);
    const char* b = m_index.GetText(i);
    uint32_t k = length;
    while (k > 0 && a[k - 1] == b[k - 1]) --k;
    if (k == 0) m_distinctPaths = false;
  }
}

bool CQXF_Storage::CreateFolder(const CQXF_String& path) {
  if (!CanWrite()) return false;
  ClearError();
  if (GetType(path) != qxfmt::kKindMissing) {
    SetError(qxerr::kPathExists);
    return false;
  }
  // GetType also answers kKindMissing when a read fails. Only a true miss may lead to an append,
  // or an existing path could get a second record.
  if (GetError() != qxerr::kNoSuchPath) return false;
  ClearError();
  return AppendRecord(qxfmt::kKindFolder, path, Value{}, 0);
}

bool CQXF_Storage::SetValue(uint8_t kind, uint32_t size, const CQXF_String& path, const Value& value) {
  if (!CanWrite()) return false;
  ClearError();
  // Neither is a kind a record can be given: one hides it, the other is the
  // kind query's answer for a missing path.
  if (kind == qxfmt::kKindDeleted || kind == qxfmt::kKindMissing) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  // A folder carries no value, so the arguments for it are ignored, and an existing path is an
  // error here instead of being overwritten.
  if (kind == qxfmt::kKindFolder) return CreateFolder(path);
  Located where;
  const uint8_t stored = ReadValue(path, where);
  if (stored == qxfmt::kKindMissing) {
    if (GetError() != qxerr::kNoSuchPath) return false;
    ClearError();
    return AppendRecord(kind, path, value, size);
  }
  if (stored != kind) {
    // The old record is marked deleted and the call starts over; the path is now missing, so the
    // second round appends. If the old record was a folder, everything below it goes too.
    if (!Delete(path)) return false;
    return SetValue(kind, size, path, value);
  }
  const bool sized = qxfmt::HasLengthField(kind);
  if (sized) {
    if (size && !value.data) {
      SetError(qxerr::kInvalidArgument);
      return false;
    }
    // A longer string or block does not fit the old one's place.
    if (where.length < size) {
      if (!Delete(path)) return false;
      return SetValue(kind, size, path, value);
    }
  }
  uint8_t bytes[8];
  // The length field takes the new size while the record's own length stays. After 10 bytes are
  // replaced by 4, the other 6 remain unused, and a later value of 8 is compared with 4 and so
  // appended as a new record.
  const uint32_t count = PutFixedValue(kind, value, size, bytes);
  if (count == 0) return true;  // an unknown kind carries no value to change
  if (!WriteAt(where.valueOffset, bytes, count) ||
      (sized && size && !WriteAt(where.valueOffset + qxfmt::kValueLengthFieldSize, value.data, size))) {
    return false;
  }
  m_modified = true;
  // The plan's digest has already taken in the old bytes and cannot be corrected, so Close has to
  // digest the file anew.
  DropPlan();
  return true;
}

bool CQXF_Storage::SetString(const CQXF_String& path, const CQXF_String& value) {
  Value v;
  v.data = value.GetBuffer();
  // One more than the text length, so the NUL is stored with it and an empty string has length 1.
  return SetValue(qxfmt::kKindString, value.GetLength() + 1, path, v);
}

bool CQXF_Storage::SetDWord(const CQXF_String& path, uint32_t value) {
  Value v;
  v.integer = value;
  return SetValue(qxfmt::kKindDWord, 0, path, v);
}

bool CQXF_Storage::SetDouble(const CQXF_String& path, double value) {
  Value v;
  v.number = value;
  return SetValue(qxfmt::kKindDouble, 0, path, v);
}

bool CQXF_Storage::SetBlock(const CQXF_String& path, const uint8_t* data, uint32_t size) {
  Value v;
  v.data = data;
  return SetValue(qxfmt::kKindBlock, size, path, v);
}

bool CQXF_Storage::Delete(const CQXF_String& path) {
  // A closed storage skips this check so that the lookup below reports a missing path and not an
  // invalid argument.
  if (m_open && !CanWrite()) return false;
  ClearError();
  uint32_t offset = 0;
  if (!FindRecord(path, offset)) return false;
  const uint32_t length = path.GetLength();
  const uint8_t deleted = qxfmt::kKindDeleted;
  // Records are hidden by overwriting their kind byte; they keep their place and the file does not
  // shrink. The index stays untouched during the loop, so its offsets remain valid until it is
  // rebuilt.
  for (uint32_t i = 0; i < m_index.GetCount(); ++i) {
    const uint32_t entryLength = m_index.GetLength(i);
    const char* entry = m_index.GetText(i);
    const bool prefixed = entryLength >= length && (length == 0 || std::memcmp(entry, path.GetBuffer(), length) == 0);
    const bool same = prefixed && entryLength == length;
    // The separator test keeps siblings with a common beginning apart: deleting "a" takes "a>b"
    // along but not "ab".
    const bool below = prefixed && entryLength > length && entry[length] == qxfmt::kPathSeparator;
    if (!same && !below) continue;
    const uint32_t at = m_index.GetOffset(i) + qxfmt::kRecKindOffset;
    if (at > kMaxContainerSize || m_file->Seek(static_cast<int32_t>(at)) < 0) {
      SetError(qxerr::kDigestMismatch);
      return false;
    }
    if (m_file->Write(1, &deleted) != 1) {
      CopyError(*m_file);
      return false;
    }
  }
  m_modified = true;
  // Must come before the file is read back: it writes the tail and counters a plan still owes, and
  // it discards a digest that no longer matches the changed kind bytes.
  DropPlan();
  if (!m_file->Flush()) {
    CopyError(*m_file);
    return false;
  }
  CQXF_Mem image;
  if (!ReadWholeFile(image)) return false;
  return BuildIndexFromImage(image.GetData(), image.GetSize());
}
