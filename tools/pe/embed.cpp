#include "tools/pe/embed.h"

namespace qxpe {

bool EmbedPackage(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& package,
                  const EmbedOptions& options, std::vector<uint8_t>* out, std::string* error) {
  PeImage image;
  if (!image.Load(stub, error)) return false;
  ResourceTree& tree = image.Resources();
  const ResourceKey type = ResourceKey::Name(kPackageResourceName);
  // One package per program: whatever an earlier embed left goes, in every language.
  tree.erase(type);
  tree[type][ResourceKey::Name(kPackageResourceName)][ResourceKey::Id(kLanguageNeutral)].bytes = package;
  if (options.version) {
    tree.erase(ResourceKey::Id(kTypeVersion));
    tree[ResourceKey::Id(kTypeVersion)][ResourceKey::Id(1)][ResourceKey::Id(kVersionLanguage)].bytes =
        BuildVersionResource(*options.version);
  }
  if (options.icon) ReplaceIcons(tree, *options.icon);
  return image.Save(out, error);
}

bool FindPackage(const std::vector<uint8_t>& exe, std::vector<uint8_t>* package, std::string* error) {
  PeImage image;
  if (!image.Load(exe, error)) return false;
  const auto type = image.Resources().find(ResourceKey::Name(kPackageResourceName));
  if (type != image.Resources().end()) {
    const auto name = type->second.find(ResourceKey::Name(kPackageResourceName));
    if (name != type->second.end() && !name->second.empty()) {
      *package = name->second.begin()->second.bytes;
      return true;
    }
  }
  *error = "the program carries no package";
  return false;
}

}  // namespace qxpe
