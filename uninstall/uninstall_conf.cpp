#include "uninstall/uninstall_conf.h"

#include "foundation/mem.h"
#include "foundation/std_file.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "storage/package_schema.h"
#include "storage/storage.h"

namespace {

// The storage's kind of a missing path.
constexpr uint8_t kKindMissing = 199;

bool ReadString(CQXF_Storage& conf, const char* name, std::string& out) {
  CQXF_String value;
  if (!conf.GetString(CQXF_String(name), value)) return false;
  out.assign(value.GetBuffer(), value.GetLength());
  return true;
}

}  // namespace

CUninstallConf::Result CUninstallConf::Read(const std::string& path) {
  *this = CUninstallConf();
  if (!qxp::System().PathExists(path.c_str())) return Result::kMissing;
  CQXF_StdFile file;
  if (!file.Open(CQXF_String(path.c_str()), CQXF_StdFile::kModeRead)) return Result::kDamaged;
  int32_t size = file.GetSize();
  if (size <= 0 || static_cast<uint32_t>(size) > kMaxFileSize) return Result::kDamaged;
  CQXF_Mem image;
  if (!image.Alloc(static_cast<uint32_t>(size))) return Result::kDamaged;
  if (file.Seek(0) != 0 || file.Read(static_cast<uint32_t>(size), image.GetData()) != size) {
    return Result::kDamaged;
  }
  file.Close();
  Result result = Parse(image.GetData(), static_cast<uint32_t>(size));
  if (result != Result::kRead) *this = CUninstallConf();
  return result;
}

CUninstallConf::Result CUninstallConf::Parse(const uint8_t* image, uint32_t size) {
  CQXF_Storage conf;
  if (!conf.VerifyDigest(image, size) || !conf.OpenMemory(image, size)) return Result::kDamaged;

  uint32_t total = 0;
  std::string log;
  if (!ReadString(conf, qxschema::kRecordProduct, m_product) || m_product.empty() ||
      !ReadString(conf, qxschema::kRecordPathLog, log) ||
      !conf.GetDWord(CQXF_String(qxschema::kRecordTotalFiles), total) || total == 0 ||
      total > kMaxFiles) {
    return Result::kDamaged;
  }
  CQXF_String name;
  for (uint32_t i = 0; i < total; ++i) {
    name.Format(qxschema::kRecordFileFormat, i);
    std::string file;
    if (!ReadString(conf, name.GetBuffer(), file) || file.empty()) return Result::kDamaged;
    m_files.push_back(file);
  }

  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string folder = log.substr(start, end - start);
    start = end + 1;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (!folder.empty()) m_folders.push_back(folder);
  }

  if (conf.GetType(CQXF_String(qxschema::kRecordShortcutGroup)) != kKindMissing) {
    if (!ReadString(conf, qxschema::kRecordShortcutGroup, m_shortcutGroup)) return Result::kDamaged;
    m_hasShortcutGroup = true;
  }
  if (conf.GetType(CQXF_String(qxschema::kRecordProductId)) != kKindMissing &&
      !ReadString(conf, qxschema::kRecordProductId, m_productId)) {
    return Result::kDamaged;
  }
  return Result::kRead;
}
