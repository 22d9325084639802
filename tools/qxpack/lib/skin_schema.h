#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/package_schema.h"

// What each skinned element reads below "UIResources", as the installer's
// schema gives it: the folder of its kind, its looks (image, mask or map
// blocks) and its numbers. The skin reader checks a skin against it, and
// `verify` and `ls` use it to know what a block should hold.
namespace qxpack {

using LookForm = qxschema::LookForm;
using NumberKind = qxschema::NumberKind;
using LookSchema = qxschema::Look;
using NumberSchema = qxschema::Number;

struct KindSchema {
  const char* tomlName = "";  // "button", as skin.toml names the kind
  const char* folder = "";    // "Buttons": values live below "UIResources>" folder ">" name
  std::vector<LookSchema> looks;
  std::vector<NumberSchema> numbers;
  bool hasPoints = false;  // a slider's path of points
  bool needsThumb = false; // at least one "Thumb_" look
  // The looks a control shows when it is first drawn, bottom first: what a
  // designer's sheet shows of it.
  std::vector<const char*> firstLooks;
};

const KindSchema& WindowSchema();
const std::vector<KindSchema>& ControlSchemas();
const KindSchema* FindControlSchema(std::string_view tomlName);

// What the block at a package path holds, judged by the path alone.
enum class BlockContent : uint8_t {
  kUnknown,
  kImage,
  kMask,
  kMap,
  kFont,
  kAccelerators,
  kDeployedFile,
  kRawPoints,  // a slider's "Data_Coors", stored unpacked
};
BlockContent ClassifyBlock(std::string_view path);

inline constexpr const char* kSkinRoot = qxschema::kSkinRoot;
inline constexpr const char* kWindowsFolder = qxschema::kWindowsPath;
inline constexpr const char* kFontsFolder = qxschema::kFontsPath;
inline constexpr const char* kAcceleratorsPath = qxschema::kAcceleratorsPath;
// Slider values made from the skin's list of points.
inline constexpr const char* kSliderNumPoints = qxschema::kDataNumPoints;
inline constexpr const char* kSliderCoors = qxschema::kDataCoors;
inline constexpr const char* kSliderValueStart = qxschema::kDataValueStart;
inline constexpr const char* kSliderValueEnd = qxschema::kDataValueEnd;
inline constexpr const char* kSliderValuePrefix = qxschema::kDataValuePrefix;
// The deployed files' count and the numbered values of each file.
inline constexpr const char* kDeployTotalFiles = qxschema::kDeployTotalFilesPath;
inline constexpr const char* kDeployFilePrefix = qxschema::kDeployFilePrefix;

}  // namespace qxpack
