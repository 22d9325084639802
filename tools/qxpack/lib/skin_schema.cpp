#include "tools/qxpack/lib/skin_schema.h"

namespace qxpack {
namespace {

using F = LookForm;
using N = NumberKind;

KindSpec Kind(const char* tomlName, const char* folder, std::vector<LookSpec> looks,
              std::vector<NumberSpec> numbers, std::vector<const char*> firstLooks) {
  KindSpec desc;
  desc.tomlName = tomlName;
  desc.folder = folder;
  desc.looks = std::move(looks);
  desc.numbers = std::move(numbers);
  desc.firstLooks = std::move(firstLooks);
  return desc;
}

std::vector<LookSpec> BackgroundAndThumbLooks() {
  return {{"Background_Normal", F::kImage, false}, {"Background_Highlighted", F::kImage, false},
          {"Background_Pressed", F::kImage, false}, {"Background_Disabled", F::kImage, false},
          {"Thumb_Normal", F::kImage, false},      {"Thumb_Highlighted", F::kImage, false},
          {"Thumb_Pressed", F::kImage, false},     {"Thumb_Disabled", F::kImage, false}};
}

std::vector<NumberSpec> RectWords() {
  return {{"Rect Left", N::kWord, true}, {"Rect Top", N::kWord, true},
          {"Rect Right", N::kWord, true}, {"Rect Bottom", N::kWord, true}};
}

std::vector<KindSpec> MakeControlSpecs() {
  std::vector<KindSpec> specs;
  specs.push_back(Kind("button", "Buttons",
                       {{"Normal", F::kImage, true}, {"Highlighted", F::kImage, false},
                        {"Pressed", F::kImage, false}, {"Pressed Mouse Out", F::kImage, false},
                        {"Disabled", F::kImage, false}, {"Data", F::kMask, true}},
                       {}, {"Normal"}));
  specs.push_back(Kind("check box", "Check Boxes",
                       {{"Normal On", F::kImage, true}, {"Normal Off", F::kImage, true},
                        {"Disabled On", F::kImage, false}, {"Disabled Off", F::kImage, false},
                        {"Highlighted On", F::kImage, false}, {"Highlighted Off", F::kImage, false},
                        {"Pressed On", F::kImage, false}, {"Pressed Off", F::kImage, false},
                        {"Pressed Mouse Out On", F::kImage, false},
                        {"Pressed Mouse Out Off", F::kImage, false}, {"Data", F::kMask, true}},
                       {}, {"Normal Off"}));
  specs.push_back(Kind("radio button", "Radio Buttons",
                       {{"Normal On", F::kImage, true}, {"Normal Off", F::kImage, true},
                        {"Disabled On", F::kImage, false}, {"Disabled Off", F::kImage, false},
                        {"Highlighted", F::kImage, false}, {"Pressed", F::kImage, false},
                        {"Pressed Mouse Out", F::kImage, false}, {"Data", F::kMask, true}},
                       {{"Group ID", N::kByte, false}}, {"Normal Off"}));
  KindSpec scrollBar = Kind("scroll bar", "Scroll Bars", BackgroundAndThumbLooks(), RectWords(),
                            {"Background_Normal", "Thumb_Normal"});
  scrollBar.looks.push_back({"Thumb_Data", F::kImage, true});
  scrollBar.numbers.insert(scrollBar.numbers.begin(), {"Is Vertical", N::kByte, false});
  scrollBar.needsThumb = true;
  specs.push_back(scrollBar);
  specs.push_back(Kind("progress", "Progresses",
                       {{"Normal", F::kImage, true}, {"Data", F::kMap, true}}, {}, {"Normal"}));
  const std::vector<LookSpec> staticLooks = {{"Normal", F::kImage, false},
                                             {"Disabled", F::kImage, false}};
  specs.push_back(Kind("static image", "Static Images", staticLooks, {}, {"Normal"}));
  specs.push_back(Kind("static text", "Static Texts", staticLooks, {}, {"Normal"}));
  // A static image whose marks the ruler draws into its alpha.
  specs.push_back(Kind("ruler", "Static Images", staticLooks, {}, {"Normal"}));
  specs.push_back(Kind("edit", "Edits", {}, RectWords(), {}));
  specs.push_back(Kind("list", "Lists",
                       {{"Background_Normal", F::kImage, false},
                        {"Background_Highlighted", F::kImage, false},
                        {"Background_Working", F::kImage, false},
                        {"Background_Disabled", F::kImage, false},
                        {"Background_Selected", F::kImage, true},
                        {"Foreground_Normal", F::kImage, false},
                        {"Foreground_Highlighted", F::kImage, false},
                        {"Foreground_Working", F::kImage, false},
                        {"Foreground_Disabled", F::kImage, false},
                        {"Foreground_Selected", F::kImage, true}},
                       RectWords(), {"Background_Normal"}));
  KindSpec slider = Kind("slider", "Sliders", BackgroundAndThumbLooks(),
                         {{"HotSpot_X", N::kWord, true}, {"HotSpot_Y", N::kWord, true}},
                         {"Background_Normal", "Thumb_Normal"});
  slider.looks.push_back({"Data_HotZone", F::kMask, true});
  slider.hasPoints = true;
  specs.push_back(slider);
  return specs;
}

}  // namespace

const KindSpec& WindowSpec() {
  static const KindSpec desc = Kind("window", "Windows",
                                    {{"Background", F::kImage, true},
                                     {"Caption_Active", F::kImage, false},
                                     {"Caption_Inactive", F::kImage, false},
                                     {"Drag_Area", F::kMask, false}},
                                    {}, {"Background", "Caption_Active"});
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
  if (path.rfind("Product>Deploy>file_", 0) == 0) return BlockContent::kDeployedFile;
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
  std::vector<const KindSpec*> candidates{&WindowSpec()};
  for (const KindSpec& desc : ControlSpecs()) candidates.push_back(&desc);
  for (const KindSpec* desc : candidates) {
    if (folder != desc->folder) continue;
    if (desc->hasPoints && value == kSliderCoors) return BlockContent::kRawPoints;
    for (const LookSpec& look : desc->looks) {
      if (value == look.name) {
        switch (look.form) {
          case F::kImage: return BlockContent::kImage;
          case F::kMask: return BlockContent::kMask;
          case F::kMap: return BlockContent::kMap;
        }
      }
    }
  }
  return BlockContent::kUnknown;
}

}  // namespace qxpack
