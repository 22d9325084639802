#include "tools/qxpack/lib/package_builder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "storage/package_schema.h"
#include "tools/qxpack/lib/accelerator.h"
#include "tools/qxpack/lib/defaults_text.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/page_texts.h"

namespace qxpack {
namespace {

ValueKind KindOf(NumberKind kind) {
  switch (kind) {
    case NumberKind::kByte: return ValueKind::kByte;
    case NumberKind::kWord: return ValueKind::kWord;
    case NumberKind::kDWord: break;
  }
  return ValueKind::kDWord;
}

void AddElement(const SkinElement& element, PackageContent& content) {
  const std::string folder = element.Folder() + ">";
  for (const SkinNumber& number : element.numbers) {
    content.AddNumber(folder + number.name, KindOf(number.kind), number.value);
  }
  // The slider reads its points as stored, without unpacking.
  if (!element.rawPoints.empty()) content.AddBlock(folder + kSliderCoors, element.rawPoints, false);
  // What the cache had goes in as its packed block, without a payload.
  const auto add = [&](const SkinLook& look) {
    content.AddBlock(folder + look.name, look.cached.block.empty() ? look.Encode() : std::vector<uint8_t>(), true,
                     look.cached);
  };
  for (const SkinLook& look : element.looks) add(look);
  for (const SkinLook& look : element.doubleLooks) add(look);
}

void AddFont(const std::string& path, const SharedBytes& payload, const CachedPacking& cached,
             PackageContent& content) {
  content.AddBlock(path, cached.block.empty() ? payload.ToVector() : std::vector<uint8_t>(), true, cached);
}

}  // namespace

std::string DeployPath(const char* value, size_t number) {
  char path[64];
  std::snprintf(path, sizeof path, qxschema::kDeployValueFormat, value,
                static_cast<unsigned>(number));
  return path;
}

bool BuildPackageContent(const Manifest& manifest, const Skin& skin, PackageContent& content,
                         Problem& problem) {
  AddElement(skin.Window(), content);
  for (const SkinElement& control : skin.Controls()) AddElement(control, content);
  for (const SkinFont& font : skin.Fonts()) {
    AddFont(font.Path(), font.payload, font.cached, content);
    for (const ScaledFont& scaled : font.scaled) AddFont(font.Path(scaled.dpi), scaled.payload, scaled.cached, content);
  }
  if (!manifest.Accelerators().empty()) {
    content.AddBlock(kAcceleratorsPath, EncodeAcceleratorTable(manifest.Accelerators()), true);
  }

  std::vector<ProductString> texts;
  if (!LayOutPageTexts(manifest, skin, texts, problem)) return false;
  for (const ProductString& text : texts) content.AddString(qxschema::kProductPrefix.text + text.name, text.text);
  if (manifest.Defaults() && !manifest.Defaults()->Empty()) {
    content.AddString(qxschema::kDefaultsPath.text, FormatDefaultsText(*manifest.Defaults()));
  }
  const std::vector<DeployedFile>& files = manifest.Files();
  content.AddNumber(kDeployTotalFiles, ValueKind::kDWord, static_cast<uint32_t>(files.size()));
  uint64_t total = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const DeployedFile& file = files[i];
    // One look tells both: the file's kind and its size.
    struct stat info {};
    const bool found = stat(file.source.c_str(), &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) {
      const std::error_code ec(found ? ENOTSUP : errno, std::generic_category());
      const std::string why =
          found && S_ISDIR(info.st_mode) ? "is a folder, not a file" : "cannot open the file (" + ec.message() + ")";
      return manifest.FailSource(i, file.source.string() + ": " + why, problem);
    }
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    total += size;
    if (total > kLargestPayload) {
      return manifest.FailSource(i, "the files together are larger than the " +
                                        std::to_string(kLargestPayload >> 20) +
                                        " MiB a setup program can install", problem);
    }
    const size_t number = i + 1;
    content.AddNumber(DeployPath(qxschema::kDeploySize, number), ValueKind::kDWord,
                      static_cast<uint32_t>(size));
    // Read only when packed, so that the files are never all in memory at once.
    content.AddFileBlock(DeployPath(qxschema::kDeployFile, number), file.source, size);
    content.AddString(DeployPath(qxschema::kDeployName, number), file.name);
    content.AddString(DeployPath(qxschema::kDeployFolder, number), file.folder);
    content.AddString(DeployPath(qxschema::kDeployIcon, number), file.shortcut);
  }
  return true;
}

}  // namespace qxpack
