#include "tools/qxpack/lib/examine.h"

#include <cstring>
#include <iomanip>
#include <sstream>

#include "storage/format.h"
#include "graphics/font.h"
#include "storage/package_schema.h"
#include "tools/qxpack/lib/glyph_sheet.h"
#include "tools/qxpack/lib/commands.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/package_source.h"
#include "tools/qxpack/lib/image_block.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin_schema.h"
#include "tools/qxpack/lib/storage_error.h"
#include "tools/qxpack/lib/win1252.h"
#include "installer/deployment_plan.h"
#include "shell/path_rules.h"

namespace qxpack {
namespace {

constexpr size_t kPreviewCharacters = 40;

const char* KindName(uint8_t kind) {
  switch (kind) {
    case qxfmt::kKindFolder: return "folder";
    case qxfmt::kKindByte: return "byte";
    case qxfmt::kKindWord: return "word";
    case qxfmt::kKindDWord: return "dword";
    case qxfmt::kKindString: return "string";
    case qxfmt::kKindBlock: return "block";
    case qxfmt::kKindDouble: return "double";
    default: return "kind";
  }
}

std::string Preview(const std::string& text) {
  std::string shown;
  size_t characters = 0;
  for (char c : text) {
    if (characters == kPreviewCharacters) break;
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else if (c == '\t') shown += "\\t";
    else if (c == '"') shown += "\\\"";
    else shown += win1252::ToUtf8(std::string_view(&c, 1));
    ++characters;
  }
  std::string result = "\"" + shown + "\"";
  if (text.size() > kPreviewCharacters) result += "... (" + std::to_string(text.size()) + " characters)";
  return result;
}

bool MagicOk(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < qxfmt::kEmptyContainerSize) return false;
  const uint8_t variant = bytes[qxfmt::kMagicVariantPos];
  return std::memcmp(bytes.data(), qxfmt::kMagic, qxfmt::kMagicVariantPos) == 0 &&
         (variant == static_cast<uint8_t>(qxfmt::kPlainVariant) ||
          variant == static_cast<uint8_t>(qxfmt::kIndexedVariant)) &&
         std::memcmp(&bytes[bytes.size() - qxfmt::kTailMagicSize], qxfmt::kMagic, qxfmt::kTailMagicSize) == 0;
}

// At 200 % the installer draws a double-resolution look as it stands, where
// the numbers of its 1× look put it: both must agree.
void CheckDoubleLook(ContainerView& view, const std::string& path,
                     const std::vector<uint8_t>& payload, VerifyReport& report) {
  const std::string_view suffix = qxschema::kDoubleLookSuffix;
  if (!std::string_view(path).ends_with(suffix)) return;
  const std::string single = path.substr(0, path.size() - suffix.size());
  std::vector<uint8_t> stored, singlePayload;
  std::string error;
  BlockRect doubled, rect;
  if (view.Kind(single) != qxfmt::kKindBlock || !view.ReadBlock(single, stored) ||
      !ContainerView::Unpack(stored, singlePayload, error) || !ReadBlockRect(singlePayload, rect)) {
    report.findings.push_back({path, "has no 1x look \"" + win1252::ToUtf8(single) + "\" beside it"});
    return;
  }
  ReadBlockRect(payload, doubled);
  if (doubled.left != 2 * rect.left || doubled.top != 2 * rect.top ||
      doubled.right != 2 * rect.right || doubled.bottom != 2 * rect.bottom) {
    const auto text = [](const BlockRect& r) {
      return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" +
             std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
    };
    report.findings.push_back({path, "lies at " + text(doubled) + ", not at twice its 1x look's " +
                                         text(rect)});
  }
}

// The block's checks by what its path says it holds.
void CheckBlock(ContainerView& view, const std::string& path, VerifyReport& report) {
  std::vector<uint8_t> stored, payload;
  if (!view.ReadBlock(path, stored)) {
    report.findings.push_back({path, "cannot be read: " + StorageErrorText(view.Storage().GetError())});
    return;
  }
  const BlockContent content = ClassifyBlock(path);
  if (content == BlockContent::kRawPoints) {
    // The slider refuses points whose count is not its "Data_NumPoints".
    const std::string count = path.substr(0, path.size() - std::string(kSliderCoors).size()) + kSliderNumPoints;
    uint32_t points = 0;
    if (!view.ReadNumber(count, points) || stored.size() != 5ull * points) {
      report.findings.push_back({path, "does not hold 5 bytes for each of the \"" +
                                           std::string(kSliderNumPoints) + "\" points"});
    }
    return;
  }
  if (content == BlockContent::kUnknown && !ContainerView::IsPacked(stored)) return;
  std::string error;
  if (!ContainerView::Unpack(stored, payload, error)) {
    report.findings.push_back({path, "does not unpack: " + error});
    return;
  }
  ++report.packedBlocks;
  unsigned planes = 0;
  switch (content) {
    case BlockContent::kImage: planes = 4; break;
    case BlockContent::kMask:
    case BlockContent::kMap: planes = 1; break;
    case BlockContent::kFont: {
      // The installer's own font loader decides.
      CQXF_Font font;
      if (!font.LoadFromMemory(payload.data(), static_cast<uint32_t>(payload.size()))) {
        report.findings.push_back({path, "not a valid bitmap font: " + StorageErrorText(font.GetError())});
      }
      return;
    }
    default: return;
  }
  ++report.imageBlocks;
  if (!CheckBlockBody(payload, planes, error)) {
    report.findings.push_back({path, "does not match its rectangle: " + error});
    return;
  }
  CheckDoubleLook(view, path, payload, report);
}

// The installer reads the plan with the rules below and refuses to start
// when they fail; the findings say which value broke them. The checks stop at
// the first file whose values are missing, since "TotalFiles" may promise
// far more files than there are. Each file's block must unpack to its size:
// otherwise the installer stops before it writes anything.
void CheckDeployment(ContainerView& view, VerifyReport& report) {
  const size_t before = report.findings.size();
  const std::string totalPath = kDeployTotalFiles;
  const uint8_t totalKind = view.Kind(totalPath);
  uint32_t total = 0;
  if (totalKind != qxfmt::kKindDWord || !view.ReadNumber(totalPath, total)) {
    report.findings.push_back({totalPath, totalKind == qxfmt::kKindMissing
                                              ? "is missing: the setup refuses to start without it"
                                              : "is not a double word"});
    return;
  }
  const auto checkText = [&](const std::string& path, const std::string& text, const char* what,
                             const char* why) {
    if (text.find('\0') != std::string::npos) why = "holds a NUL byte";
    if (why) report.findings.push_back({path, std::string(what) + " \"" + win1252::ToUtf8(text) + "\" " + why});
    return why == nullptr;
  };
  const std::string additionalPath = qxschema::kDefaultAdditionalFolderPath.text;
  std::string additional;
  if (view.Kind(additionalPath) == qxfmt::kKindString && view.ReadString(additionalPath, additional)) {
    checkText(additionalPath, additional, "folder", RelativeFolderProblem(additional.c_str()));
  }

  CQXDeployedNames targets;
  for (uint32_t number = 1; number <= total && number != 0; ++number) {
    std::vector<Finding> missing;
    for (const char* value : {qxschema::kDeployName, qxschema::kDeployFolder, qxschema::kDeployIcon}) {
      if (view.Kind(DeployPath(value, number)) != qxfmt::kKindString) {
        missing.push_back({DeployPath(value, number), "is missing or not a string"});
      }
    }
    uint32_t size = 0;
    const std::string sizePath = DeployPath(qxschema::kDeploySize, number);
    if (view.Kind(sizePath) != qxfmt::kKindDWord || !view.ReadNumber(sizePath, size)) {
      missing.push_back({sizePath, "is missing or not a double word"});
    }
    if (missing.size() == 4 && view.Kind(DeployPath(qxschema::kDeployFile, number)) == qxfmt::kKindMissing) {
      report.findings.push_back({totalPath, "says " + std::to_string(total) + " files; there is no file " +
                                                std::to_string(number)});
      break;
    }
    if (!missing.empty()) {
      report.findings.insert(report.findings.end(), missing.begin(), missing.end());
      break;
    }
    std::string name, folder;
    view.ReadString(DeployPath(qxschema::kDeployName, number), name);
    view.ReadString(DeployPath(qxschema::kDeployFolder, number), folder);
    const bool nameOk = checkText(DeployPath(qxschema::kDeployName, number), name, "file name", ::WindowsNameProblem(name.c_str()));
    const bool folderOk =
        checkText(DeployPath(qxschema::kDeployFolder, number), folder, "folder", RelativeFolderProblem(folder.c_str()));
    // A refused name takes part under a stand-in no name can clash with, so
    // that the rule's numbers stay those of the files.
    const std::string standIn = "\\" + std::to_string(number);
    targets.Add(nameOk && folderOk ? folder.c_str() : "", nameOk && folderOk ? name.c_str() : standIn.c_str());

    std::vector<uint8_t> stored, payload;
    std::string error;
    const std::string filePath = DeployPath(qxschema::kDeployFile, number);
    if (!view.ReadBlock(filePath, stored) || !ContainerView::Unpack(stored, payload, error)) {
      report.findings.push_back({filePath, "is missing or does not unpack"});
      continue;
    }
    ++report.deployedFiles;
    if (payload.size() != size) {
      report.findings.push_back({sizePath, "says " + std::to_string(size) + " bytes, the file unpacks to " +
                                               std::to_string(payload.size())});
    }
  }
  const int32_t clash = targets.FindClash();
  if (clash >= 0) {
    report.findings.push_back({DeployPath(qxschema::kDeployName, static_cast<uint32_t>(clash) + 1),
                               "is the same file on Windows as another file's, or stands where its folder must be"});
  }
  // The installer's own reading has the last word.
  CDeploymentPlan plan;
  if (report.findings.size() == before && !plan.ReadDeploymentPlan(view.Storage())) {
    report.findings.push_back({qxschema::kDeployPath.text, "the setup refuses this deployment plan"});
  }
}

// A package name as a host file name that stays inside its folder.
std::string HostName(const std::string& name) {
  std::string host = win1252::ToUtf8(name);
  for (char& c : host) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  if (host.empty() || host == "." || host == "..") host = "_" + host;
  return host;
}

std::filesystem::path SkinFile(const std::filesystem::path& root, const std::string& path) {
  std::filesystem::path file = root;
  size_t start = std::string(kSkinRoot).size() + 1;
  while (start <= path.size()) {
    size_t end = path.find('>', start);
    if (end == std::string::npos) end = path.size();
    file /= HostName(path.substr(start, end - start));
    start = end + 1;
  }
  file += ".png";
  return file;
}

bool WriteSkinBlock(ContainerView& view, const std::string& path, const std::filesystem::path& root,
                    std::string& error) {
  const BlockContent content = ClassifyBlock(path);
  if (content != BlockContent::kImage && content != BlockContent::kMask &&
      content != BlockContent::kMap && content != BlockContent::kFont) {
    return true;
  }
  std::vector<uint8_t> stored, payload;
  if (!view.ReadBlock(path, stored) || !ContainerView::Unpack(stored, payload, error)) {
    error = "does not unpack";
    return false;
  }
  const std::filesystem::path file = SkinFile(root, path);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (content == BlockContent::kFont) {
    CQXF_Font font;
    if (!font.LoadFromMemory(payload.data(), static_cast<uint32_t>(payload.size()))) {
      error = "not a valid bitmap font";
      return false;
    }
    return WritePng(file, GlyphSheet(font), error);
  }
  if (content == BlockContent::kImage) {
    RgbaImage image;
    return ImageFromBlock(payload, image, error) && WritePng(file, image, error);
  }
  BlockRect rect;
  if (!CheckBlockBody(payload, 1, error)) return false;
  ReadBlockRect(payload, rect);
  return WriteGreyPng(file, rect.Width(), rect.Height(), payload.data() + 8, error);
}

// The installer's plan has vetted the name and the folder; the folder is
// split as the installer's folder creation splits it.
bool WriteDeployedFile(ContainerView& view, const CDeploymentPlan& plan, uint32_t index,
                       const std::filesystem::path& root, std::string& error) {
  std::filesystem::path file = root;
  const std::string folder = plan.GetFolders().GetString(index).GetBuffer();
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find('\\', start);
    if (end == std::string::npos) end = folder.size();
    std::string piece = folder.substr(start, end - start);
    piece.erase(0, piece.find_first_not_of(' '));
    piece.erase(piece.find_last_not_of(' ') + 1);
    if (!piece.empty()) file /= win1252::ToUtf8(piece);
    start = end + 1;
  }
  std::vector<uint8_t> stored, payload;
  if (!view.ReadBlock(plan.GetBlockPaths().GetString(index).GetBuffer(), stored) ||
      !ContainerView::Unpack(stored, payload, error)) {
    error = "its block is missing or does not unpack";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(file, ec);
  file /= win1252::ToUtf8(plan.GetFileNames().GetString(index).GetBuffer());
  return WriteWholeFile(file, payload.data(), payload.size(), error);
}

// Everything into a folder beside DIR, which becomes DIR only when complete:
// a failed extract leaves nothing behind.
int ExtractInto(ContainerView& view, const std::filesystem::path& folder, size_t& images, size_t& files,
                std::ostream& err) {
  std::string error;
  const std::string skinPrefix = std::string(kSkinRoot) + ">";
  for (const std::string& path : view.Paths()) {
    if (path.rfind(skinPrefix, 0) != 0 || view.Kind(path) != qxfmt::kKindBlock) continue;
    if (!WriteSkinBlock(view, path, folder / "skin", error)) {
      err << "qxpack: " << win1252::ToUtf8(path) << ": " << error << "\n";
      return 1;
    }
    const BlockContent content = ClassifyBlock(path);
    images += content == BlockContent::kImage || content == BlockContent::kMask ||
              content == BlockContent::kMap || content == BlockContent::kFont;
  }
  if (view.Kind(kDeployTotalFiles) == qxfmt::kKindMissing) return 0;
  CDeploymentPlan plan;
  if (!plan.ReadDeploymentPlan(view.Storage())) {
    err << "qxpack: the setup refuses its deployment plan (qxpack verify says why)\n";
    return 1;
  }
  for (uint32_t i = 0; i < plan.GetFileCount(); ++i) {
    if (!WriteDeployedFile(view, plan, i, folder / "files", error)) {
      err << "qxpack: file " << i + 1 << ": " << error << "\n";
      return 1;
    }
    ++files;
  }
  return 0;
}

}  // namespace

std::string DescribeValue(ContainerView& view, const std::string& path) {
  const uint8_t kind = view.Kind(path);
  switch (kind) {
    case qxfmt::kKindFolder: return "";
    case qxfmt::kKindByte:
    case qxfmt::kKindWord:
    case qxfmt::kKindDWord: {
      uint32_t value = 0;
      view.ReadNumber(path, value);
      return std::to_string(value);
    }
    case qxfmt::kKindDouble: {
      double value = 0;
      view.Storage().GetDouble(path.c_str(), value);
      std::ostringstream text;
      text << std::setprecision(17) << value;
      return text.str();
    }
    case qxfmt::kKindString: {
      std::string text;
      view.ReadString(path, text);
      return Preview(text);
    }
    case qxfmt::kKindBlock: {
      std::vector<uint8_t> stored;
      if (!view.ReadBlock(path, stored)) return "unreadable";
      std::string text = std::to_string(stored.size()) + " bytes";
      if (ContainerView::IsPacked(stored)) {
        text += ", packed, " + std::to_string(qxfmt::GetU32(&stored[qxfmt::kBlockUnpackedSizeOffset])) +
                " bytes unpacked";
      }
      return text;
    }
    default: return std::to_string(kind);
  }
}

VerifyReport VerifyContainer(const std::filesystem::path& file) {
  VerifyReport report;
  std::vector<uint8_t> bytes;
  std::string error;
  bool inSetup = false;
  if (!ReadPackageBytes(file, bytes, inSetup, error)) {
    report.findings.push_back({"", error});
    return report;
  }
  report.magicOk = MagicOk(bytes);
  if (!report.magicOk) {
    report.findings.push_back({"", "wrong head or tail magic: not a container"});
    return report;
  }
  CQXF_Storage digest;
  report.digestOk = bytes.size() <= 0x7FFFFFFFu &&
                    digest.VerifyDigest(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!report.digestOk) {
    report.findings.push_back({"", "the MD5 digest does not match the contents"});
    return report;
  }
  ContainerView view;
  if (!view.Open(file, error)) {
    report.findings.push_back({"", "cannot be opened: " + error});
    return report;
  }
  for (const std::string& path : view.Paths()) {
    if (view.Kind(path) == qxfmt::kKindBlock) CheckBlock(view, path, report);
  }
  // An uninstall record names its product with a string where a package has
  // its folder; everything else is checked as the setup would take it.
  report.package = view.Kind(qxschema::kRecordProduct) != qxfmt::kKindString;
  if (report.package) {
    const size_t before = report.findings.size();
    CheckDeployment(view, report);
    report.planFindings = report.findings.size() - before;
  }
  return report;
}

int RunList(const std::filesystem::path& package, std::ostream& out, std::ostream& err) {
  ContainerView view;
  std::string error;
  if (!view.Open(package, error)) {
    err << "qxpack: " << package.string() << ": " << error << "\n";
    return 1;
  }
  for (const std::string& path : view.Paths()) {
    const std::string value = DescribeValue(view, path);
    out << std::left << std::setw(7) << KindName(view.Kind(path)) << win1252::ToUtf8(path);
    if (!value.empty()) out << "  " << value;
    out << "\n";
  }
  return 0;
}

int RunCat(const std::filesystem::path& package, const std::string& pathUtf8, bool raw,
           std::ostream& out, std::ostream& err) {
  ContainerView view;
  std::string error, path;
  win1252::TextError textError;
  if (!win1252::FromUtf8(pathUtf8, path, textError)) {
    err << "qxpack: " << pathUtf8 << ": " << textError.Describe() << "\n";
    return 1;
  }
  if (!view.Open(package, error)) {
    err << "qxpack: " << package.string() << ": " << error << "\n";
    return 1;
  }
  const uint8_t kind = view.Kind(path);
  if (kind == qxfmt::kKindString) {
    std::string text;
    view.ReadString(path, text);
    if (raw) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
      std::string shown = win1252::ToUtf8(text);
      for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
      out << shown << "\n";
    }
    return 0;
  }
  if (kind == qxfmt::kKindBlock) {
    std::vector<uint8_t> stored, payload;
    view.ReadBlock(path, stored);
    if (!raw && ContainerView::IsPacked(stored)) {
      if (!ContainerView::Unpack(stored, payload, error)) {
        err << "qxpack: " << pathUtf8 << ": " << error << " (use --raw for the stored bytes)\n";
        return 1;
      }
      stored.swap(payload);
    }
    out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    return 0;
  }
  if (kind == qxfmt::kKindMissing) {
    err << "qxpack: " << pathUtf8 << ": no such path in " << package.string() << "\n";
    return 1;
  }
  if (kind == qxfmt::kKindFolder) {
    err << "qxpack: " << pathUtf8 << ": is a folder (qxpack ls lists it)\n";
    return 1;
  }
  out << DescribeValue(view, path) << "\n";
  return 0;
}

int RunVerify(const std::filesystem::path& package, std::ostream& out, std::ostream& err) {
  const VerifyReport report = VerifyContainer(package);
  out << (report.magicOk ? "ok   " : "FAIL ") << "head and tail magic\n";
  if (report.magicOk) out << (report.digestOk ? "ok   " : "FAIL ") << "MD5 digest\n";
  if (report.digestOk) {
    out << "ok   " << report.packedBlocks << " packed blocks unpack\n";
    out << "ok   " << report.imageBlocks << " image, mask and map blocks checked against their rectangles\n";
    out << "ok   " << report.deployedFiles << " deployed files checked against their sizes\n";
  }
  for (const Finding& finding : report.findings) {
    out << "FAIL " << (finding.path.empty() ? package.string() : win1252::ToUtf8(finding.path)) << ": "
        << finding.message << "\n";
  }
  if (!report.Ok()) {
    err << "qxpack: " << package.string() << ": verification failed\n";
    return 1;
  }
  out << package.string() << ": verified\n";
  return 0;
}

int RunExtract(const std::filesystem::path& package, const std::filesystem::path& given,
               std::ostream& out, std::ostream& err) {
  // "out/" names the folder out, which the temporary folder stands beside.
  const std::filesystem::path folder = given.has_filename() ? given : given.parent_path();
  const VerifyReport report = VerifyContainer(package);
  if (!report.magicOk || !report.digestOk) {
    err << "qxpack: " << package.string() << ": damaged (qxpack verify says more); nothing extracted\n";
    return 1;
  }
  if (report.planFindings > 0) {
    for (const Finding& finding : report.findings) {
      if (finding.path.rfind(qxschema::kProduct, 0) == 0) {
        err << "qxpack: " << win1252::ToUtf8(finding.path) << ": " << finding.message << "\n";
      }
    }
    err << "qxpack: " << package.string() << ": the setup refuses it; nothing extracted\n";
    return 1;
  }
  std::string error;
  std::error_code ec;
  if (!OutputFolderExists(folder, error)) {
    err << "qxpack: " << folder.string() << ": " << error << "\n";
    return 1;
  }
  if (std::filesystem::exists(folder, ec) &&
      (!std::filesystem::is_directory(folder, ec) || !std::filesystem::is_empty(folder, ec))) {
    err << "qxpack: " << folder.string() << ": not an empty folder; extract into a new or empty one\n";
    return 1;
  }
  ContainerView view;
  if (!view.Open(package, error)) {
    err << "qxpack: " << package.string() << ": " << error << "\n";
    return 1;
  }
  const std::filesystem::path temporary = TemporaryNameFor(folder);
  std::filesystem::remove_all(temporary, ec);
  size_t images = 0, files = 0;
  int result = 1;
  if (!std::filesystem::create_directory(temporary, ec)) {
    err << "qxpack: " << folder.string() << ": cannot be created\n";
  } else {
    result = ExtractInto(view, temporary, images, files, err);
    if (result == 0) {
      std::filesystem::rename(temporary, folder, ec);
      if (ec) {
        err << "qxpack: " << folder.string() << ": cannot be written (" << ec.message() << ")\n";
        result = 1;
      }
    }
  }
  if (result != 0) {
    std::filesystem::remove_all(temporary, ec);
    err << "qxpack: nothing extracted\n";
    return result;
  }
  out << folder.string() << ": " << files << " files, " << images << " skin pictures\n";
  return 0;
}

}  // namespace qxpack
