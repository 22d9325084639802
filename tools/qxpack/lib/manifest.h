#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/package_schema.h"
#include "tools/pe/icon.h"
#include "tools/qxpack/lib/accelerator.h"
#include "tools/qxpack/lib/defaults_text.h"
#include "tools/qxpack/lib/problem.h"

namespace qxpack {

// A file to deploy. Texts are already Windows-1252.
struct DeployedFile {
  std::filesystem::path source;
  std::string name;      // file name on the user's disk
  std::string folder;    // sub-folder below the destination, backslashes; "" for the destination
  std::string shortcut;  // Start-menu caption; "" for no shortcut
  uint64_t size = 0;     // known once the referenced files were read
};

// Where the vendor wrote a product text, so that a problem found in the text
// later (a character the skin's font lacks, a line that does not fit) can be
// pointed at.
struct TextOrigin {
  std::string file;      // the manifest, or the text file the manifest names
  std::string key;       // "product.Notes"
  bool ownFile = false;  // the text is the whole file: its lines are the text's lines
  int line = 0;          // the value's place in the manifest
  int column = 0;
  int endLine = 0;
  int endColumn = 0;
};

// A string value under "Product", by its value name ("FullProductName").
struct ProductString {
  std::string name;
  std::string text;  // Windows-1252, CR LF line breaks
  TextOrigin origin;
  bool wrap = true;  // may be wrapped to the width of the place that shows it
};

// What the setup program itself shows about the product, beside the
// package: its version resource and its icon ("[setup]" in the manifest).
struct SetupResources {
  std::string copyright;                     // UTF-8, as the manifest gives it
  std::vector<std::filesystem::path> iconFiles;  // one .ico, or PNGs
  std::vector<qxpe::IconImage> icon;         // read with the referenced files
  int iconLine = 0, iconColumn = 0;          // where "icon" stands, for problems
  std::filesystem::path uninstaller;         // QXUninstall.exe to deploy, or empty
  int uninstallerLine = 0, uninstallerColumn = 0;
};

// The name under which the uninstaller is deployed, in the destination folder.
inline constexpr const char* kUninstallerName = qxschema::kUninstallerName;
// The command-line option that names the uninstaller in place of the manifest.
inline constexpr const char kUninstallerOption[] = "--uninstaller";

// The vendor's manifest (TOML): product texts, defaults, files to deploy, the
// skin folder and accelerators. README.md beside the tool describes the keys.
class Manifest {
public:
  // Reads the manifest and everything it names except the skin. A given
  // uninstaller program takes the place of "[setup] uninstaller".
  bool Load(const std::filesystem::path& file, Problem& problem,
            const std::filesystem::path& uninstaller = {});

  // Parses and checks the manifest text alone; `baseFolder` is where relative
  // paths start. Names files but does not read them.
  bool Parse(std::string_view text, const std::string& fileName,
             const std::filesystem::path& baseFolder, Problem& problem);

  // Reads the agreement and read-me texts and checks the deployed files.
  bool ReadReferencedFiles(Problem& problem);

  const std::vector<ProductString>& ProductStrings() const { return m_productStrings; }
  const std::optional<ProductDefaults>& Defaults() const { return m_defaults; }
  const std::vector<DeployedFile>& Files() const { return m_files; }
  const std::filesystem::path& SkinFolder() const { return m_skinFolder; }
  const std::vector<Accelerator>& Accelerators() const { return m_accelerators; }
  const std::string& FileName() const { return m_fileName; }
  const SetupResources& Setup() const { return m_setup; }
  // The product string of that value name, Windows-1252; empty when absent.
  std::string FindProductString(std::string_view name) const;
  // The file, line and column where the vendor wrote byte `index` of the
  // product string's text. A manifest value that spells the character with
  // an escape is pointed at by the value's start.
  void Locate(const ProductString& text, size_t index, Problem& place) const;

  // Fails with a problem placed at the source key of deployed file `index`.
  bool FailSource(size_t index, std::string message, Problem& problem) const;
  // Fails with a problem placed at the "skin" key.
  bool FailSkin(std::string message, Problem& problem) const;

  // "Product>Deploy" numbers its files with two digits up to 99, then three.
  static constexpr size_t kMaxFiles = 999;

private:
  // A manifest key and where it stands, for problems found after parsing.
  struct KeyPlace {
    std::string key;
    int line = 0;
    int column = 0;
  };
  bool ReadIcon(Problem& problem);
  bool AddUninstaller(Problem& problem);
  bool CheckUninstaller(Problem& problem) const;

  struct TextFile {
    std::string valueName;
    std::filesystem::path path;
    KeyPlace place;
  };

  std::string m_fileName;
  std::string m_source;  // the manifest as written, for Locate
  std::vector<ProductString> m_productStrings;
  std::vector<TextFile> m_textFiles;
  std::optional<ProductDefaults> m_defaults;
  std::vector<DeployedFile> m_files;
  std::vector<KeyPlace> m_sourcePlaces;
  bool m_uninstallerFromCommandLine = false;
  std::filesystem::path m_skinFolder;
  KeyPlace m_skinPlace;
  std::vector<Accelerator> m_accelerators;
  SetupResources m_setup;
};

}  // namespace qxpack
