#include "tools/qxpack/lib/commands.h"

#include <utility>

#include "storage/package_schema.h"
#include "tools/pe/embed.h"
#include "tools/qxpack/lib/examine.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/manifest.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/package_file.h"
#include "tools/qxpack/lib/package_source.h"
#include "tools/qxpack/lib/png_file.h"
#include "tools/qxpack/lib/skin.h"
#include "tools/qxpack/lib/skin_sheet.h"
#include "tools/qxpack/lib/win1252.h"

namespace qxpack {

namespace {

// The stub's resources from the manifest: a version resource always, the
// icon when the manifest names one.
qxpe::EmbedOptions StubOptions(const Manifest& manifest, const std::filesystem::path& output) {
  qxpe::EmbedOptions options;
  qxpe::VersionInfo version;
  version.productName = win1252::ToUtf8(manifest.FindProductString(qxschema::kFullProductName));
  version.productVersion = win1252::ToUtf8(manifest.FindProductString(qxschema::kVersion));
  version.company = win1252::ToUtf8(manifest.FindProductString(qxschema::kPublisher));
  version.copyright = manifest.Setup().copyright;
  version.originalFilename = output.filename().string();
  options.version = version;
  if (!manifest.Setup().icon.empty()) options.icon = manifest.Setup().icon;
  return options;
}

bool LoadManifest(const std::filesystem::path& file, Manifest& manifest, std::ostream& err) {
  Problem problem;
  if (manifest.Load(file, problem)) return true;
  err << "qxpack: " << problem.Format() << "\n";
  return false;
}

// Where a setup program's package comes from: its bytes in memory, a file
// read in pieces as the program is written, or a content packed straight
// into its place in the program.
struct PackageInput {
  const std::vector<uint8_t>* bytes = nullptr;
  std::filesystem::path file;
  const PackageContent* content = nullptr;
  const PackOptions* pack = nullptr;
};

// Embeds and writes under a temporary name, renamed when complete.
int WriteSetupProgram(const std::filesystem::path& stubFile, const PackageInput& package,
                      const qxpe::EmbedOptions& options, const std::filesystem::path& output,
                      std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> stub;
  std::string error;
  if (!OutputFolderExists(output, error)) {
    err << "qxpack: " << output.string() << ": " << error << "\n";
    return 1;
  }
  if (!ReadWholeFile(stubFile, stub, error)) {
    err << "qxpack: " << stubFile.string() << ": " << error << "\n";
    return 1;
  }
  const std::filesystem::path temporary = TemporaryNameFor(output);
  std::error_code ec;
  uint64_t packed = 0;
  bool packingFailed = false;
  const auto pack = [&](int fd, uint64_t offset, uint64_t* size, std::string* why) {
    packingFailed = !WritePackageInto(*package.content, *package.pack, fd, offset, *size, *why);
    packed = *size;
    return !packingFailed;
  };
  const bool embedded =
      package.content ? qxpe::EmbedPackageWritten(std::move(stub), options, temporary.string(), pack, &error)
      : package.bytes ? qxpe::EmbedPackageBytes(std::move(stub), package.bytes->data(), package.bytes->size(), options,
                                                temporary.string(), &error)
                      : qxpe::EmbedPackageFile(stub, package.file.string(), options, temporary.string(), &error);
  if (!embedded) {
    std::filesystem::remove(temporary, ec);
    err << "qxpack: " << (packingFailed ? output : stubFile).string() << ": " << error << "\n";
    return 1;
  }
  std::filesystem::rename(temporary, output, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    err << "qxpack: " << output.string() << ": cannot be written\n";
    return 1;
  }
  const uintmax_t packageSize = package.content ? packed
                                : package.bytes ? package.bytes->size()
                                                : std::filesystem::file_size(package.file, ec);
  out << output.string() << ": setup program, " << std::filesystem::file_size(output, ec) << " bytes, package of "
      << packageSize << " bytes\n";
  return 0;
}

}  // namespace

int RunBuild(const std::filesystem::path& manifestFile, const std::filesystem::path& output,
             std::ostream& out, std::ostream& err, const std::filesystem::path& stub,
             const std::filesystem::path& uninstaller, const PackOptions& pack, uint64_t largestInPlace) {
  std::string error;
  if (!OutputFolderExists(output, error)) {
    err << "qxpack: " << output.string() << ": " << error << "\n";
    return 1;
  }
  Manifest manifest;
  Skin skin;
  PackageContent content;
  Problem problem;
  std::error_code ec;
  pack.cache.UseFileDigestsOf(manifestFile);
  const bool loaded =
      manifest.Load(manifestFile, problem, uninstaller) &&
      (std::filesystem::is_regular_file(manifest.SkinFolder() / Skin::kSkinFile, ec) ||
       manifest.FailSkin(manifest.SkinFolder().string() + ": no skin.toml in this folder", problem)) &&
      skin.Load(manifest.SkinFolder(), problem, pack.cache, pack.jobs) && BuildPackageContent(manifest, skin, content, problem);
  if (!loaded) {
    err << "qxpack: " << problem.Format() << "\n";
    return 1;
  }
  if (!stub.empty() && PackageSizeBound(content) <= largestInPlace) {
    PackageInput input;
    input.content = &content;
    input.pack = &pack;
    const int written = WriteSetupProgram(stub, input, StubOptions(manifest, output), output, out, err);
    pack.cache.SaveFileDigests();
    return written;
  }
  // A large package is written to a temporary file beside the setup program
  // and read from it in pieces, so that it is never held whole.
  const std::filesystem::path packageFile = stub.empty() ? output : TemporaryNameFor(output.string() + ".qxs");
  const bool packed = WritePackageFile(content, packageFile, pack, error);
  pack.cache.SaveFileDigests();
  if (!packed) {
    err << "qxpack: " << output.string() << ": " << error << "\n";
    return 1;
  }
  if (stub.empty()) {
    out << output.string() << ": " << content.Values().size() << " values, "
        << manifest.Files().size() << " files\n";
    return 0;
  }
  const int written =
      WriteSetupProgram(stub, PackageInput{nullptr, packageFile}, StubOptions(manifest, output), output, out, err);
  std::filesystem::remove(packageFile, ec);
  return written;
}

int RunEmbed(const std::filesystem::path& stub, const std::filesystem::path& packageFile,
             const std::filesystem::path& manifestFile, const std::filesystem::path& output,
             std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::file_size(packageFile, ec) > kLargestPackage && !ec) {
    err << "qxpack: " << packageFile.string() << ": larger than the "
        << (kLargestPackage >> 20) << " MiB package a setup program can install from; nothing written\n";
    return 1;
  }
  const VerifyReport report = VerifyContainer(packageFile);
  if (!report.Ok() || !report.package) {
    err << "qxpack: " << packageFile.string()
        << ": does not verify (qxpack verify says why); nothing written\n";
    return 1;
  }
  std::vector<uint8_t> package;
  std::string error;
  bool inSetup = false;
  if (!ReadPackageBytes(packageFile, package, inSetup, error)) {
    err << "qxpack: " << packageFile.string() << ": " << error << "\n";
    return 1;
  }
  qxpe::EmbedOptions options;
  if (!manifestFile.empty()) {
    Manifest manifest;
    if (!LoadManifest(manifestFile, manifest, err)) return 1;
    options = StubOptions(manifest, output);
  }
  return WriteSetupProgram(stub, PackageInput{&package, {}}, options, output, out, err);
}

int RunSkinSheet(const std::filesystem::path& skinFolder, const std::filesystem::path& output,
                 std::ostream& out, std::ostream& err) {
  Skin skin;
  Problem problem;
  if (!skin.Load(skinFolder, problem)) {
    err << "qxpack: " << problem.Format() << "\n";
    return 1;
  }
  std::string error;
  if (!OutputFolderExists(output, error)) {
    err << "qxpack: " << output.string() << ": " << error << "\n";
    return 1;
  }
  const RgbaImage sheet = ComposeSkinSheet(skin);
  const std::filesystem::path temporary = TemporaryNameFor(output);
  std::error_code ec;
  if (!WritePng(temporary, sheet, error)) {
    std::filesystem::remove(temporary, ec);
    err << "qxpack: " << output.string() << ": " << error << "\n";
    return 1;
  }
  std::filesystem::rename(temporary, output, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    err << "qxpack: " << output.string() << ": cannot be written\n";
    return 1;
  }
  out << output.string() << ": " << sheet.width << "x" << sheet.height << "\n";
  return 0;
}

}  // namespace qxpack
