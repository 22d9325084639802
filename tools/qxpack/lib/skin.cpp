#include "tools/qxpack/lib/skin.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "graphics/display_scale.h"
#include "storage/format.h"
#include "storage/package_schema.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/image_block.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/toml_reader.h"
#include "wizard/page_texts.h"

namespace qxpack {

std::vector<uint8_t> SkinLook::Encode() const {
  if (!cached.block.empty()) return {};
  if (form == LookForm::kImage) return EncodeImageBlock(left, top, image);
  return EncodeMaskBlock(left, top, width, height, plane);
}

std::string SkinElement::Folder() const {
  return std::string(kSkinRoot) + ">" + desc->folder + ">" + name;
}

const SkinLook* SkinElement::FindLook(std::string_view lookName) const {
  for (const SkinLook& look : looks) {
    if (look.name == lookName) return &look;
  }
  return nullptr;
}

std::string SkinFont::Path() const { return std::string(kFontsFolder) + ">" + name; }

std::string SkinFont::Path(uint32_t dpi) const {
  if (dpi == qxgfx::kBaseDpi) return Path();
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%s%u", qxschema::kFontScaleSeparator,
                static_cast<unsigned>(qxgfx::ScalePercent(dpi)));
  return Path() + suffix;
}

namespace {

constexpr int64_t kMaxCoordinate = 0xFFFF;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string SizeText(uint32_t width, uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// "Normal.png" is drawn at double resolution in "Normal@2x.png" beside it.
std::filesystem::path DoubleFileOf(const std::filesystem::path& file) {
  return file.parent_path() /
         (file.stem().string() + qxschema::kDoubleLookSuffix + file.extension().string());
}

// A mask or map takes its one plane from the PNG's alpha channel or from
// its grey level.
bool TakePlane(const PngPicture& picture, LookForm form, bool fromAlpha,
               std::vector<uint8_t>& plane, std::string& error) {
  const RgbaImage& image = picture.image;
  plane.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < plane.size(); ++i) {
    const uint8_t* pixel = &image.pixels[i * 4];
    if (!fromAlpha && (pixel[0] != pixel[1] || pixel[1] != pixel[2])) {
      error = std::string("the PNG is not grey") +
              (form == LookForm::kMask ? " and has no alpha channel" : "") + " (a " +
              (form == LookForm::kMask ? "mask" : "map") +
              " takes one plane from its alpha or its grey level)";
      return false;
    }
    plane[i] = fromAlpha ? pixel[3] : pixel[0];
  }
  return true;
}

// A look's block is made from its PNG's bytes, where it stands, its form and
// the rule its plane is taken by: the same of each gives the same block.
CacheKey LookKey(const uint8_t* digest, uint64_t size, const SkinLook& look, uint64_t planeRule) {
  return CacheKeyMaker("skin look")
      .Add(digest, CQXF_MD5Block::kDigestSize)
      .Add(size)
      .Add(static_cast<uint64_t>(look.form))
      .Add(planeRule)
      .Add(look.left)
      .Add(look.top)
      .Finish();
}

// What a look's entry holds beside its block: its size and whether its
// plane came from alpha (a double-resolution look takes its plane as the 1×
// look does).
constexpr size_t kLookMetaSize = 9;

enum class PictureStep { kDone, kFailed, kToDecode, kAbsent };

// The picture of a look whose name, form and place are set: with a cache
// and an entry for it, its size and block (the PNG is not decoded), else
// the decoded PNG in `picture`, its size, and with a cache the key to keep
// the block under. Without `decode` it stops where decoding would start,
// and goes on from there when called again with it. An `optional` picture
// that is not there is kAbsent, not a mistake.
PictureStep ReadLookPicture(const std::filesystem::path& file, uint64_t planeRule, const BlockCache& cache,
                            bool optional, bool decode, LookPictureRead& read, SkinLook& look, PngPicture& picture,
                            bool& fromAlpha, std::string& error) {
  if (!read.toDecode) {
    uint64_t size = 0;
    SharedBytes meta;
    bool missing = false;
    if (cache.Enabled()) {
      // The digest's look at the file tells whether it is there.
      if (cache.FileDigest(file, read.digest, size, &read.bytes, error, &missing) &&
          cache.Find(LookKey(read.digest, size, look, planeRule), meta, look.cached.block) &&
          meta.size() == kLookMetaSize) {
        look.width = qxfmt::GetU32(&meta[0]);
        look.height = qxfmt::GetU32(&meta[4]);
        fromAlpha = meta[8] != 0;
        return PictureStep::kDone;
      }
    } else if (optional) {
      std::error_code ec;
      missing = !std::filesystem::exists(file, ec);
    }
    if (optional && missing) return PictureStep::kAbsent;
    look.cached.block.clear();
    error.clear();
    read.toDecode = true;
  }
  if (!decode) return PictureStep::kToDecode;
  // The PNG decoded is the one its key is made of.
  const bool got = !read.bytes.empty() || (cache.Enabled() ? cache.ReadFile(file, read.bytes, read.digest, error)
                                                           : ReadWholeFile(file, read.bytes, error));
  const bool decoded = got && DecodePng(read.bytes.data(), read.bytes.size(), picture, error);
  if (decoded && cache.Enabled()) look.cached.keepAs = LookKey(read.digest, read.bytes.size(), look, planeRule);
  std::vector<uint8_t>().swap(read.bytes);
  if (!decoded) return PictureStep::kFailed;
  look.width = picture.image.width;
  look.height = picture.image.height;
  return PictureStep::kDone;
}

// A decoded look takes its pixels, or its plane by `fromAlpha`; a look the
// cache gave has nothing to take.
bool TakePixels(PngPicture& picture, bool fromAlpha, SkinLook& look, std::string& error) {
  if (!look.cached.block.empty()) return true;
  if (look.form == LookForm::kImage) {
    look.image = std::move(picture.image);
  } else if (!TakePlane(picture, look.form, fromAlpha, look.plane, error)) {
    return false;
  }
  if (look.cached.keepAs) {
    std::vector<uint8_t> meta(kLookMetaSize);
    qxfmt::PutU32(&meta[0], look.width);
    qxfmt::PutU32(&meta[4], look.height);
    meta[8] = fromAlpha ? 1 : 0;
    look.cached.meta = SharedBytes(std::move(meta));
  }
  return true;
}

}  // namespace

// Turns the parsed TOML into the skin's elements and the list of files still
// to read; one instance per Parse.
struct SkinParser {
  Skin& skin;
  const TomlReader& toml;
  const std::filesystem::path& base;
  Problem& problem;

  Skin::Place PlaceOf(const std::string& key, const toml::node* node) const {
    Skin::Place place{key};
    if (node != nullptr) {
      place.line = static_cast<int>(node->source().begin.line);
      place.column = static_cast<int>(node->source().begin.column);
    }
    return place;
  }

  bool Point(const toml::node& node, const std::string& key, size_t count, int64_t* values) const {
    const toml::array* array = node.as_array();
    if (array == nullptr || array->size() != count) {
      return toml.Fail(problem, key, &node,
                       "must be an array of " + std::to_string(count) + " numbers");
    }
    for (size_t i = 0; i < count; ++i) {
      if (!toml.IntegerAt(*array->get(i), key, 0, kMaxCoordinate, values[i], problem)) return false;
    }
    return true;
  }

  bool Name(const toml::table& table, const std::string& prefix, std::string& out) const {
    std::optional<std::string> name;
    if (!toml.GetString(table, "name", prefix, true, name, problem)) return false;
    const toml::node* node = table.get("name");
    if (!toml.ToWindows1252(*node, prefix + ".name", *name, out, problem)) return false;
    if (out.empty()) return toml.Fail(problem, prefix + ".name", node, "must not be empty");
    if (out.find('>') != std::string::npos || out.find_first_of("\r\n") != std::string::npos) {
      // ">" separates the names of a package path.
      return toml.Fail(problem, prefix + ".name", node, "must not hold \">\" or a line break");
    }
    return true;
  }

  bool Look(const toml::node& node, const std::string& key, size_t element, const LookSchema& desc,
            const std::optional<std::pair<uint16_t, uint16_t>>& elementPosition) {
    Skin::LookSource source;
    source.element = element;
    source.name = desc.name;
    source.form = desc.form;
    source.place = PlaceOf(key, &node);
    std::optional<std::pair<uint16_t, uint16_t>> position;
    if (const auto* file = node.as_string()) {
      if (file->get().empty()) return toml.Fail(problem, key, &node, "names no file");
      source.file = base / file->get();
    } else if (const toml::table* table = node.as_table()) {
      if (!toml.CheckKeys(*table, {"file", "position", "rect", "from"}, key, problem)) return false;
      std::optional<std::string> file, from;
      if (!toml.GetString(*table, "file", key, true, file, problem) ||
          !toml.GetString(*table, "from", key, false, from, problem)) {
        return false;
      }
      if (file->empty()) return toml.Fail(problem, key + ".file", table->get("file"), "names no file");
      source.file = base / *file;
      if (table->get("position") != nullptr && table->get("rect") != nullptr) {
        return toml.Fail(problem, key, table, "give either position or rect, not both");
      }
      int64_t values[4];
      if (const toml::node* at = table->get("position")) {
        if (!Point(*at, key + ".position", 2, values)) return false;
        position.emplace(static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1]));
      }
      if (const toml::node* rect = table->get("rect")) {
        if (!Point(*rect, key + ".rect", 4, values)) return false;
        if (values[2] <= values[0] || values[3] <= values[1]) {
          return toml.Fail(problem, key + ".rect", rect, "right and bottom must lie beyond left and top");
        }
        position.emplace(static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1]));
        source.width = static_cast<uint32_t>(values[2] - values[0]);
        source.height = static_cast<uint32_t>(values[3] - values[1]);
      }
      if (from) {
        if (desc.form == LookForm::kImage) {
          return toml.Fail(problem, key + ".from", table->get("from"),
                           "only masks and maps take their plane from alpha or grey");
        }
        if (*from == "alpha") {
          source.source = Skin::PlaneSource::kAlpha;
        } else if (*from == "grey") {
          source.source = Skin::PlaneSource::kGrey;
        } else {
          return toml.Fail(problem, key + ".from", table->get("from"), "must be \"alpha\" or \"grey\"");
        }
      }
    } else {
      return toml.Fail(problem, key, &node, "must be a PNG file name or a table with file = ...");
    }
    if (!position) position = elementPosition;
    if (!position) {
      return toml.Fail(problem, key, &node,
                       "has no place: give the element a position or the look a position or rect");
    }
    source.x = position->first;
    source.y = position->second;
    skin.m_lookSources.push_back(source);
    return true;
  }

  bool Looks(const toml::table& table, const std::string& prefix, size_t element,
             const KindSchema& desc,
             const std::optional<std::pair<uint16_t, uint16_t>>& elementPosition) {
    bool anyRequired = desc.needsThumb;
    for (const LookSchema& look : desc.looks) anyRequired = anyRequired || look.required;
    const toml::table* looks = nullptr;
    if (!toml.GetTable(table, "looks", prefix, anyRequired, looks, problem)) return false;
    const std::string key = prefix + ".looks";
    if (looks == nullptr) return true;
    std::vector<std::string_view> names;
    for (const LookSchema& look : desc.looks) names.push_back(look.name);
    for (auto&& [name, node] : *looks) {
      bool known = false;
      for (std::string_view candidate : names) known = known || candidate == name.str();
      if (!known) {
        std::string list;
        for (std::string_view candidate : names) list += (list.empty() ? "" : ", ") + Quoted(candidate);
        return qxpack::Fail(problem, toml.FileName(), TomlReader::Join(key, name.str()),
                            std::string("a ") + desc.tomlName + " has no such look" +
                                (list.empty() ? "" : " (its looks: " + list + ")"),
                            static_cast<int>(name.source().begin.line),
                            static_cast<int>(name.source().begin.column));
      }
    }
    bool anyThumb = false;
    for (const LookSchema& look : desc.looks) {
      const toml::node* node = looks->get(look.name);
      if (node == nullptr) {
        if (look.required) {
          return toml.Fail(problem, key, looks,
                           std::string("a ") + desc.tomlName + " needs the look " + Quoted(look.name));
        }
        continue;
      }
      const std::string_view lookName = look.name;
      anyThumb = anyThumb || (lookName.rfind("Thumb_", 0) == 0 && lookName != qxschema::kThumbData);
      if (!Look(*node, TomlReader::Join(key, look.name), element, look, elementPosition)) {
        return false;
      }
    }
    if (desc.needsThumb && !anyThumb) {
      return toml.Fail(problem, key, looks,
                       std::string("a ") + desc.tomlName + " needs at least one \"Thumb_\" look");
    }
    return true;
  }

  bool Numbers(const toml::table& table, const std::string& prefix, size_t element,
               const KindSchema& desc) {
    const bool anyRequired = [&] {
      for (const NumberSchema& number : desc.numbers) {
        if (number.required) return true;
      }
      return false;
    }();
    const toml::table* values = nullptr;
    if (!toml.GetTable(table, "values", prefix, anyRequired, values, problem)) return false;
    if (values == nullptr) return true;
    const std::string key = prefix + ".values";
    for (auto&& [name, node] : *values) {
      bool known = false;
      for (const NumberSchema& number : desc.numbers) known = known || name.str() == number.name;
      if (!known) {
        std::string list;
        for (const NumberSchema& number : desc.numbers) list += (list.empty() ? "" : ", ") + Quoted(number.name);
        return qxpack::Fail(problem, toml.FileName(), TomlReader::Join(key, name.str()),
                            std::string("a ") + desc.tomlName + " has no such value" +
                                (list.empty() ? "" : " (its values: " + list + ")"),
                            static_cast<int>(name.source().begin.line),
                            static_cast<int>(name.source().begin.column));
      }
    }
    SkinElement& target = skin.Element(element);
    for (const NumberSchema& number : desc.numbers) {
      const toml::node* node = values->get(number.name);
      const std::string numberKey = TomlReader::Join(key, number.name);
      if (node == nullptr) {
        if (number.required) {
          return toml.Fail(problem, key, values,
                           std::string("a ") + desc.tomlName + " needs the value " + Quoted(number.name));
        }
        continue;
      }
      int64_t value;
      if (const auto* flag = node->as_boolean()) {
        if (number.kind != NumberKind::kByte) return toml.Fail(problem, numberKey, node, "must be a number");
        value = flag->get() ? 1 : 0;
      } else {
        const int64_t max = number.kind == NumberKind::kByte   ? 0xFF
                            : number.kind == NumberKind::kWord ? 0xFFFF
                                                               : 0xFFFFFFFF;
        if (!toml.IntegerAt(*node, numberKey, 0, max, value, problem)) return false;
      }
      target.numbers.push_back({number.name, number.kind, static_cast<uint32_t>(value)});
      skin.m_numberPlaces.push_back({element, number.name, PlaceOf(numberKey, node)});
    }
    return true;
  }

  bool Points(const toml::table& table, const std::string& prefix, size_t element) {
    const toml::array* points = nullptr;
    if (!toml.GetArray(table, "points", prefix, true, points, problem)) return false;
    const std::string key = prefix + ".points";
    if (points->empty() || points->size() > kMaxCoordinate) {
      return toml.Fail(problem, key, points, "must hold 1 to 65535 points");
    }
    SkinElement& target = skin.Element(element);
    std::vector<SkinNumber> numbers{{kSliderNumPoints, NumberKind::kWord,
                                     static_cast<uint32_t>(points->size())}};
    std::vector<SkinNumber> flagged;
    uint32_t startValue = 0, endValue = 0;
    for (size_t i = 0; i < points->size(); ++i) {
      const toml::node& node = *points->get(i);
      const std::string pointKey = key + "[" + std::to_string(i + 1) + "]";
      const toml::array* point = node.as_array();
      if (point == nullptr || point->size() < 2 || point->size() > 3) {
        return toml.Fail(problem, pointKey, &node, "must be [x, y] or [x, y, value]");
      }
      int64_t x, y, value = 0;
      if (!toml.IntegerAt(*point->get(0), pointKey, 0, kMaxCoordinate, x, problem) ||
          !toml.IntegerAt(*point->get(1), pointKey, 0, kMaxCoordinate, y, problem)) {
        return false;
      }
      const bool hasValue = point->size() == 3;
      if (hasValue && !toml.IntegerAt(*point->get(2), pointKey, 0, 0xFFFFFFFF, value, problem)) {
        return false;
      }
      const bool end = i == 0 || i + 1 == points->size();
      if (end && !hasValue) {
        return toml.Fail(problem, pointKey, &node, "the first and the last point need a value");
      }
      if (i == 0) startValue = static_cast<uint32_t>(value);
      if (i + 1 == points->size()) endValue = static_cast<uint32_t>(value);
      // Inner points with a value of their own are flagged; the others get
      // values interpolated by the installer.
      const bool flag = hasValue && !end;
      if (flag) {
        flagged.push_back({kSliderValuePrefix + std::to_string(flagged.size()), NumberKind::kDWord,
                           static_cast<uint32_t>(value)});
      }
      target.rawPoints.push_back(static_cast<uint8_t>(x >> 8));
      target.rawPoints.push_back(static_cast<uint8_t>(x));
      target.rawPoints.push_back(static_cast<uint8_t>(y >> 8));
      target.rawPoints.push_back(static_cast<uint8_t>(y));
      target.rawPoints.push_back(flag ? 1 : 0);
    }
    numbers.push_back({kSliderValueStart, NumberKind::kDWord, startValue});
    numbers.push_back({kSliderValueEnd, NumberKind::kDWord, endValue});
    numbers.insert(numbers.end(), flagged.begin(), flagged.end());
    target.numbers.insert(target.numbers.begin(), numbers.begin(), numbers.end());
    skin.m_pointPlaces[element] = PlaceOf(key, points);
    return true;
  }

  bool Element(const toml::table& table, const std::string& prefix, size_t element,
               const KindSchema& desc) {
    const bool isWindow = element == 0;
    if (isWindow) {
      if (!toml.CheckKeys(table, {"name", "position", "looks"}, prefix, problem)) return false;
    } else if (desc.hasPoints) {
      if (!toml.CheckKeys(table, {"kind", "name", "position", "looks", "values", "points"}, prefix, problem)) {
        return false;
      }
    } else if (!toml.CheckKeys(table, {"kind", "name", "position", "looks", "values"}, prefix, problem)) {
      return false;
    }
    SkinElement& target = skin.Element(element);
    target.desc = &desc;
    if (!Name(table, prefix, target.name)) return false;
    std::optional<std::pair<uint16_t, uint16_t>> position;
    if (const toml::node* at = table.get("position")) {
      int64_t values[2];
      if (!Point(*at, prefix + ".position", 2, values)) return false;
      position.emplace(static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1]));
    } else if (isWindow) {
      position.emplace(0, 0);
    }
    if (!Looks(table, prefix, element, desc, position)) return false;
    if (!isWindow && !Numbers(table, prefix, element, desc)) return false;
    if (desc.hasPoints && !Points(table, prefix, element)) return false;
    return true;
  }

  bool Font(const toml::table& table, const std::string& prefix) {
    if (!toml.CheckKeys(table, {"name", "file", "size", "first", "last"}, prefix, problem)) return false;
    SkinFont font;
    if (!Name(table, prefix, font.name)) return false;
    std::optional<std::string> file;
    std::optional<int64_t> size, first, last;
    if (!toml.GetString(table, "file", prefix, true, file, problem) ||
        !toml.GetInteger(table, "size", prefix, true, 1, 255, size, problem) ||
        !toml.GetInteger(table, "first", prefix, false, 0, 255, first, problem) ||
        !toml.GetInteger(table, "last", prefix, false, 0, 255, last, problem)) {
      return false;
    }
    if (file->empty()) return toml.Fail(problem, prefix + ".file", table.get("file"), "names no file");
    font.desc.file = base / *file;
    font.desc.pixelSize = static_cast<uint32_t>(*size);
    font.desc.first = static_cast<uint8_t>(first.value_or(font.desc.first));
    font.desc.last = static_cast<uint8_t>(last.value_or(font.desc.last));
    if (font.desc.first > font.desc.last) {
      return toml.Fail(problem, prefix, &table, "first must not be above last");
    }
    for (const SkinFont& other : skin.m_fonts) {
      if (other.name == font.name) {
        return toml.Fail(problem, prefix + ".name", table.get("name"), "a second font named " + Quoted(font.name));
      }
    }
    skin.m_fonts.push_back(font);
    skin.m_fontPlaces.push_back(PlaceOf(prefix + ".file", table.get("file")));
    return true;
  }
};

bool Skin::Load(const std::filesystem::path& folder, Problem& problem, const BlockCache& cache, unsigned jobs) {
  const std::filesystem::path file = folder / kSkinFile;
  std::string text, error;
  if (!ReadTextFile(file, text, error)) return Fail(problem, file.string(), "", error);
  return Parse(text, file.string(), folder, problem) && ReadReferencedFiles(problem, cache, jobs);
}

bool Skin::Parse(std::string_view text, const std::string& fileName,
                 const std::filesystem::path& baseFolder, Problem& problem) {
  *this = Skin();
  m_fileName = fileName;
  TomlReader toml;
  if (!toml.Parse(text, fileName, problem)) return false;
  const toml::table& root = toml.Root();
  if (!toml.CheckKeys(root, {"window", "control", "font"}, "", problem)) return false;
  SkinParser parser{*this, toml, baseFolder, problem};

  const toml::table* window = nullptr;
  if (!toml.GetTable(root, "window", "", true, window, problem)) return false;
  m_pointPlaces.emplace_back();
  if (!parser.Element(*window, "window", 0, WindowSchema())) return false;

  const toml::array* controls = nullptr;
  if (!toml.GetArray(root, "control", "", false, controls, problem)) return false;
  if (controls != nullptr) {
    m_controls.reserve(controls->size());
    for (size_t i = 0; i < controls->size(); ++i) {
      const toml::node& node = *controls->get(i);
      const std::string prefix = "control[" + std::to_string(i + 1) + "]";
      const toml::table* table = node.as_table();
      if (table == nullptr) return toml.Fail(problem, prefix, &node, "must be a table ([[control]])");
      std::optional<std::string> kind;
      if (!toml.GetString(*table, "kind", prefix, true, kind, problem)) return false;
      const KindSchema* desc = FindControlSchema(*kind);
      if (desc == nullptr) {
        std::string list;
        for (const KindSchema& candidate : ControlSchemas()) {
          list += (list.empty() ? "" : ", ") + Quoted(candidate.tomlName);
        }
        return toml.Fail(problem, prefix + ".kind", table->get("kind"), "unknown kind (kinds: " + list + ")");
      }
      m_controls.emplace_back();
      m_pointPlaces.emplace_back();
      if (!parser.Element(*table, prefix, m_controls.size(), *desc)) return false;
      for (size_t j = 0; j + 1 < m_controls.size(); ++j) {
        if (m_controls[j].desc->folder == desc->folder && m_controls[j].name == m_controls.back().name) {
          return toml.Fail(problem, prefix + ".name", table->get("name"),
                           std::string("a second ") + desc->tomlName + " named " +
                               Quoted(m_controls.back().name) + " (control[" +
                               std::to_string(j + 1) + "])");
        }
      }
    }
  }

  const toml::array* fonts = nullptr;
  if (!toml.GetArray(root, "font", "", false, fonts, problem)) return false;
  if (fonts != nullptr) {
    for (size_t i = 0; i < fonts->size(); ++i) {
      const toml::node& node = *fonts->get(i);
      const std::string prefix = "font[" + std::to_string(i + 1) + "]";
      const toml::table* table = node.as_table();
      if (table == nullptr) return toml.Fail(problem, prefix, &node, "must be a table ([[font]])");
      if (!parser.Font(*table, prefix)) return false;
    }
  }
  return true;
}

Skin::Step Skin::ReadLook(const LookSource& source, const BlockCache& cache, bool decode, LookRead& read) const {
  if (!read.singleDone) {
    if (ReadSingleLook(source, cache, decode, read) == Step::kToDecode) return Step::kToDecode;
    read.singleDone = true;
  }
  return read.singleOk ? ReadDoubleLook(source, cache, decode, read) : Step::kDone;
}

Skin::Step Skin::ReadSingleLook(const LookSource& source, const BlockCache& cache, bool decode, LookRead& read) const {
  const Place& place = source.place;
  const auto fail = [&](const std::string& message) {
    Fail(read.singleProblem, m_fileName, place.key, source.file.string() + ": " + message, place.line, place.column);
    return Step::kDone;
  };
  SkinLook& look = read.single;
  look.name = source.name;
  look.form = source.form;
  look.left = source.x;
  look.top = source.y;
  PngPicture picture;
  std::string error;
  bool& fromAlpha = read.singleFromAlpha;
  const PictureStep step = ReadLookPicture(source.file, static_cast<uint64_t>(source.source), cache, false, decode,
                                           read.singlePicture, look, picture, fromAlpha, error);
  if (step == PictureStep::kToDecode) return Step::kToDecode;
  if (step != PictureStep::kDone) return fail(error);
  const std::string size = SizeText(look.width, look.height);
  if (source.width && (*source.width != look.width || *source.height != look.height)) {
    return fail("the PNG is " + size + " but its rectangle is " + std::to_string(*source.width) +
                "x" + std::to_string(*source.height));
  }
  if (source.x + look.width > kMaxCoordinate || source.y + look.height > kMaxCoordinate) {
    return fail("a " + size + " PNG at (" + std::to_string(source.x) + ", " +
                std::to_string(source.y) + ") reaches beyond window coordinate 65535");
  }
  if (look.cached.block.empty() && source.form != LookForm::kImage) {
    fromAlpha = source.source == PlaneSource::kAlpha ||
                (source.source == PlaneSource::kAuto && source.form == LookForm::kMask &&
                 picture.hasAlpha);
    if (fromAlpha && !picture.hasAlpha) return fail("the PNG has no alpha channel");
  }
  if (!TakePixels(picture, fromAlpha, look, error)) return fail(error);
  read.singleOk = true;
  return Step::kDone;
}

// Puts a look read into its element, after the checks that need the
// window's size, reporting the mistakes in the order a reading one look
// after another meets them.
bool Skin::TakeLook(const LookSource& source, LookRead& read, Problem& problem) {
  if (!read.singleOk) {
    problem = std::move(read.singleProblem);
    return false;
  }
  SkinLook& look = read.single;
  if (source.element == 0 && source.name == qxschema::kBackground) {
    m_windowWidth = 2u * look.left + look.width;
    m_windowHeight = 2u * look.top + look.height;
    if (m_windowWidth > kMaxCoordinate || m_windowHeight > kMaxCoordinate) {
      const Place& place = source.place;
      return Fail(problem, m_fileName, place.key, source.file.string() + ": the window would be larger than 65535 pixels",
                  place.line, place.column);
    }
  } else if (!CheckPlacement(look, source.place, problem)) {
    return false;
  }
  if (!read.twiceOk) {
    problem = std::move(read.twiceProblem);
    return false;
  }
  Element(source.element).looks.push_back(std::move(look));
  if (read.hasTwice) Element(source.element).doubleLooks.push_back(std::move(read.twice));
  return true;
}

// The double-resolution picture is optional; when it is there it must be
// the 1× picture at exactly twice the size, its plane taken the same way.
Skin::Step Skin::ReadDoubleLook(const LookSource& source, const BlockCache& cache, bool decode, LookRead& read) const {
  const std::filesystem::path file = DoubleFileOf(source.file);
  const Place& place = source.place;
  const auto fail = [&](const std::string& message) {
    read.twiceOk = Fail(read.twiceProblem, m_fileName, place.key, file.string() + ": " + message, place.line,
                        place.column);
    return Step::kDone;
  };
  const SkinLook& single = read.single;
  const bool fromAlpha = read.singleFromAlpha;
  SkinLook& look = read.twice;
  look.name = single.name + qxschema::kDoubleLookSuffix;
  look.form = single.form;
  look.left = static_cast<uint16_t>(2 * single.left);
  look.top = static_cast<uint16_t>(2 * single.top);
  // Its plane is taken by the 1× look's choice, whatever the rule that made it.
  const PlaneSource rule = single.form == LookForm::kImage ? PlaneSource::kAuto
                           : fromAlpha                     ? PlaneSource::kAlpha
                                                           : PlaneSource::kGrey;
  PngPicture picture;
  std::string error;
  bool cachedFromAlpha = false;
  const PictureStep step = ReadLookPicture(file, static_cast<uint64_t>(rule), cache, true, decode, read.twicePicture,
                                           look, picture, cachedFromAlpha, error);
  if (step == PictureStep::kToDecode) return Step::kToDecode;
  read.hasTwice = step != PictureStep::kAbsent;
  if (!read.hasTwice) return Step::kDone;
  if (step == PictureStep::kFailed) return fail(error);
  if (look.width != 2 * single.width || look.height != 2 * single.height) {
    return fail("the PNG is " + SizeText(look.width, look.height) + ", not twice the " +
                SizeText(single.width, single.height) + " of " +
                source.file.filename().string());
  }
  // The window is the background's rectangle with equal margins around.
  const bool background = source.element == 0 && source.name == qxschema::kBackground;
  if (2u * single.left + look.width > kMaxCoordinate ||
      2u * single.top + look.height > kMaxCoordinate ||
      (background && (2 * (2u * single.left + single.width) > kMaxCoordinate ||
                      2 * (2u * single.top + single.height) > kMaxCoordinate))) {
    return fail("at double resolution it reaches beyond window coordinate 65535");
  }
  if (look.cached.block.empty() && single.form != LookForm::kImage && fromAlpha && !picture.hasAlpha) {
    return fail("the PNG has no alpha channel, but " + source.file.filename().string() +
                " gives its plane from alpha");
  }
  if (!TakePixels(picture, fromAlpha, look, error)) return fail(error);
  return Step::kDone;
}

bool Skin::CheckPlacement(const SkinLook& look, const Place& place, Problem& problem) const {
  if (look.left + look.width <= m_windowWidth && look.top + look.height <= m_windowHeight) {
    return true;
  }
  return Fail(problem, m_fileName, place.key,
              "a " + std::to_string(look.width) + "x" + std::to_string(look.height) + " PNG at (" +
                  std::to_string(look.left) + ", " + std::to_string(look.top) +
                  ") does not fit the " + std::to_string(m_windowWidth) + "x" +
                  std::to_string(m_windowHeight) + " window",
              place.line, place.column);
}

bool Skin::CheckNumbers(Problem& problem) const {
  const auto number = [&](size_t element, const char* name) -> const NumberPlace* {
    for (const NumberPlace& place : m_numberPlaces) {
      if (place.element == element && place.name == name) return &place;
    }
    return nullptr;
  };
  const auto valueOf = [&](size_t element, const char* name) {
    const SkinElement& target = element == 0 ? m_window : m_controls[element - 1];
    for (const SkinNumber& n : target.numbers) {
      if (n.name == name) return n.value;
    }
    return 0u;
  };
  for (size_t element = 1; element <= m_controls.size(); ++element) {
    const NumberPlace* right = number(element, qxschema::kRectRight);
    const NumberPlace* bottom = number(element, qxschema::kRectBottom);
    if (right != nullptr && bottom != nullptr) {
      const uint32_t l = valueOf(element, qxschema::kRectLeft),
                     t = valueOf(element, qxschema::kRectTop);
      const uint32_t r = valueOf(element, qxschema::kRectRight),
                     b = valueOf(element, qxschema::kRectBottom);
      const Place& at = (r <= l || r > m_windowWidth) ? right->place : bottom->place;
      if (r <= l || b <= t) {
        return Fail(problem, m_fileName, at.key, "the rectangle's right and bottom must lie beyond its left and top",
                    at.line, at.column);
      }
      if (r > m_windowWidth || b > m_windowHeight) {
        return Fail(problem, m_fileName, at.key,
                    "the rectangle does not fit the " + std::to_string(m_windowWidth) + "x" +
                        std::to_string(m_windowHeight) + " window",
                    at.line, at.column);
      }
    }
    const SkinElement& control = m_controls[element - 1];
    for (size_t i = 0; i + 5 <= control.rawPoints.size(); i += 5) {
      const uint32_t x = (control.rawPoints[i] << 8) | control.rawPoints[i + 1];
      const uint32_t y = (control.rawPoints[i + 2] << 8) | control.rawPoints[i + 3];
      if (x >= m_windowWidth || y >= m_windowHeight) {
        const Place& at = m_pointPlaces[element];
        return Fail(problem, m_fileName, at.key + "[" + std::to_string(i / 5 + 1) + "]",
                    "the point lies outside the " + std::to_string(m_windowWidth) + "x" +
                        std::to_string(m_windowHeight) + " window",
                    at.line, at.column);
      }
    }
  }
  return true;
}

bool Skin::ReadReferencedFiles(Problem& problem, const BlockCache& cache, unsigned jobs) {
  std::vector<LookRead> reads(m_lookSources.size());
  // What the cache gives is taken here; only the pictures that must be
  // decoded are shared out, among no more threads than there are of them.
  std::vector<size_t> toDecode;
  for (size_t i = 0; i < reads.size(); ++i) {
    if (ReadLook(m_lookSources[i], cache, false, reads[i]) == Step::kToDecode) toDecode.push_back(i);
  }
  // Counting the processors is itself a read of a system file.
  if (jobs == 0 && !toDecode.empty()) jobs = std::max(1u, std::thread::hardware_concurrency());
  jobs = static_cast<unsigned>(std::min<size_t>(jobs, toDecode.size()));
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < toDecode.size();) {
      ReadLook(m_lookSources[toDecode[i]], cache, true, reads[toDecode[i]]);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  // The background first: the others are placed in the window it makes.
  const auto isBackground = [](const LookSource& source) {
    return source.element == 0 && source.name == qxschema::kBackground;
  };
  for (size_t i = 0; i < reads.size(); ++i) {
    if (isBackground(m_lookSources[i]) && !TakeLook(m_lookSources[i], reads[i], problem)) return false;
  }
  for (size_t i = 0; i < reads.size(); ++i) {
    if (!isBackground(m_lookSources[i]) && !TakeLook(m_lookSources[i], reads[i], problem)) return false;
  }
  if (!CheckNumbers(problem)) return false;
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    SkinFont& font = m_fonts[i];
    const Place& place = m_fontPlaces[i];
    const auto fail = [&](const std::string& error) {
      return Fail(problem, m_fileName, place.key, font.desc.file.string() + ": " + error,
                  place.line, place.column);
    };
    std::string error;
    CachedFontFile file(font.desc.file, cache);
    if (!file.Render(font.desc, true, font.payload, font.cached, error)) return fail(error);
    // Text at every scale is drawn from glyphs rendered at that size, never
    // from scaled glyph pixels; the fonts of the page texts are measured at
    // each scale too, to see that the texts still fit their places there.
    const bool laysOut = font.name == qxwiz::kHeaderPlace.font || font.name == qxwiz::kBodyPlace.font ||
                         font.name == qxwiz::kNotesPlace.font;
    for (const uint32_t dpi : qxgfx::kSupportedDpis) {
      if (dpi == qxgfx::kBaseDpi) continue;
      FontRequest desc = font.desc;
      desc.pixelSize = static_cast<uint32_t>(qxgfx::ScaleCoord(int32_t(desc.pixelSize), dpi));
      ScaledFont scaled;
      scaled.dpi = dpi;
      if (!file.Render(desc, laysOut, scaled.payload, scaled.cached, error)) {
        return fail("at " + std::to_string(qxgfx::ScalePercent(dpi)) + " % (" +
                    std::to_string(desc.pixelSize) + " pixels): " + error);
      }
      font.scaled.push_back(std::move(scaled));
    }
  }
  return true;
}

}  // namespace qxpack
