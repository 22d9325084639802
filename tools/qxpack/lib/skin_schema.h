#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What each skinned element reads below "UIResources": the folder of its
// kind, its looks (image, mask or map blocks) and its numbers, with the value
// names exactly as the package stores them. The skin reader checks a skin
// against it, and `verify` and `ls` use it to know what a block should hold.
namespace qxpack {

enum class LookForm : uint8_t {
  kImage,  // four planes R, G, B, A
  kMask,   // one plane; above 128 is inside
  kMap,    // one plane of thresholds 0..255
};

enum class NumberKind : uint8_t { kByte = 1, kWord = 2, kDWord = 3 };

struct LookSpec {
  const char* name;
  LookForm form;
  bool required;
};

struct NumberSpec {
  const char* name;
  NumberKind kind;
  bool required;
};

struct KindSpec {
  const char* tomlName = "";  // "button", as skin.toml names the kind
  const char* folder = "";    // "Buttons": values live below "UIResources>" folder ">" name
  std::vector<LookSpec> looks;
  std::vector<NumberSpec> numbers;
  bool hasPoints = false;  // a slider's path of points
  bool needsThumb = false; // at least one "Thumb_" look
  // The looks a control shows when it is first drawn, bottom first: what a
  // designer's sheet shows of it.
  std::vector<const char*> firstLooks;
};

const KindSpec& WindowSpec();
const std::vector<KindSpec>& ControlSpecs();
const KindSpec* FindControlSpec(std::string_view tomlName);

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

inline constexpr const char kSkinRoot[] = "UIResources";
inline constexpr const char kWindowsFolder[] = "UIResources>Windows";
inline constexpr const char kFontsFolder[] = "UIResources>Fonts";
inline constexpr const char kAcceleratorsPath[] = "UIResources>Accelerators";
// Slider values made from the skin's list of points.
inline constexpr const char kSliderNumPoints[] = "Data_NumPoints";
inline constexpr const char kSliderCoors[] = "Data_Coors";
inline constexpr const char kSliderValueStart[] = "Data_ValueStart";
inline constexpr const char kSliderValueEnd[] = "Data_ValueEnd";
inline constexpr const char kSliderValuePrefix[] = "Data_Value_";

}  // namespace qxpack
