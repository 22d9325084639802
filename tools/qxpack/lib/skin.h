#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qxpack/lib/block_cache.h"
#include "tools/qxpack/lib/font_renderer.h"
#include "tools/qxpack/lib/package_content.h"
#include "tools/qxpack/lib/problem.h"
#include "tools/qxpack/lib/rgba_image.h"
#include "tools/qxpack/lib/skin_schema.h"

namespace qxpack {

// One look of an element, placed in window coordinates.
struct SkinLook {
  std::string name;  // value name, "Pressed Mouse Out"
  LookForm form = LookForm::kImage;
  uint16_t left = 0;
  uint16_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  RgbaImage image;             // kImage
  std::vector<uint8_t> plane;  // kMask and kMap: width * height bytes
  // With a cache: the packed block it had (image and plane then stay
  // empty), or where to keep the block once packed.
  CachedPacking cached;

  // The block payload (before packing); not for a look the cache gave.
  std::vector<uint8_t> Encode() const;
};

struct SkinNumber {
  std::string name;
  NumberKind kind = NumberKind::kWord;
  uint32_t value = 0;
};

// The window or one control: its kind, its name and the values it gets.
struct SkinElement {
  const KindSchema* desc = nullptr;
  std::string name;  // Windows-1252
  std::vector<SkinLook> looks;
  // The looks the skin also gives at double resolution, each named
  // "<look>@2x" and placed in window coordinates at 200 %.
  std::vector<SkinLook> doubleLooks;
  std::vector<SkinNumber> numbers;
  std::vector<uint8_t> rawPoints;  // a slider's "Data_Coors", 5 bytes per point

  // "UIResources>Buttons>Agree"
  std::string Folder() const;
  const SkinLook* FindLook(std::string_view lookName) const;
};

// A font rendered at another display scale than 100 %.
struct ScaledFont {
  uint32_t dpi = 0;
  SharedBytes payload;  // may be left empty for a font the cache gave
  CachedPacking cached;
};

struct SkinFont {
  std::string name;
  FontRequest desc;
  SharedBytes payload;  // bitmap font, before packing; the cache's bytes when it gave them
  CachedPacking cached;
  // The same font at every other supported scale, its pixel size scaled.
  std::vector<ScaledFont> scaled;

  // "UIResources>Fonts>Body", and "UIResources>Fonts>Body@150" at 144 DPI.
  std::string Path() const;
  std::string Path(uint32_t dpi) const;
};

// A skin folder: skin.toml and the PNG and font files it names. README.md
// beside the tool describes skin.toml.
// A look's PNG on its way to the look: what the cache step learnt of it,
// kept for the decoding that follows when the cache has no block for it.
struct LookPictureRead {
  uint8_t digest[CQXF_MD5Block::kDigestSize] = {};
  std::vector<uint8_t> bytes;  // when the digest had to read them
  bool toDecode = false;
};

class Skin {
public:
  static constexpr const char kSkinFile[] = "skin.toml";

  // Reads `folder`/skin.toml, every PNG and renders every font. With a
  // cache, a picture or font met before under the same bytes and settings
  // is neither decoded nor rendered: its size, its font payload and its
  // packed block come from the cache (the looks then hold no pixels).
  // The PNGs the cache does not give are decoded on up to `jobs` threads (0:
  // one per processor), never more than there are of them and none for one
  // alone; the skin and the first mistake reported are the same whatever the
  // number.
  bool Load(const std::filesystem::path& folder, Problem& problem, const BlockCache& cache = BlockCache(),
            unsigned jobs = 1);

  // Checks skin.toml alone: keys, kinds, required looks and numbers.
  bool Parse(std::string_view text, const std::string& fileName,
             const std::filesystem::path& baseFolder, Problem& problem);

  // Reads the PNGs, places them and renders the fonts.
  bool ReadReferencedFiles(Problem& problem, const BlockCache& cache = BlockCache(), unsigned jobs = 1);

  const SkinElement& Window() const { return m_window; }
  const std::vector<SkinElement>& Controls() const { return m_controls; }
  const std::vector<SkinFont>& Fonts() const { return m_fonts; }
  // The window's size: its background rectangle with equal margins around.
  uint32_t WindowWidth() const { return m_windowWidth; }
  uint32_t WindowHeight() const { return m_windowHeight; }

private:
  enum class PlaneSource : uint8_t { kAuto, kAlpha, kGrey };

  struct Place {
    std::string key;
    int line = 0;
    int column = 0;
  };

  // A look as skin.toml names it, before its PNG is read.
  struct LookSource {
    size_t element = 0;  // 0 the window, i + 1 control i
    std::string name;
    LookForm form = LookForm::kImage;
    std::filesystem::path file;
    uint16_t x = 0;
    uint16_t y = 0;
    std::optional<uint32_t> width;  // given by a rectangle
    std::optional<uint32_t> height;
    PlaneSource source = PlaneSource::kAuto;
    Place place;
  };

  // Where each number was given, for checks that need the window's size.
  struct NumberPlace {
    size_t element = 0;
    std::string name;
    Place place;
  };

  friend struct SkinParser;

  SkinElement& Element(size_t index) { return index == 0 ? m_window : m_controls[index - 1]; }
  // A look and its double-resolution look as read from their PNGs, with the
  // first mistake of each; the checks against the window come after.
  struct LookRead {
    SkinLook single;
    SkinLook twice;
    bool singleOk = false;
    bool hasTwice = false;
    bool twiceOk = true;
    Problem singleProblem;
    Problem twiceProblem;
    // Where a read that stopped before decoding goes on from.
    bool singleDone = false;
    bool singleFromAlpha = false;  // how the 1× look's plane was taken
    LookPictureRead singlePicture;
    LookPictureRead twicePicture;
  };
  enum class Step { kDone, kToDecode };

  // Without `decode`, reads only what the cache gives and stops (kToDecode)
  // at the first PNG that must be decoded; called again with `decode`, it
  // goes on from there.
  Step ReadLook(const LookSource& source, const BlockCache& cache, bool decode, LookRead& read) const;
  Step ReadSingleLook(const LookSource& source, const BlockCache& cache, bool decode, LookRead& read) const;
  Step ReadDoubleLook(const LookSource& source, const BlockCache& cache, bool decode, LookRead& read) const;
  bool TakeLook(const LookSource& source, LookRead& read, Problem& problem);
  bool CheckPlacement(const SkinLook& look, const Place& place, Problem& problem) const;
  bool CheckNumbers(Problem& problem) const;

  std::string m_fileName;
  SkinElement m_window;
  std::vector<SkinElement> m_controls;
  std::vector<SkinFont> m_fonts;
  std::vector<LookSource> m_lookSources;
  std::vector<NumberPlace> m_numberPlaces;
  std::vector<Place> m_pointPlaces;  // one per control, the slider's "points"
  std::vector<Place> m_fontPlaces;
  uint32_t m_windowWidth = 0;
  uint32_t m_windowHeight = 0;
};

}  // namespace qxpack
