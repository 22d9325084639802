#include "test_package.h"

#include <cstdio>

#include "foundation/std_file.h"
#include "storage/storage.h"
#include "storage/zip_block.h"

namespace {

const TestPackage* g_package = nullptr;

bool Omitted(const std::string& path) {
  for (const std::string& omitted : g_package->omit)
    if (omitted == path) return true;
  return false;
}

bool SetText(CQXF_Storage& storage, const std::string& path, const std::string& text) {
  if (Omitted(path)) return true;
  return storage.SetString(CQXF_String(path.c_str()), CQXF_String(text.c_str()));
}

bool SetNumber(CQXF_Storage& storage, const std::string& path, uint32_t value) {
  if (Omitted(path)) return true;
  return storage.SetDWord(CQXF_String(path.c_str()), value);
}

bool SetPackedBlock(CQXF_Storage& storage, const std::string& path, const void* data,
                    uint32_t size) {
  CQXF_ZipBlock zip;
  CQXF_Mem packed;
  zip.SetInput(static_cast<const uint8_t*>(data), size);
  zip.SetOutput(&packed);
  zip.SetMode(1);
  if (!zip.Process()) return false;
  return storage.SetBlock(CQXF_String(path.c_str()), packed.GetData(), packed.GetSize());
}

std::string Numbered(const char* format, size_t n) {
  char path[64];
  std::snprintf(path, sizeof path, format, static_cast<int>(n));
  return path;
}

}  // namespace

bool WriteTestPackage(const char* path, const TestPackage& package) {
  g_package = &package;
  CQXF_Storage storage;
  if (!storage.OpenFile(CQXF_String(path), CQXF_Storage::kCreate)) return false;
  bool ok = storage.CreateFolder(CQXF_String("Product")) &&
            storage.CreateFolder(CQXF_String("Product>Deploy"));
  if (package.fullProductName) ok = ok && SetText(storage, "Product>FullProductName", *package.fullProductName);
  if (package.defaults) ok = ok && SetText(storage, "Product>Defaults", *package.defaults);
  if (package.shortcutGroup)
    ok = ok && SetText(storage, "Product>DefaultShortcutGroupName", *package.shortcutGroup);
  if (package.additionalFolder)
    ok = ok && SetText(storage, "Product>DefaultAdditionalFolder", *package.additionalFolder);
  if (package.writeTotalFiles)
    ok = ok && SetNumber(storage, "Product>Deploy>TotalFiles",
                         static_cast<uint32_t>(package.files.size()));
  for (size_t i = 0; i < package.files.size() && ok; ++i) {
    const TestDeployFile& file = package.files[i];
    size_t n = i + 1;
    ok = SetNumber(storage, Numbered("Product>Deploy>size_%02d", n),
                   file.size.value_or(static_cast<uint32_t>(file.contents.size()))) &&
         SetText(storage, Numbered("Product>Deploy>name_%02d", n), file.name) &&
         SetText(storage, Numbered("Product>Deploy>folder_%02d", n), file.folder) &&
         SetText(storage, Numbered("Product>Deploy>icon_%02d", n), file.icon);
    if (ok && !file.contents.empty())
      ok = SetPackedBlock(storage, Numbered("Product>Deploy>file_%02d", n), file.contents.data(),
                          static_cast<uint32_t>(file.contents.size()));
  }
  if (ok && package.accelerators) {
    const std::vector<uint8_t>& table = *package.accelerators;
    uint32_t size = static_cast<uint32_t>(table.size());
    ok = storage.CreateFolder(CQXF_String("UIResources")) &&
         (package.packAccelerators
              ? SetPackedBlock(storage, "UIResources>Accelerators", table.data(), size)
              : storage.SetBlock(CQXF_String("UIResources>Accelerators"), table.data(), size));
  }
  for (const auto& [valuePath, text] : package.strings)
    ok = ok && storage.SetString(CQXF_String(valuePath.c_str()), CQXF_String(text.c_str()));
  return storage.Close() && ok;
}

std::vector<uint8_t> ReadWholeFile(const char* path) {
  CQXF_StdFile file;
  if (!file.Open(CQXF_String(path), CQXF_StdFile::kModeRead)) return {};
  int32_t size = file.GetSize();
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file.Read(static_cast<uint32_t>(size), bytes.data()) != size) return {};
  return bytes;
}
