#include "tools/qxpack/lib/package_file.h"

#include <cstring>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "storage/format.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "tools/qxpack/lib/block_packer.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/package_sink.h"
#include "tools/qxpack/lib/storage_error.h"

namespace qxpack {
namespace {

class StorageSink : public PackageSink {
public:
  explicit StorageSink(BlockPacker* packer) : m_packer(packer) {}

  // Every value of the content is one new record, so the digest can be
  // computed as they are written.
  bool Open(const std::filesystem::path& file, size_t records) {
    if (!Check(m_storage.OpenFile(CQXF_String(file.c_str()), CQXF_Storage::kCreate), m_storage)) return false;
    if (records > 0 && records < 0xFFFFFFF0u) m_storage.PlanAppends(static_cast<uint32_t>(records));
    return true;
  }
  bool Commit() { return Check(m_storage.Close(), m_storage); }
  void Abandon() { m_storage.Close(); }

  bool CreateFolder(const std::string& path) override {
    return Check(m_storage.CreateFolder(path.c_str()), m_storage);
  }
  bool SetNumber(const std::string& path, ValueKind kind, uint32_t value) override {
    CQXF_Storage::Value stored;
    stored.integer = value;
    return Check(m_storage.SetValue(static_cast<uint8_t>(kind), 0, path.c_str(), stored), m_storage);
  }
  bool SetString(const std::string& path, const std::string& text) override {
    return Check(m_storage.SetString(path.c_str(), CQXF_String(text.c_str())), m_storage);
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
    std::vector<uint8_t> block;
    if (!m_packer->Take(index, block, m_error)) return false;
    return Store(value.path, block.data(), static_cast<uint32_t>(block.size()));
  }
  std::string LastError() const override { return m_error; }

private:
  bool Store(const std::string& path, const uint8_t* data, uint32_t size) {
    return Check(m_storage.SetBlock(path.c_str(), data, size), m_storage);
  }
  bool Check(bool ok, const CQXF_ErrorManager& from) {
    if (!ok) m_error = StorageErrorText(from.GetError());
    return ok;
  }

  BlockPacker* m_packer;
  CQXF_Storage m_storage;
  std::string m_error;
};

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
  bool written;
  {
    BlockPacker packer(content, options);
    StorageSink sink(&packer);
    written = sink.Open(temporary, content.Values().size()) && WritePackageContent(content, sink, error);
    if (!written && error.empty()) error = sink.LastError();
    if (written && !sink.Commit()) {
      error = "cannot commit: " + sink.LastError();
      written = false;
    }
    if (!written) sink.Abandon();
  }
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

}  // namespace qxpack
