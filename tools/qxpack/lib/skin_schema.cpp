#include "tools/qxpack/lib/skin_schema.h"

namespace qxpack {
namespace {

namespace s = qxschema;

KindSchema Kind(const char* tomlName, const s::Kind& kind, std::vector<const char*> firstLooks) {
  KindSchema desc;
  desc.tomlName = tomlName;
  desc.folder = kind.folder;
  desc.looks.assign(kind.looks.begin(), kind.looks.end());
  desc.numbers.assign(kind.numbers.begin(), kind.numbers.end());
  desc.firstLooks = std::move(firstLooks);
  return desc;
}

std::vector<KindSchema> MakeControlSchemas() {
  std::vector<KindSchema> kinds;
  kinds.push_back(Kind("button", s::kButton, {s::kNormal}));
  kinds.push_back(Kind("check box", s::kCheckBox, {s::kNormalOff}));
  kinds.push_back(Kind("radio button", s::kRadioButton, {s::kNormalOff}));
  KindSchema scrollBar = Kind("scroll bar", s::kScrollBar, {s::kBackgroundNormal, s::kThumbNormal});
  scrollBar.needsThumb = true;
  kinds.push_back(scrollBar);
  kinds.push_back(Kind("progress", s::kProgress, {s::kNormal}));
  kinds.push_back(Kind("static image", s::kStaticImage, {s::kNormal}));
  kinds.push_back(Kind("static text", s::kStaticText, {s::kNormal}));
  kinds.push_back(Kind("ruler", s::kRuler, {s::kNormal}));
  kinds.push_back(Kind("edit", s::kEditLine, {}));
  kinds.push_back(Kind("list", s::kList, {s::kBackgroundNormal}));
  KindSchema slider = Kind("slider", s::kSlider, {s::kBackgroundNormal, s::kThumbNormal});
  slider.hasPoints = true;
  kinds.push_back(slider);
  return kinds;
}

}  // namespace

const KindSchema& WindowSchema() {
  static const KindSchema desc = Kind("window", s::kWindow, {s::kBackground, s::kCaptionActive});
  return desc;
}

const std::vector<KindSchema>& ControlSchemas() {
  static const std::vector<KindSchema> kinds = MakeControlSchemas();
  return kinds;
}

const KindSchema* FindControlSchema(std::string_view tomlName) {
  for (const KindSchema& desc : ControlSchemas()) {
    if (tomlName == desc.tomlName) return &desc;
  }
  return nullptr;
}

BlockContent ClassifyBlock(std::string_view path) {
  if (path == kAcceleratorsPath) return BlockContent::kAccelerators;
  if (path.rfind(kDeployFilePrefix, 0) == 0) return BlockContent::kDeployedFile;
  const std::string fonts = std::string(kFontsFolder) + ">";
  if (path.rfind(fonts, 0) == 0 && path.find('>', fonts.size()) == std::string_view::npos) {
    return BlockContent::kFont;
  }
  // "UIResources>" folder ">" name ">" value
  const std::string root = std::string(kSkinRoot) + ">";
  if (path.rfind(root, 0) != 0) return BlockContent::kUnknown;
  const std::string_view rest = path.substr(root.size());
  const size_t folderEnd = rest.find('>');
  const size_t valueStart = rest.rfind('>');
  if (folderEnd == std::string_view::npos || valueStart == folderEnd) return BlockContent::kUnknown;
  const std::string_view folder = rest.substr(0, folderEnd);
  const std::string_view value = rest.substr(valueStart + 1);
  // A look at double resolution holds what its 1× look holds.
  std::string_view look = value;
  if (const std::string_view doubled = qxschema::kDoubleLookSuffix; look.ends_with(doubled)) {
    look.remove_suffix(doubled.size());
  }
  std::vector<const KindSchema*> candidates{&WindowSchema()};
  for (const KindSchema& desc : ControlSchemas()) candidates.push_back(&desc);
  for (const KindSchema* desc : candidates) {
    if (folder != desc->folder) continue;
    if (desc->hasPoints && value == kSliderCoors) return BlockContent::kRawPoints;
    for (const LookSchema& known : desc->looks) {
      if (look == known.name) {
        switch (known.form) {
          case LookForm::kImage:
            return BlockContent::kImage;
          case LookForm::kMask:
            return BlockContent::kMask;
          case LookForm::kMap:
            return BlockContent::kMap;
        }
      }
    }
  }
  return BlockContent::kUnknown;
}

}  // namespace qxpack
