#include "tools/qxpack/lib/manifest.h"

#include "storage/package_schema.h"
#include "tools/pe/icon.h"
#include "tools/pe/program_kind.h"
#include "tools/pe/version_resource.h"

#include "shell/path_rules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/toml_reader.h"
#include "tools/qxpack/lib/win1252.h"
#include "tools/qxpack/lib/windows_name.h"

namespace qxpack {
namespace {

enum class TextRule { kAny, kKeyName, kFolder, kVersion, kIdentity };

struct ProductKey {
  const char* name;
  bool required;
  bool fromFile;
  TextRule rule;
};

// In the order the package lists them.
constexpr ProductKey kProductKeys[] = {
    {qxschema::kFullProductName, true, false, TextRule::kKeyName},
    {qxschema::kFullSetupName, false, false, TextRule::kAny},
    {qxschema::kDefaultAdditionalFolder, false, false, TextRule::kFolder},
    {qxschema::kDefaultShortcutGroupName, false, false, TextRule::kFolder},
    {qxschema::kNotes, false, false, TextRule::kAny},
    {qxschema::kAgreement, false, true, TextRule::kAny},
    {qxschema::kReadMe, false, true, TextRule::kAny},
    {qxschema::kVersion, false, false, TextRule::kVersion},
    {qxschema::kPublisher, false, false, TextRule::kAny},
    {qxschema::kProductId, true, false, TextRule::kIdentity},
};

// The identity is compared by Setup with the one of an installed copy; plain
// characters keep it the same however a vendor's tools spell the text.
constexpr size_t kMaxIdentity = 64;
const char kIdentityRule[] =
    "a short text that stays the same in every version of the product, so that Setup can find "
    "an installed copy and update it (1 to 64 letters, digits, \".\", \"-\" or \"_\", "
    "for example Id = \"acme-filters\")";

bool IsIdentity(const std::string& text) {
  if (text.empty() || text.size() > kMaxIdentity) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}

struct NamedHost {
  const char* name;
  Host host;
};

// Also the order in which an incomplete host list is completed, the
// installer's own default order.
constexpr NamedHost kHosts[] = {
    {"photoshop", Host::kPhotoshop},
    {"photoshop-elements", Host::kPhotoshopElements},
    {"paint-shop-pro", Host::kPaintShopPro},
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ReadSetup(const TomlReader& toml, const toml::table& setup, const std::filesystem::path& baseFolder,
               SetupResources& out, Problem& problem) {
  if (!toml.CheckKeys(setup, {"copyright", "icon", "uninstaller"}, "setup", problem)) return false;
  std::optional<std::string> copyright;
  if (!toml.GetString(setup, "copyright", "setup", false, copyright, problem)) return false;
  if (copyright) out.copyright = *copyright;
  std::optional<std::string> uninstaller;
  if (!toml.GetString(setup, "uninstaller", "setup", false, uninstaller, problem)) return false;
  if (uninstaller) {
    if (uninstaller->empty()) return toml.Fail(problem, "setup.uninstaller", setup.get("uninstaller"), "is empty");
    out.uninstaller = baseFolder / *uninstaller;
    const toml::source_position at = setup.get("uninstaller")->source().begin;
    out.uninstallerLine = static_cast<int>(at.line);
    out.uninstallerColumn = static_cast<int>(at.column);
  }
  const toml::node* icon = setup.get("icon");
  if (icon == nullptr) return true;
  const toml::source_position at = icon->source().begin;
  out.iconLine = static_cast<int>(at.line);
  out.iconColumn = static_cast<int>(at.column);
  if (const auto* single = icon->as_string()) {
    out.iconFiles.push_back(baseFolder / single->get());
  } else if (const auto* list = icon->as_array()) {
    for (const toml::node& item : *list) {
      const auto* file = item.as_string();
      if (file == nullptr) return toml.Fail(problem, "setup.icon", &item, "must list file names");
      out.iconFiles.push_back(baseFolder / file->get());
    }
  }
  if (out.iconFiles.empty()) {
    return toml.Fail(problem, "setup.icon", icon, "must name an .ico file or a list of PNG files");
  }
  return true;
}

bool ReadProductString(const TomlReader& toml, const toml::table& product, const ProductKey& key,
                       std::vector<ProductString>& strings, Problem& problem) {
  std::optional<std::string> value;
  const std::string keyName = TomlReader::Join("product", key.name);
  if (key.rule == TextRule::kIdentity) {
    if (!toml.GetString(product, key.name, "product", false, value, problem)) return false;
    if (!value) return toml.Fail(problem, keyName, &product, std::string("missing: ") + kIdentityRule);
    if (!IsIdentity(*value)) return toml.Fail(problem, keyName, product.get(key.name), std::string("must be ") + kIdentityRule);
    strings.push_back({key.name, *value, TextOrigin{}});
    return true;
  }
  if (!toml.GetString(product, key.name, "product", key.required, value, problem)) return false;
  if (!value) return true;
  const toml::node& node = *product.get(key.name);
  std::string text;
  if (!toml.ToWindows1252(node, keyName, *value, text, problem)) return false;
  if (key.rule == TextRule::kKeyName) {
    if (text.empty()) return toml.Fail(problem, keyName, &node, "must not be empty");
    if (text.find_first_of("\\/\r\n") != std::string::npos) {
      // The name becomes a registry key below "Uninstall"; a backslash would
      // open sub-keys there.
      return toml.Fail(problem, keyName, &node, "must not hold \"\\\", \"/\" or a line break");
    }
  } else if (key.rule == TextRule::kVersion) {
    uint32_t high = 0, low = 0;
    if (!qxpe::ParseVersion(text, &high, &low)) {
      // The version resource of the setup program holds it as four numbers.
      return toml.Fail(problem, keyName, &node, "must be one to four numbers below 65536, like \"1.2.0\"");
    }
  } else if (key.rule == TextRule::kFolder) {
    std::string folder, why;
    if (!NormaliseWindowsFolder(text, folder, why)) return toml.Fail(problem, keyName, &node, why);
    text = folder;
  }
  ProductString entry;
  entry.name = key.name;
  entry.text = text;
  entry.origin.file = toml.FileName();
  entry.origin.key = keyName;
  entry.origin.line = static_cast<int>(node.source().begin.line);
  entry.origin.column = static_cast<int>(node.source().begin.column);
  entry.origin.endLine = static_cast<int>(node.source().end.line);
  entry.origin.endColumn = static_cast<int>(node.source().end.column);
  strings.push_back(std::move(entry));
  return true;
}

// The texts a page may wrap to its width; wrapping is on unless the manifest
// turns it off.
constexpr const char* kWrappedTexts[] = {"Agreement", "ReadMe", "Notes"};

bool ReadWrap(const TomlReader& toml, const toml::table& table, std::vector<ProductString>& strings,
              Problem& problem) {
  if (!toml.CheckKeys(table, {"Agreement", "ReadMe", "Notes"}, "wrap", problem)) return false;
  for (const char* name : kWrappedTexts) {
    std::optional<bool> wrap;
    if (!toml.GetBool(table, name, "wrap", false, wrap, problem)) return false;
    if (!wrap) continue;
    for (ProductString& entry : strings) {
      if (entry.name == name) entry.wrap = *wrap;
    }
  }
  return true;
}

bool ReadDefaults(const TomlReader& toml, const toml::table& table, ProductDefaults& defaults,
                  Problem& problem) {
  const std::string prefix = "defaults";
  if (!toml.CheckKeys(table, {"destination", "add_icons", "host_order"}, prefix, problem)) {
    return false;
  }
  std::optional<std::string> destination;
  if (!toml.GetString(table, "destination", prefix, false, destination, problem)) return false;
  if (destination) {
    const std::string mode = Lower(*destination);
    if (mode == "plugins") {
      defaults.destination = DestinationMode::kHostPlugins;
    } else if (mode == "program-files") {
      defaults.destination = DestinationMode::kProgramFiles;
    } else if (mode == "root") {
      defaults.destination = DestinationMode::kRoot;
    } else {
      return toml.Fail(problem, "defaults.destination", table.get("destination"),
                       "must be \"plugins\", \"program-files\" or \"root\"");
    }
  }
  if (!toml.GetBool(table, "add_icons", prefix, false, defaults.addIcons, problem)) return false;
  const toml::array* order = nullptr;
  if (!toml.GetArray(table, "host_order", prefix, false, order, problem)) return false;
  if (order != nullptr) {
    const std::string key = "defaults.host_order";
    if (order->empty() || order->size() > 3) {
      return toml.Fail(problem, key, order, "must name one to three hosts");
    }
    for (const toml::node& element : *order) {
      const auto* name = element.as_string();
      const NamedHost* found = nullptr;
      for (const NamedHost& candidate : kHosts) {
        if (name != nullptr && Lower(name->get()) == candidate.name) found = &candidate;
      }
      if (found == nullptr) {
        return toml.Fail(problem, key, &element,
                         "hosts are \"photoshop\", \"photoshop-elements\" and \"paint-shop-pro\"");
      }
      if (std::find(defaults.hostOrder.begin(), defaults.hostOrder.end(), found->host) !=
          defaults.hostOrder.end()) {
        return toml.Fail(problem, key, &element, std::string("names \"") + found->name + "\" twice");
      }
      defaults.hostOrder.push_back(found->host);
    }
    // The installer keeps three slots; the hosts not named follow in its own
    // default order, so the text always says the whole order.
    for (const NamedHost& candidate : kHosts) {
      if (std::find(defaults.hostOrder.begin(), defaults.hostOrder.end(), candidate.host) ==
          defaults.hostOrder.end()) {
        defaults.hostOrder.push_back(candidate.host);
      }
    }
  }
  return true;
}

bool ReadDeployedFile(const TomlReader& toml, const toml::table& table, const std::string& prefix,
                      const std::filesystem::path& baseFolder, DeployedFile& file,
                      Problem& problem) {
  if (!toml.CheckKeys(table, {"source", "name", "folder", "shortcut"}, prefix, problem)) {
    return false;
  }
  std::optional<std::string> source, name, folder, shortcut;
  if (!toml.GetString(table, "source", prefix, true, source, problem) ||
      !toml.GetString(table, "name", prefix, false, name, problem) ||
      !toml.GetString(table, "folder", prefix, false, folder, problem) ||
      !toml.GetString(table, "shortcut", prefix, false, shortcut, problem)) {
    return false;
  }
  if (source->empty()) return toml.Fail(problem, prefix + ".source", table.get("source"), "is empty");
  file.source = baseFolder / *source;

  const toml::node* nameNode = name ? table.get("name") : table.get("source");
  const std::string nameKey = prefix + (name ? ".name" : ".source");
  const std::string nameText = name ? *name : std::filesystem::path(*source).filename().string();
  if (!toml.ToWindows1252(*nameNode, nameKey, nameText, file.name, problem)) return false;
  std::string why = WindowsNameProblem(file.name);
  if (!why.empty()) return toml.Fail(problem, nameKey, nameNode, "file name " + why);

  if (folder) {
    const toml::node* node = table.get("folder");
    std::string text;
    if (!toml.ToWindows1252(*node, prefix + ".folder", *folder, text, problem)) return false;
    if (!NormaliseWindowsFolder(text, file.folder, why)) {
      return toml.Fail(problem, prefix + ".folder", node, why);
    }
  }
  if (shortcut) {
    const toml::node* node = table.get("shortcut");
    if (!toml.ToWindows1252(*node, prefix + ".shortcut", *shortcut, file.shortcut, problem)) {
      return false;
    }
    // The caption becomes the name of the link file in the Start-menu group.
    why = file.shortcut.empty() ? std::string() : WindowsNameProblem(file.shortcut);
    if (!why.empty()) return toml.Fail(problem, prefix + ".shortcut", node, "caption " + why);
  }
  return true;
}

bool SameTarget(const DeployedFile& a, const DeployedFile& b) {
  return SameWindowsTarget(a.folder, a.name, b.folder, b.name);
}

bool ReadAccelerator(const TomlReader& toml, const toml::table& table, const std::string& prefix,
                     Accelerator& accelerator, Problem& problem) {
  if (!toml.CheckKeys(table, {"key", "ctrl", "alt", "shift", "command"}, prefix, problem)) {
    return false;
  }
  std::optional<std::string> key;
  std::optional<int64_t> command;
  std::optional<bool> ctrl, alt, shift;
  // 0xFFFF is the lookup's answer for "no accelerator", so no entry may use it.
  if (!toml.GetString(table, "key", prefix, true, key, problem) ||
      !toml.GetInteger(table, "command", prefix, true, 0, 0xFFFE, command, problem) ||
      !toml.GetBool(table, "ctrl", prefix, false, ctrl, problem) ||
      !toml.GetBool(table, "alt", prefix, false, alt, problem) ||
      !toml.GetBool(table, "shift", prefix, false, shift, problem)) {
    return false;
  }
  if (!AcceleratorKeyFromName(*key, accelerator.key)) {
    return toml.Fail(problem, prefix + ".key", table.get("key"),
                     "must be a letter, a digit, one of + _ ; = , - . / ` [ \\ ] ' or F1 to F12");
  }
  accelerator.command = static_cast<uint16_t>(*command);
  accelerator.ctrl = ctrl.value_or(false);
  accelerator.alt = alt.value_or(false);
  accelerator.shift = shift.value_or(false);
  return true;
}

// Each element of an array of tables ("[[file]]"), with its 1-based key.
template <typename Visit>
bool ForEachTable(const TomlReader& toml, const toml::table& root, std::string_view name,
                  Problem& problem, Visit visit) {
  const toml::array* array = nullptr;
  if (!toml.GetArray(root, name, "", false, array, problem)) return false;
  if (array == nullptr) return true;
  size_t index = 0;
  for (const toml::node& element : *array) {
    ++index;
    const std::string key = std::string(name) + "[" + std::to_string(index) + "]";
    const toml::table* table = element.as_table();
    if (table == nullptr) return toml.Fail(problem, key, &element, "must be a table ([[" + std::string(name) + "]])");
    if (!visit(*table, key)) return false;
  }
  return true;
}

}  // namespace

bool Manifest::Load(const std::filesystem::path& file, Problem& problem,
                    const std::filesystem::path& uninstaller) {
  std::string text, error;
  if (!ReadTextFile(file, text, error)) return Fail(problem, file.string(), "", error);
  if (!Parse(text, file.string(), file.parent_path(), problem)) return false;
  if (!uninstaller.empty()) {
    m_setup.uninstaller = uninstaller;
    m_uninstallerFromCommandLine = true;
  }
  return AddUninstaller(problem) && ReadReferencedFiles(problem) && CheckUninstaller(problem);
}

bool Manifest::AddUninstaller(Problem& problem) {
  if (m_setup.uninstaller.empty()) return true;
  // Where the value came from, as the user wrote it.
  const std::string origin = m_uninstallerFromCommandLine ? kUninstallerOption : "setup.uninstaller";
  // The installer writes the entry in the list of installed programs only
  // when this very name is deployed into the destination folder itself.
  DeployedFile file;
  file.source = m_setup.uninstaller;
  file.name = kUninstallerName;
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (SameTarget(m_files[i], file)) {
      return FailSource(i, std::string("deploys to the place of the uninstaller (\"") + kUninstallerName +
                               "\") named by " + origin, problem);
    }
  }
  if (m_files.size() == kMaxFiles) {
    return Fail(problem, m_fileName, origin, "a package holds at most 999 files", 0, 0);
  }
  m_files.push_back(file);
  m_sourcePlaces.push_back({origin, m_setup.uninstallerLine, m_setup.uninstallerColumn});
  return true;
}

// The installer starts the uninstaller as a Windows program of its own, so
// anything else would only fail on the user's machine, after installing.
bool Manifest::CheckUninstaller(Problem& problem) const {
  if (m_setup.uninstaller.empty()) return true;
  std::vector<uint8_t> bytes;
  std::string error, why;
  if (!ReadWholeFile(m_setup.uninstaller, bytes, error)) {
    return FailSource(m_files.size() - 1, m_setup.uninstaller.string() + ": " + error, problem);
  }
  if (!qxpe::IsWin32GuiProgram(bytes, &why)) {
    return FailSource(m_files.size() - 1,
                      m_setup.uninstaller.string() + ": " + why + "; the uninstaller must be a 32-bit Windows GUI program",
                      problem);
  }
  return true;
}

bool Manifest::Parse(std::string_view text, const std::string& fileName,
                     const std::filesystem::path& baseFolder, Problem& problem) {
  *this = Manifest();
  m_fileName = fileName;
  m_source.assign(text);
  TomlReader toml;
  if (!toml.Parse(text, fileName, problem)) return false;
  const toml::table& root = toml.Root();
  if (!toml.CheckKeys(root, {"skin", "product", "wrap", "defaults", "file", "accelerator", "setup"}, "",
                      problem)) {
    return false;
  }

  std::optional<std::string> skin;
  if (!toml.GetString(root, "skin", "", true, skin, problem)) return false;
  if (skin->empty()) return toml.Fail(problem, "skin", root.get("skin"), "is empty");
  m_skinFolder = baseFolder / *skin;
  const toml::source_position skinAt = root.get("skin")->source().begin;
  m_skinPlace = {"skin", static_cast<int>(skinAt.line), static_cast<int>(skinAt.column)};

  const toml::table* product = nullptr;
  if (!toml.GetTable(root, "product", "", true, product, problem)) return false;
  if (!toml.CheckKeys(*product,
                      {qxschema::kFullProductName, qxschema::kFullSetupName,
                       qxschema::kDefaultAdditionalFolder, qxschema::kDefaultShortcutGroupName,
                       qxschema::kNotes, qxschema::kAgreement, qxschema::kReadMe,
                       qxschema::kVersion, qxschema::kPublisher, qxschema::kProductId},
                      "product", problem)) {
    return false;
  }
  for (const ProductKey& key : kProductKeys) {
    if (key.fromFile) {
      std::optional<std::string> path;
      if (!toml.GetString(*product, key.name, "product", false, path, problem)) return false;
      if (!path) continue;
      const std::string keyName = TomlReader::Join("product", key.name);
      if (path->empty()) return toml.Fail(problem, keyName, product->get(key.name), "is empty");
      const toml::source_position at = product->get(key.name)->source().begin;
      m_textFiles.push_back({key.name, baseFolder / *path,
                             {keyName, static_cast<int>(at.line), static_cast<int>(at.column)}});
      ProductString entry;
      entry.name = key.name;
      entry.origin.file = (baseFolder / *path).string();
      entry.origin.key = keyName;
      entry.origin.ownFile = true;
      m_productStrings.push_back(std::move(entry));
    } else if (!ReadProductString(toml, *product, key, m_productStrings, problem)) {
      return false;
    }
  }

  const toml::table* wrap = nullptr;
  if (!toml.GetTable(root, "wrap", "", false, wrap, problem)) return false;
  if (wrap != nullptr && !ReadWrap(toml, *wrap, m_productStrings, problem)) return false;

  const toml::table* setup = nullptr;
  if (!toml.GetTable(root, "setup", "", false, setup, problem)) return false;
  if (setup != nullptr && !ReadSetup(toml, *setup, baseFolder, m_setup, problem)) return false;

  const toml::table* defaults = nullptr;
  if (!toml.GetTable(root, "defaults", "", false, defaults, problem)) return false;
  if (defaults != nullptr) {
    ProductDefaults settings;
    if (!ReadDefaults(toml, *defaults, settings, problem)) return false;
    m_defaults = settings;
  }

  std::vector<const toml::table*> fileTables;
  const bool filesRead = ForEachTable(toml, root, "file", problem,
      [&](const toml::table& table, const std::string& key) {
        if (m_files.size() == kMaxFiles) {
          return toml.Fail(problem, key, &table, "a package holds at most 999 files");
        }
        DeployedFile file;
        if (!ReadDeployedFile(toml, table, key, baseFolder, file, problem)) return false;
        const toml::source_position at = table.get("source")->source().begin;
        m_files.push_back(file);
        m_sourcePlaces.push_back({key, static_cast<int>(at.line), static_cast<int>(at.column)});
        fileTables.push_back(&table);
        return true;
      });
  if (!filesRead) return false;
  // All targets are checked at once; only when two clash are the files
  // compared pair by pair, to name the first file that meets an earlier one.
  CQXDeployedNames targets;
  bool listed = true;
  for (const DeployedFile& file : m_files) listed = listed && targets.Add(file.folder.c_str(), file.name.c_str());
  if (!listed || targets.FindClash() >= 0) {
    for (size_t k = 1; k < m_files.size(); ++k) {
      for (size_t i = 0; i < k; ++i) {
        if (SameTarget(m_files[i], m_files[k])) {
          return toml.Fail(problem, m_sourcePlaces[k].key, fileTables[k],
                           "deploys to the same place as " + m_sourcePlaces[i].key);
        }
      }
    }
  }

  return ForEachTable(toml, root, "accelerator", problem,
      [&](const toml::table& table, const std::string& key) {
        Accelerator accelerator;
        if (!ReadAccelerator(toml, table, key, accelerator, problem)) return false;
        m_accelerators.push_back(accelerator);
        return true;
      });
}

bool Manifest::FailSource(size_t index, std::string message, Problem& problem) const {
  const KeyPlace& place = m_sourcePlaces[index];
  // A command-line value has no place in the manifest.
  if (place.key == kUninstallerOption) return Fail(problem, kUninstallerOption, "", std::move(message));
  return Fail(problem, m_fileName, place.key + ".source", std::move(message), place.line,
              place.column);
}

bool Manifest::FailSkin(std::string message, Problem& problem) const {
  return Fail(problem, m_fileName, m_skinPlace.key, std::move(message), m_skinPlace.line,
              m_skinPlace.column);
}

std::string Manifest::FindProductString(std::string_view name) const {
  for (const ProductString& entry : m_productStrings) {
    if (entry.name == name) return entry.text;
  }
  return {};
}

void Manifest::Locate(const ProductString& text, size_t index, Problem& place) const {
  const TextOrigin& origin = text.origin;
  place.file = origin.file;
  place.key = origin.key;
  const std::string& bytes = text.text;
  if (origin.ownFile) {
    // Every line break of the file became one CR LF and every character one
    // byte, so lines and columns can be counted in the text itself.
    place.line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < index && i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ++place.line;
        lineStart = i + 1;
      }
    }
    place.column = static_cast<int>(index - lineStart) + 1;
    return;
  }
  place.line = origin.line;
  place.column = origin.column;
  if (index >= bytes.size()) return;
  char32_t wanted;
  if (!win1252::ToUnicode(static_cast<uint8_t>(bytes[index]), wanted)) return;
  size_t occurrence = 0;
  for (size_t i = 0; i < index; ++i) occurrence += bytes[i] == bytes[index];
  TomlReader::FindCharacter(m_source, wanted, occurrence, origin.line, origin.column, origin.endLine,
                            origin.endColumn, place.line, place.column);
}

bool Manifest::ReadIcon(Problem& problem) {
  const auto fail = [&](const std::string& message) {
    return Fail(problem, m_fileName, "setup.icon", message, m_setup.iconLine, m_setup.iconColumn);
  };
  std::vector<std::vector<uint8_t>> files;
  for (const std::filesystem::path& file : m_setup.iconFiles) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, error)) return fail(file.string() + ": " + error);
    files.push_back(std::move(bytes));
  }
  std::string error;
  const bool isIco = files.size() == 1 && Lower(m_setup.iconFiles[0].extension().string()) == ".ico";
  const bool ok = isIco ? qxpe::ReadIco(files[0], &m_setup.icon, &error)
                        : qxpe::IconFromPngs(files, &m_setup.icon, &error);
  if (!ok) return fail((isIco ? m_setup.iconFiles[0].string() + ": " : std::string()) + error);
  return true;
}

bool Manifest::ReadReferencedFiles(Problem& problem) {
  if (!m_setup.iconFiles.empty() && !ReadIcon(problem)) return false;
  for (const TextFile& textFile : m_textFiles) {
    std::string utf8, error;
    const KeyPlace& place = textFile.place;
    if (!ReadTextFile(textFile.path, utf8, error)) {
      return Fail(problem, m_fileName, place.key, textFile.path.string() + ": " + error,
                  place.line, place.column);
    }
    ProductString* target = nullptr;
    for (ProductString& candidate : m_productStrings) {
      if (candidate.name == textFile.valueName) target = &candidate;
    }
    win1252::TextError textError;
    if (!win1252::FromUtf8(utf8, target->text, textError)) {
      return Fail(problem, textFile.path.string(), place.key, textError.Describe(),
                  textError.line, textError.column);
    }
  }
  for (size_t i = 0; i < m_files.size(); ++i) {
    DeployedFile& file = m_files[i];
    // One look tells both: the file's kind and its size.
    struct stat info {};
    if (stat(file.source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      return FailSource(i, file.source.string() + ": no such file", problem);
    }
    file.size = static_cast<uint64_t>(info.st_size);
    // Sizes are 32-bit in the package, and the whole container must stay
    // within 32-bit signed file positions.
    if (file.size > 0x7FFFFFFFu) {
      return FailSource(i, file.source.string() + ": larger than 2 GiB", problem);
    }
  }
  return true;
}

}  // namespace qxpack
