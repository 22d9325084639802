#include "tools/qxpack/lib/skin_schema.h"

namespace qxpack {
namespace {

namespace s = qxschema;

KindSpec Kind(const char* tomlName, const s::Kind& kind, std::vector<const char*> firstLooks) {
  KindSpec desc;
  desc.tomlName = tomlName;
  desc.folder = kind.folder;
  desc.looks.assign(kind.looks.begin(), kind.looks.end());
  desc.numbers.assign(kind.numbers.begin(), kind.numbers.end());
  desc.firstLooks = std::move(firstLooks);
  return desc;
}

std::vector<KindSpec> MakeControlSpecs() {
  std::vector<KindSpec> specs;
  specs.push_back(Kind("button", s::kButton, {s::kNormal}));
  specs.push_back(Kind("check box", s::kCheckBox, {s::kNormalOff}));
  specs.push_back(Kind("radio button", s::kRadioButton, {s::kNormalOff}));
  KindSpec scrollBar = Kind("scroll bar", s::kScrollBar, {s::kBackgroundNormal, s::kThumbNormal});
  scrollBar.needsThumb = true;
  specs.push_back(scrollBar);
  specs.push_back(Kind("progress", s::kProgress, {s::kNormal}));
  specs.push_back(Kind("static image", s::kStaticImage, {s::kNormal}));
  specs.push_back(Kind("static text", s::kStaticText, {s::kNormal}));
  specs.push_back(Kind("ruler", s::kRuler, {s::kNormal}));
  specs.push_back(Kind("edit", s::kEditLine, {}));
  specs.push_back(Kind("list", s::kList, {s::kBackgroundNormal}));
  KindSpec slider = Kind("slider", s::kSlider, {s::kBackgroundNormal, s::kThumbNormal});
  slider.hasPoints = true;
  specs.push_back(slider);
  return specs;
}

}  // namespace

const KindSpec& WindowSpec() {
  static const KindSpec desc = Kind("window", s::kWindow, {s::kBackground, s::kCaptionActive});
  return desc;
}

const std::vector<KindSpec>& ControlSpecs() {
  static const std::vector<KindSpec> specs = MakeControlSpecs();
  return specs;
}

const KindSpec* FindControlSpec(std::string_view tomlName) {
  for (const KindSpec& desc : ControlSpecs()) {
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
  std::vector<const KindSpec*> candidates{&WindowSpec()};
  for (const KindSpec& desc : ControlSpecs()) candidates.push_back(&desc);
  for (const KindSpec* desc : candidates) {
    if (folder != desc->folder) continue;
    if (desc->hasPoints && value == kSliderCoors) return BlockContent::kRawPoints;
    for (const LookSpec& spec : desc->looks) {
      if (look == spec.name) {
        switch (spec.form) {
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
