#pragma once
#include <cstdint>
#include <cstdio>

#include "foundation/framework.h"
#include "foundation/mem.h"
#include "foundation/string.h"
#include "foundation/value_array.h"
#include "storage/path_index.h"

class CQXF_MD5Block;
class CQXF_StdFile;

// A container: a tree of named, typed values found by path ("A>B>C"). Opens
// over a memory image (read-only, not copied: the caller keeps it alive and
// unchanged while open) or over a file (read, create, update). Opening builds
// a sorted index from every reachable path to its record; every read and
// write goes through it. Writes only append records or overwrite values in
// place; a modified file gets its digest rewritten when it is closed.
class CQXF_Storage : public CQXF_FrameWork {
public:
  // OpenFile modes; any other value behaves as kUpdate.
  static constexpr uint16_t kRead = 1;
  static constexpr uint16_t kCreate = 2;  // truncates
  static constexpr uint16_t kUpdate = 3;

  // The generic writer's value: the low 1, 2 or 4 bytes of integer for kinds
  // 1 to 3, number for kind 6, size bytes at data for kinds 4 and 5.
  struct Value {
    uint32_t integer = 0;
    double number = 0;
    const void* data = nullptr;
  };

  CQXF_Storage() = default;
  ~CQXF_Storage() override;
  CQXF_Storage(const CQXF_Storage&) = delete;
  CQXF_Storage& operator=(const CQXF_Storage&) = delete;

  // Checks the MD5 of an image before it is opened; touches nothing but the code.
  bool VerifyDigest(const uint8_t* image, uint32_t size);
  bool OpenMemory(const uint8_t* image, uint32_t size);
  bool OpenFile(const CQXF_String& path, uint16_t mode);
  // OpenFile with kCreate on a stream the caller opened instead of a file
  // named by a path (one over memory, say): empty, readable, writable and
  // seekable. The storage closes it at Close, and on a failed open.
  bool CreateOnStream(std::FILE* stream);
  // For a container just created, about to receive exactly `records` new
  // records and nothing else (no value rewritten, nothing deleted): the
  // digest is then computed as the records are written, not by reading the
  // file back at Close. Whatever happens instead, Close reads the file back,
  // so the container is the same either way.
  bool PlanAppends(uint32_t records);
  // While a plan holds, its digest, for a writer that knows the state the
  // digest reaches over the records it is about to append (because an
  // earlier container began with the same records): with feeding off, the
  // records appended are written but not digested, and the writer sets the
  // state it knows before it turns feeding on again. A plan that ends with
  // feeding off is not trusted: Close then reads the file back. Null
  // without a plan.
  CQXF_MD5Block* GetPlannedDigest() { return m_plannedDigest; }
  void FeedPlannedDigest(bool feed) { m_feedPlannedDigest = feed; }
  // Commits a modified file (magic and digest), then forgets everything. On a
  // failed commit (the digest not written, or not flushed to the file) the
  // file stays open and the answer is false; a file whose close fails is
  // forgotten, and the answer is false too.
  bool Close();

  // The record's kind, or 199 (code 114) when the path does not exist. Does
  // not clear the code first.
  uint8_t GetType(const CQXF_String& path);
  bool GetByte(const CQXF_String& path, uint8_t& value);
  bool GetWord(const CQXF_String& path, uint16_t& value);
  bool GetDWord(const CQXF_String& path, uint32_t& value);
  bool GetDouble(const CQXF_String& path, double& value);
  bool GetString(const CQXF_String& path, CQXF_String& value);
  // The stored bytes exactly (for package blocks: the packed block, header included).
  bool GetBlock(const CQXF_String& path, CQXF_Mem& value);
  // A piece of the stored bytes, [offset, offset + size), so that a large
  // block can be read a piece at a time; `stored` receives the block's whole
  // stored length. A range that runs past the block fails with code 1.
  bool GetBlockPart(const CQXF_String& path, uint32_t offset, uint32_t size, uint8_t* data,
                    uint32_t& stored);

  bool CreateFolder(const CQXF_String& path);
  bool SetValue(uint8_t kind, uint32_t size, const CQXF_String& path, const Value& value);
  bool SetString(const CQXF_String& path, const CQXF_String& value);
  bool SetDWord(const CQXF_String& path, uint32_t value);
  bool SetDouble(const CQXF_String& path, double value);
  bool SetBlock(const CQXF_String& path, const uint8_t* data, uint32_t size);
  // Marks the record and its whole subtree deleted.
  bool Delete(const CQXF_String& path);

  // The path index, in index order (for listing a container).
  uint32_t GetPathCount() const { return m_index.GetCount(); }
  CQXF_String GetPath(uint32_t i) const { return m_index.GetString(i); }
  uint32_t GetRecordCount() const { return m_recordCount; }
  uint32_t GetLastId() const { return m_lastId; }
  bool IsIndexed() const { return m_indexed; }

private:
  // Where a value stands: the record's kind, where its value area begins and,
  // for strings and blocks, the stored length L (the bytes follow the length).
  struct Located {
    uint32_t offset = 0;
    uint8_t kind = 0;
    uint32_t valueOffset = 0;
    uint32_t length = 0;
    uint8_t fixed[8] = {};
  };

  // The lookup: the record's offset, or false (code 114). A storage whose
  // open failed finds nothing.
  bool FindRecord(const CQXF_String& path, uint32_t& offset);
  // The common reader: 199 (code 114) when absent, else the kind.
  uint8_t ReadValue(const CQXF_String& path, Located& where);
  // ReadValue for the typed getters: false when absent (114) or of another kind (118).
  bool ReadKind(const CQXF_String& path, uint8_t kind, Located& where);
  bool ReadAt(uint32_t offset, void* data, uint32_t size);
  bool WriteAt(uint32_t offset, const void* data, uint32_t size);
  bool SeekFile(uint32_t offset);
  // A transfer of fewer bytes than asked fails with shortCode.
  bool Transferred(int32_t done, uint32_t size, uint16_t shortCode);
  bool ReadWholeFile(CQXF_Mem& image);
  // The rest of OpenFile, once m_file is open in the given mode.
  bool StartOnFile(uint16_t mode);
  // The MD5 of the file's bytes [24, end), read in pieces.
  bool DigestFile(uint8_t digest[16]);
  bool BuildIndexFromImage(const uint8_t* image, uint32_t size);
  bool ReadStoredIndex(const uint8_t* image, uint32_t size);
  bool SortIndex();
  // Adds a path that is not in the index yet, keeping the index order.
  bool AddToIndex(const CQXF_String& path, uint32_t offset);
  void NoteDistinctPaths();
  bool CanWrite();
  bool SplitPath(const CQXF_String& path, CQXF_String& parent, CQXF_String& name);
  bool AppendRecord(uint8_t kind, const CQXF_String& path, const Value& value, uint32_t size);
  bool WriteCounters();
  // Writes what a plan deferred: the tail magic and the counters.
  bool SettlePlan();
  void DropPlan();
  // The id of the folder record at `path`; false with kBadParent when there is none.
  bool FolderId(const CQXF_String& path, uint32_t& id);

  const uint8_t* m_image = nullptr;
  uint32_t m_imageSize = 0;
  CQXF_StdFile* m_file = nullptr;
  CQXF_PathIndex m_index;
  uint16_t m_mode = 0;
  uint32_t m_recordCount = 0;
  uint32_t m_lastId = 0;
  bool m_modified = false;
  bool m_indexed = false;
  // No two index entries hold one path: true for every container this class
  // writes, false only for damaged or foreign ones.
  bool m_distinctPaths = true;
  // The digest of what PlanAppends announced, fed as records are appended;
  // null when there is no plan or it no longer holds.
  CQXF_MD5Block* m_plannedDigest = nullptr;
  uint32_t m_plannedRecords = 0;
  bool m_feedPlannedDigest = true;
  // While a plan holds, records are written one after the other where the
  // file stands, without the tail magic and the counters, which are written
  // once when the plan ends (kept at Close or dropped): no seek, no read
  // back, no flush per record. m_plannedEnd is where the next record goes
  // (0: nothing deferred); the folders appended are kept as (offset << 32) | id,
  // in offset order, for their children's parent ids.
  uint32_t m_plannedEnd = 0;
  qxf::ValueArray<uint64_t> m_plannedFolders;
  bool m_settleFailed = false;
  bool m_streamMoved = false;  // the file was sought since the last planned record
  // Only a successful open makes the storage readable and writable; after a
  // failed one it holds at most the file to release on Close.
  bool m_open = false;
};
