#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// The names of the values a package and an installation record hold, and
// what each skinned kind reads below "UIResources". The installer and the
// uninstaller read these values and qxpack writes and checks them, so every
// name is spelled here once: a renamed look then fails to compile in every
// reader and writer instead of failing at run time in one of them.
namespace qxschema {

// A path joined from names at compile time; it converts to the C string.
template <size_t N>
struct Path {
  char text[N] = {};
  constexpr operator const char*() const { return text; }
};

namespace detail {
template <class T>
struct Extent;
template <size_t N>
struct Extent<char[N]> {
  static constexpr size_t value = N - 1;
};
template <size_t N>
struct Extent<Path<N>> {
  static constexpr size_t value = N - 1;
};
}  // namespace detail

template <class... Parts>
constexpr auto Join(const Parts&... parts) {
  Path<(detail::Extent<std::remove_cvref_t<Parts>>::value + ... + 1)> out;
  size_t at = 0;
  auto put = [&](const char* s) {
    while (*s) out.text[at++] = *s++;
  };
  (put(parts), ...);
  return out;
}

// ---- The skin -----------------------------------------------------------------
// Values of an element live below "UIResources>" folder ">" name ">" value.
inline constexpr char kSkinRoot[] = "UIResources";
inline constexpr char kWindowsFolder[] = "Windows";
inline constexpr char kFontsFolder[] = "Fonts";
inline constexpr char kAcceleratorsName[] = "Accelerators";
inline constexpr auto kWindowsPath = Join(kSkinRoot, ">", kWindowsFolder);
inline constexpr auto kFontsPath = Join(kSkinRoot, ">", kFontsFolder);
inline constexpr auto kAcceleratorsPath = Join(kSkinRoot, ">", kAcceleratorsName);
// A font's path; %s is the font's name. The font as drawn at 96 DPI.
inline constexpr auto kFontPathFormat = Join(kFontsPath, ">%s");
// The same font rendered for another display scale: the 96-DPI path, "@" and
// the scale in per cent ("UIResources>Fonts>Body@150"), its pixel size
// scaled as coordinates are. A package may lack them (older packages do);
// the reader then takes the 96-DPI font.
inline constexpr char kFontScaleSeparator[] = "@";
inline constexpr auto kScaledFontPathFormat = Join(kFontsPath, ">%s", kFontScaleSeparator, "%u");

// Any look may come a second time at double resolution (for 200 % display
// scale), as a sibling value whose name is the look's with this suffix
// ("Normal@2x"): the same form, exactly twice the width and the height,
// its block rectangle the 1× one's edges doubled. None is required. The
// numbers of a kind (rectangles, points, hot spots) exist at 1× only.
inline constexpr char kDoubleLookSuffix[] = "@2x";

// What a look's block holds once unpacked.
enum class LookForm : uint8_t {
  kImage,  // four planes R, G, B, A
  kMask,   // one plane; above 128 is inside
  kMap,    // one plane of thresholds 0..255
};

enum class NumberKind : uint8_t { kByte = 1, kWord = 2, kDWord = 3 };

struct Look {
  const char* name;
  LookForm form;
  bool required;
};

struct Number {
  const char* name;
  NumberKind kind;
  bool required;
};

// One kind of skinned element: its folder below the skin root, the format of
// one element's folder (%s is the element's name), its looks and numbers.
struct Kind {
  const char* folder;
  const char* folderFormat;
  std::span<const Look> looks;
  std::span<const Number> numbers;
};

// Look and value names. Several kinds share a name; each is spelled once.
inline constexpr char kBackground[] = "Background";
inline constexpr char kCaptionActive[] = "Caption_Active";
inline constexpr char kCaptionInactive[] = "Caption_Inactive";
inline constexpr char kDragArea[] = "Drag_Area";

inline constexpr char kNormal[] = "Normal";
inline constexpr char kHighlighted[] = "Highlighted";
inline constexpr char kPressed[] = "Pressed";
inline constexpr char kPressedMouseOut[] = "Pressed Mouse Out";
inline constexpr char kDisabled[] = "Disabled";
inline constexpr char kData[] = "Data";  // a button's hit mask, a progress's map

inline constexpr char kNormalOn[] = "Normal On";
inline constexpr char kNormalOff[] = "Normal Off";
inline constexpr char kDisabledOn[] = "Disabled On";
inline constexpr char kDisabledOff[] = "Disabled Off";
inline constexpr char kHighlightedOn[] = "Highlighted On";
inline constexpr char kHighlightedOff[] = "Highlighted Off";
inline constexpr char kPressedOn[] = "Pressed On";
inline constexpr char kPressedOff[] = "Pressed Off";
inline constexpr char kPressedMouseOutOn[] = "Pressed Mouse Out On";
inline constexpr char kPressedMouseOutOff[] = "Pressed Mouse Out Off";
inline constexpr char kGroupId[] = "Group ID";

inline constexpr char kBackgroundNormal[] = "Background_Normal";
inline constexpr char kBackgroundHighlighted[] = "Background_Highlighted";
inline constexpr char kBackgroundPressed[] = "Background_Pressed";
inline constexpr char kBackgroundDisabled[] = "Background_Disabled";
inline constexpr char kThumbNormal[] = "Thumb_Normal";
inline constexpr char kThumbHighlighted[] = "Thumb_Highlighted";
inline constexpr char kThumbPressed[] = "Thumb_Pressed";
inline constexpr char kThumbDisabled[] = "Thumb_Disabled";
inline constexpr char kThumbData[] = "Thumb_Data";
inline constexpr char kIsVertical[] = "Is Vertical";

inline constexpr char kRectLeft[] = "Rect Left";
inline constexpr char kRectTop[] = "Rect Top";
inline constexpr char kRectRight[] = "Rect Right";
inline constexpr char kRectBottom[] = "Rect Bottom";

inline constexpr char kBackgroundWorking[] = "Background_Working";
inline constexpr char kBackgroundSelected[] = "Background_Selected";
inline constexpr char kForegroundNormal[] = "Foreground_Normal";
inline constexpr char kForegroundHighlighted[] = "Foreground_Highlighted";
inline constexpr char kForegroundWorking[] = "Foreground_Working";
inline constexpr char kForegroundDisabled[] = "Foreground_Disabled";
inline constexpr char kForegroundSelected[] = "Foreground_Selected";

inline constexpr char kDataHotZone[] = "Data_HotZone";
inline constexpr char kHotSpotX[] = "HotSpot_X";
inline constexpr char kHotSpotY[] = "HotSpot_Y";
// A slider's path of points: the count, the points themselves (per point a
// big-endian x and y and a flag byte, stored unpacked), the values at both
// ends and one value per flagged point (the prefix and the flagged points
// counted from 0).
inline constexpr char kDataNumPoints[] = "Data_NumPoints";
inline constexpr char kDataCoors[] = "Data_Coors";
inline constexpr char kDataValueStart[] = "Data_ValueStart";
inline constexpr char kDataValueEnd[] = "Data_ValueEnd";
inline constexpr char kDataValuePrefix[] = "Data_Value_";

// The four states of a scroll bar's or slider's background and thumb, in
// the order the kinds keep them.
inline constexpr const char* kBackgroundLooks[] = {kBackgroundNormal, kBackgroundHighlighted,
                                                   kBackgroundPressed, kBackgroundDisabled};
inline constexpr const char* kThumbLooks[] = {kThumbNormal, kThumbHighlighted, kThumbPressed,
                                              kThumbDisabled};
// A list's pictures per state, in the order the list keeps them.
inline constexpr const char* kListBackgroundLooks[] = {kBackgroundNormal, kBackgroundHighlighted,
                                                       kBackgroundWorking, kBackgroundDisabled,
                                                       kBackgroundSelected};
inline constexpr const char* kListForegroundLooks[] = {kForegroundNormal, kForegroundHighlighted,
                                                       kForegroundWorking, kForegroundDisabled,
                                                       kForegroundSelected};

namespace detail {
using F = LookForm;
using N = NumberKind;

template <size_t M>
constexpr auto FolderFormat(const char (&folder)[M]) {
  return Join(kSkinRoot, ">", folder, ">%s");
}

inline constexpr char kButtonsFolder[] = "Buttons";
inline constexpr char kCheckBoxesFolder[] = "Check Boxes";
inline constexpr char kRadioButtonsFolder[] = "Radio Buttons";
inline constexpr char kScrollBarsFolder[] = "Scroll Bars";
inline constexpr char kProgressesFolder[] = "Progresses";
inline constexpr char kStaticImagesFolder[] = "Static Images";
inline constexpr char kStaticTextsFolder[] = "Static Texts";
inline constexpr char kEditsFolder[] = "Edits";
inline constexpr char kListsFolder[] = "Lists";
inline constexpr char kSlidersFolder[] = "Sliders";

inline constexpr auto kWindowsFormat = FolderFormat(kWindowsFolder);
inline constexpr auto kButtonsFormat = FolderFormat(kButtonsFolder);
inline constexpr auto kCheckBoxesFormat = FolderFormat(kCheckBoxesFolder);
inline constexpr auto kRadioButtonsFormat = FolderFormat(kRadioButtonsFolder);
inline constexpr auto kScrollBarsFormat = FolderFormat(kScrollBarsFolder);
inline constexpr auto kProgressesFormat = FolderFormat(kProgressesFolder);
inline constexpr auto kStaticImagesFormat = FolderFormat(kStaticImagesFolder);
inline constexpr auto kStaticTextsFormat = FolderFormat(kStaticTextsFolder);
inline constexpr auto kEditsFormat = FolderFormat(kEditsFolder);
inline constexpr auto kListsFormat = FolderFormat(kListsFolder);
inline constexpr auto kSlidersFormat = FolderFormat(kSlidersFolder);

inline constexpr Number kRectWords[] = {{kRectLeft, N::kWord, true},
                                        {kRectTop, N::kWord, true},
                                        {kRectRight, N::kWord, true},
                                        {kRectBottom, N::kWord, true}};

inline constexpr Look kWindowLooks[] = {{kBackground, F::kImage, true},
                                        {kCaptionActive, F::kImage, false},
                                        {kCaptionInactive, F::kImage, false},
                                        {kDragArea, F::kMask, false}};
inline constexpr Look kButtonLooks[] = {
    {kNormal, F::kImage, true},    {kHighlighted, F::kImage, false},
    {kPressed, F::kImage, false},  {kPressedMouseOut, F::kImage, false},
    {kDisabled, F::kImage, false}, {kData, F::kMask, true}};
inline constexpr Look kCheckBoxLooks[] = {{kNormalOn, F::kImage, true},
                                          {kNormalOff, F::kImage, true},
                                          {kDisabledOn, F::kImage, false},
                                          {kDisabledOff, F::kImage, false},
                                          {kHighlightedOn, F::kImage, false},
                                          {kHighlightedOff, F::kImage, false},
                                          {kPressedOn, F::kImage, false},
                                          {kPressedOff, F::kImage, false},
                                          {kPressedMouseOutOn, F::kImage, false},
                                          {kPressedMouseOutOff, F::kImage, false},
                                          {kData, F::kMask, true}};
inline constexpr Look kRadioButtonLooks[] = {
    {kNormalOn, F::kImage, true},         {kNormalOff, F::kImage, true},
    {kDisabledOn, F::kImage, false},      {kDisabledOff, F::kImage, false},
    {kHighlighted, F::kImage, false},     {kPressed, F::kImage, false},
    {kPressedMouseOut, F::kImage, false}, {kData, F::kMask, true}};
inline constexpr Number kRadioButtonNumbers[] = {{kGroupId, N::kByte, false}};
// A scroll bar's and a slider's background and thumb looks, all optional.
inline constexpr Look kBackgroundAndThumbLooks[] = {
    {kBackgroundNormal, F::kImage, false},  {kBackgroundHighlighted, F::kImage, false},
    {kBackgroundPressed, F::kImage, false}, {kBackgroundDisabled, F::kImage, false},
    {kThumbNormal, F::kImage, false},       {kThumbHighlighted, F::kImage, false},
    {kThumbPressed, F::kImage, false},      {kThumbDisabled, F::kImage, false}};

template <size_t M>
constexpr std::array<Look, M + 1> WithLook(const Look (&looks)[M], Look more) {
  std::array<Look, M + 1> all{};
  for (size_t i = 0; i < M; ++i) all[i] = looks[i];
  all[M] = more;
  return all;
}

inline constexpr auto kScrollBarLooks =
    WithLook(kBackgroundAndThumbLooks, {kThumbData, F::kImage, true});
inline constexpr Number kScrollBarNumbers[] = {{kIsVertical, N::kByte, false},
                                               {kRectLeft, N::kWord, true},
                                               {kRectTop, N::kWord, true},
                                               {kRectRight, N::kWord, true},
                                               {kRectBottom, N::kWord, true}};
inline constexpr Look kProgressLooks[] = {{kNormal, F::kImage, true}, {kData, F::kMap, true}};
inline constexpr Look kStaticLooks[] = {{kNormal, F::kImage, false}, {kDisabled, F::kImage, false}};
inline constexpr Look kListLooks[] = {
    {kBackgroundNormal, F::kImage, false},      {kBackgroundHighlighted, F::kImage, false},
    {kBackgroundWorking, F::kImage, false},     {kBackgroundDisabled, F::kImage, false},
    {kBackgroundSelected, F::kImage, true},     {kForegroundNormal, F::kImage, false},
    {kForegroundHighlighted, F::kImage, false}, {kForegroundWorking, F::kImage, false},
    {kForegroundDisabled, F::kImage, false},    {kForegroundSelected, F::kImage, true}};
inline constexpr auto kSliderLooks =
    WithLook(kBackgroundAndThumbLooks, {kDataHotZone, F::kMask, true});
// The path of points comes on top of these (kDataNumPoints and the rest).
inline constexpr Number kSliderNumbers[] = {{kHotSpotX, N::kWord, true},
                                            {kHotSpotY, N::kWord, true}};
}  // namespace detail

inline constexpr Kind kWindow{kWindowsFolder, detail::kWindowsFormat, detail::kWindowLooks, {}};
inline constexpr Kind kButton{
    detail::kButtonsFolder, detail::kButtonsFormat, detail::kButtonLooks, {}};
inline constexpr Kind kCheckBox{
    detail::kCheckBoxesFolder, detail::kCheckBoxesFormat, detail::kCheckBoxLooks, {}};
inline constexpr Kind kRadioButton{detail::kRadioButtonsFolder, detail::kRadioButtonsFormat,
                                   detail::kRadioButtonLooks, detail::kRadioButtonNumbers};
inline constexpr Kind kScrollBar{detail::kScrollBarsFolder, detail::kScrollBarsFormat,
                                 detail::kScrollBarLooks, detail::kScrollBarNumbers};
inline constexpr Kind kProgress{
    detail::kProgressesFolder, detail::kProgressesFormat, detail::kProgressLooks, {}};
inline constexpr Kind kStaticImage{
    detail::kStaticImagesFolder, detail::kStaticImagesFormat, detail::kStaticLooks, {}};
inline constexpr Kind kStaticText{
    detail::kStaticTextsFolder, detail::kStaticTextsFormat, detail::kStaticLooks, {}};
// A ruler is a static image whose marks it draws into the image's alpha.
inline constexpr Kind kRuler = kStaticImage;
inline constexpr Kind kEditLine{detail::kEditsFolder, detail::kEditsFormat, {}, detail::kRectWords};
inline constexpr Kind kList{detail::kListsFolder, detail::kListsFormat, detail::kListLooks,
                            detail::kRectWords};
inline constexpr Kind kSlider{detail::kSlidersFolder, detail::kSlidersFormat, detail::kSliderLooks,
                              detail::kSliderNumbers};

// ---- The product ------------------------------------------------------------
// Texts and settings below "Product"; the manifest names them the same way.
inline constexpr char kProduct[] = "Product";
inline constexpr char kFullProductName[] = "FullProductName";
inline constexpr char kFullSetupName[] = "FullSetupName";
inline constexpr char kDefaultAdditionalFolder[] = "DefaultAdditionalFolder";
inline constexpr char kDefaultShortcutGroupName[] = "DefaultShortcutGroupName";
inline constexpr char kNotes[] = "Notes";
inline constexpr char kAgreement[] = "Agreement";
inline constexpr char kReadMe[] = "ReadMe";
inline constexpr char kVersion[] = "Version";
inline constexpr char kPublisher[] = "Publisher";
// The product's identity: the same in every version, so that a setup finds
// an installed copy to update.
inline constexpr char kProductId[] = "Id";
inline constexpr char kDefaults[] = "Defaults";
inline constexpr auto kProductPrefix = Join(kProduct, ">");
inline constexpr auto kFullProductNamePath = Join(kProductPrefix, kFullProductName);
inline constexpr auto kFullSetupNamePath = Join(kProductPrefix, kFullSetupName);
inline constexpr auto kDefaultAdditionalFolderPath = Join(kProductPrefix, kDefaultAdditionalFolder);
inline constexpr auto kDefaultShortcutGroupNamePath =
    Join(kProductPrefix, kDefaultShortcutGroupName);
inline constexpr auto kNotesPath = Join(kProductPrefix, kNotes);
inline constexpr auto kAgreementPath = Join(kProductPrefix, kAgreement);
inline constexpr auto kReadMePath = Join(kProductPrefix, kReadMe);
inline constexpr auto kVersionPath = Join(kProductPrefix, kVersion);
inline constexpr auto kPublisherPath = Join(kProductPrefix, kPublisher);
inline constexpr auto kProductIdPath = Join(kProductPrefix, kProductId);
inline constexpr auto kDefaultsPath = Join(kProductPrefix, kDefaults);

// ---- The files to deploy ------------------------------------------------------
// "TotalFiles" counts them; file n (from 1) has one value of each name below,
// at the path kDeployValueFormat gives for the name and n (two digits up to
// 99, then three).
inline constexpr char kTotalFiles[] = "TotalFiles";
inline constexpr auto kDeployPath = Join(kProductPrefix, "Deploy");
inline constexpr auto kDeployTotalFilesPath = Join(kDeployPath, ">", kTotalFiles);
inline constexpr auto kDeployValueFormat = Join(kDeployPath, ">%s_%02u");
inline constexpr char kDeploySize[] = "size";      // a double word: the unpacked bytes
inline constexpr char kDeployFile[] = "file";      // the packed block
inline constexpr char kDeployName[] = "name";      // the file name
inline constexpr char kDeployFolder[] = "folder";  // the sub-folder of the destination
inline constexpr char kDeployIcon[] = "icon";      // a shortcut's caption, empty for none
inline constexpr auto kDeployFilePrefix = Join(kDeployPath, ">", kDeployFile, "_");

// ---- The installation record ------------------------------------------------
// "Uninstall.conf" in the destination: a container of top-level values.
inline constexpr char kUninstallConfName[] = "Uninstall.conf";
inline constexpr char kUninstallerName[] = "QXUninstall.exe";
inline constexpr const char* kRecordProduct = kProduct;
inline constexpr char kRecordPathLog[] = "PathLog";
inline constexpr char kRecordShortcutGroup[] = "ShortcutGroup";
// The product's identity, when its package has one.
inline constexpr char kRecordProductId[] = "ProductId";
// The record's count of "File_" entries; the same name as the deployment's.
inline constexpr const char* kRecordTotalFiles = kTotalFiles;
// Installed file i, from 0; the record itself comes last.
inline constexpr char kRecordFileFormat[] = "File_%u";
// Windows' list of installed programs: one key per product below this one,
// and in it the command that removes the product.
inline constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr char kUninstallString[] = "UninstallString";
// The same command with /S, for removal without questions.
inline constexpr char kQuietUninstallString[] = "QuietUninstallString";
// The folders on the way to the destination that the installation created.
inline constexpr char kCreatedFolders[] = "CreatedFolders";
// The version shown in the list, and the product's identity, when its
// package has them.
inline constexpr char kDisplayVersion[] = "DisplayVersion";
inline constexpr char kEntryProductId[] = "QXProductId";

}  // namespace qxschema
