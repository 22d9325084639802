#include "tools/qxpack/lib/package_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "storage/format.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "tools/qxpack/lib/block_packer.h"
#include "tools/qxpack/lib/digest_record.h"
#include "tools/qxpack/lib/file_region_stream.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/memory_stream.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/package_sink.h"
#include "tools/qxpack/lib/storage_error.h"

namespace qxpack {
namespace {

class StorageSink : public PackageSink {
public:
  // `resumed`, when given, carries the digest over what the previous build
  // wrote alike, and every record's fingerprint is taken for it.
  StorageSink(BlockPacker* packer, ResumedDigest* resumed) : m_packer(packer), m_resumed(resumed) {}

  // Every value of the content is one new record, so the digest can be
  // computed as they are written.
  bool Open(const std::filesystem::path& file, size_t records) {
    return Check(m_storage.OpenFile(CQXF_String(file.c_str()), CQXF_Storage::kCreate), m_storage) && Plan(records);
  }
  // A stream in memory or over a part of a file, null when it could not be made.
  bool Open(std::FILE* stream, size_t records) {
    if (!stream) {
      m_error = "cannot make a stream for the package";
      return false;
    }
    return Check(m_storage.CreateOnStream(stream), m_storage) && Plan(records);
  }
  bool Commit() {
    if (m_resumed) m_resumed->Finish(m_storage);
    return Check(m_storage.Close(), m_storage);
  }
  void Abandon() { m_storage.Close(); }

  bool CreateFolder(const std::string& path) override {
    return Append(ValueKind::kFolder, path, nullptr, 0, [&] { return m_storage.CreateFolder(path.c_str()); });
  }
  bool SetNumber(const std::string& path, ValueKind kind, uint32_t value) override {
    uint8_t bytes[4];
    qxfmt::PutU32(bytes, value);
    return Append(kind, path, bytes, sizeof bytes, [&] {
      CQXF_Storage::Value stored;
      stored.integer = value;
      return m_storage.SetValue(static_cast<uint8_t>(kind), 0, path.c_str(), stored);
    });
  }
  bool SetString(const std::string& path, const std::string& text) override {
    return Append(ValueKind::kString, path, text.data(), text.size(),
                  [&] { return m_storage.SetString(path.c_str(), CQXF_String(text.c_str())); });
  }
  bool SetBlock(const std::string& path, const std::vector<uint8_t>& payload, bool packed) override {
    if (payload.size() > 0xFFFFFFFFu) {
      m_error = "the value is larger than 4 GiB";
      return false;
    }
    if (!packed) return Store(path, payload.data(), static_cast<uint32_t>(payload.size()));
    BlockDeflater deflater;
    std::vector<uint8_t> block;
    if (!deflater.Add(payload.data(), payload.size()) || !deflater.Finish(payload.size(), block)) {
      m_error = "cannot pack";
      return false;
    }
    return Store(path, block.data(), static_cast<uint32_t>(block.size()));
  }
  bool SetBlockValue(size_t index, const PackageValue& value) override {
    if (value.packed && !value.cached.block.empty()) {
      return Store(value.path, value.cached.block.data(), static_cast<uint32_t>(value.cached.block.size()));
    }
    if (!value.packed || !m_packer) return PackageSink::SetBlockValue(index, value);
    SharedBytes block;
    if (!m_packer->Take(index, block, m_error)) return false;
    return Store(value.path, block.data(), static_cast<uint32_t>(block.size()));
  }
  std::string LastError() const override { return m_error; }

private:
  bool Plan(size_t records) {
    if (records > 0 && records < 0xFFFFFFF0u) m_storage.PlanAppends(static_cast<uint32_t>(records));
    return true;
  }
  bool Store(const std::string& path, const uint8_t* data, uint32_t size) {
    return Append(ValueKind::kBlock, path, data, size, [&] { return m_storage.SetBlock(path.c_str(), data, size); });
  }
  // One record: the value as stored is what its fingerprint is taken of.
  template <class Write>
  bool Append(ValueKind kind, const std::string& path, const void* value, size_t size, Write write) {
    if (m_resumed) m_resumed->Before(m_storage, RecordFingerprint(kind, path, value, size));
    if (!Check(write(), m_storage)) return false;
    if (m_resumed) m_resumed->After(m_storage);
    return true;
  }
  bool Check(bool ok, const CQXF_ErrorManager& from) {
    if (!ok) m_error = StorageErrorText(from.GetError());
    return ok;
  }

  BlockPacker* m_packer;
  ResumedDigest* m_resumed;
  CQXF_Storage m_storage;
  std::string m_error;
};

// Writes the content through a sink opened by `open` and commits it. With
// the cache, the digest resumes from the record the previous build of the
// same manifest left, and a record is left for the next.
template <class Open>
bool WriteThroughStorage(const PackageContent& content, const PackOptions& options, Open open, std::string& error) {
  const size_t records = content.Values().size();
  const std::filesystem::path recordFile = PackageDigestRecord::FileFor(options.cache);
  std::optional<ResumedDigest> resumed;
  if (!recordFile.empty() && records > 0 && records < 0xFFFFFFF0u) {
    PackageDigestRecord previous;
    previous.Load(recordFile);
    resumed.emplace(std::move(previous), static_cast<uint32_t>(records));
  }
  bool written;
  {
    BlockPacker packer(content, options);
    StorageSink sink(&packer, resumed ? &*resumed : nullptr);
    written = open(sink, records) && WritePackageContent(content, sink, error);
    if (!written && error.empty()) error = sink.LastError();
    if (written && !sink.Commit()) {
      error = "cannot commit: " + sink.LastError();
      written = false;
    }
    if (!written) sink.Abandon();
  }
  // Only the next build pays for a record that could not be kept.
  if (written && resumed && resumed->Complete() && !resumed->SameAsPrevious()) resumed->Made().Save(recordFile);
  return written;
}

}  // namespace

bool WritePackageFile(const PackageContent& content, const std::filesystem::path& output,
                      std::string& error) {
  return WritePackageFile(content, output, PackOptions{}, error);
}

bool WritePackageFile(const PackageContent& content, const std::filesystem::path& output,
                      const PackOptions& options, std::string& error) {
  if (!OutputFolderExists(output, error)) return false;
  const std::filesystem::path temporary = TemporaryNameFor(output);
  std::error_code ec;
  bool written = WriteThroughStorage(
      content, options, [&](StorageSink& sink, size_t records) { return sink.Open(temporary, records); }, error);
  if (written) {
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
      error = "cannot rename the finished package into place (" + ec.message() + ")";
      written = false;
    }
  }
  if (!written) std::filesystem::remove(temporary, ec);
  return written;
}

bool WritePackageBytes(const PackageContent& content, const PackOptions& options, std::vector<uint8_t>& package,
                       std::string& error) {
  MemoryStream memory(static_cast<size_t>(std::min<uint64_t>(PackageSizeBound(content), kLargestPackage)));
  package.clear();
  if (!WriteThroughStorage(
          content, options, [&](StorageSink& sink, size_t records) { return sink.Open(memory.Open(), records); },
          error)) {
    return false;
  }
  package.swap(memory.Bytes());
  return true;
}

bool WritePackageInto(const PackageContent& content, const PackOptions& options, int fd, uint64_t offset,
                      uint64_t& size, std::string& error) {
  FileRegionStream region(fd, offset);
  if (!WriteThroughStorage(
          content, options, [&](StorageSink& sink, size_t records) { return sink.Open(region.Open(), records); },
          error)) {
    return false;
  }
  size = region.Size();
  return true;
}

uint64_t PackageSizeBound(const PackageContent& content) {
  uint64_t size = qxfmt::kEmptyContainerSize;
  for (const PackageValue& value : content.Values()) {
    size += qxfmt::kRecHeaderSize + value.path.size() + qxfmt::kValueLengthFieldSize;
    switch (value.kind) {
      case ValueKind::kFolder:
      case ValueKind::kByte:
      case ValueKind::kWord:
      case ValueKind::kDWord: break;
      case ValueKind::kString: size += value.text.size() + 1; break;
      case ValueKind::kBlock: {
        const uint64_t payload = value.source.empty() ? value.bytes.size() : value.sourceSize;
        if (!value.cached.block.empty()) size += value.cached.block.size();
        else if (!value.packed) size += payload;
        // What compress2 may make of the payload at worst, computed without
        // zlib's own bound, which counts in the width of its uLong.
        else size += qxfmt::kBlockHeaderSize + payload + (payload >> 12) + (payload >> 14) + (payload >> 25) + 13;
        break;
      }
    }
  }
  return size;
}

}  // namespace qxpack
