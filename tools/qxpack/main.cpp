// qxpack: builds installer packages from a manifest and a skin folder, and
// looks inside any container (packages, "Uninstall.conf").
#include <CLI/CLI.hpp>

#include <zlib.h>

#include <iostream>

#include "platform/platform.h"
#include "tools/qxpack/lib/commands.h"
#include "tools/qxpack/lib/host_system.h"
#include "tools/qxpack/preview/wizard_preview.h"

int main(int argc, char** argv) {
  CLI::App app{
      "qxpack - builds installer packages and looks inside containers.\n"
      "Manifests, skin.toml files and texts are UTF-8; package texts are Windows-1252."};
  app.set_version_flag("--version", std::string("qxpack ") + QXPACK_VERSION + " (zlib " + zlibVersion() + ")",
                       "print the version of qxpack and of the zlib it packs with, and exit");
  app.require_subcommand(1);
  app.footer(
      "Exit codes: 0 success; 1 a mistake in the input, a failed check or a file that cannot be\n"
      "written; 2 a wrong command line. The manifest and skin.toml: tools/qxpack/README.md.");

  std::string manifest, output, package, path, folder, skin, stub, uninstaller;
  bool raw = false;
  bool noCache = false;
  unsigned jobs = 0;

  CLI::App* build = app.add_subcommand(
      "build",
      "Build a package: reads MANIFEST.toml, its texts, the files to deploy and its skin folder,\n"
      "packs every file and skin image at zlib level 9 and writes a plain container to PACKAGE,\n"
      "committed with its MD5 digest. The first mistake in the manifest or the skin ends the run\n"
      "with file, key and place, exit code 1, and no package written.");
  build->add_option("MANIFEST", manifest, "the manifest (TOML)")->required();
  build->add_option("-o,--output", output, "the package file to write (with --stub: the setup program)")
      ->required();
  build->add_option("--stub", stub,
                    "also embed the package into this setup stub (setup-stub.exe), with the\n"
                    "manifest's version resource and icon, and write the setup program to -o");
  build->add_option("--uninstaller", uninstaller,
                    "deploy this program (QXUninstall.exe from the Windows build) as \"QXUninstall.exe\"\n"
                    "in the destination folder, in place of the manifest's [setup] uninstaller");
  build->add_option("-j,--jobs", jobs,
                    "threads that pack blocks (default: one per processor); the package is the same\n"
                    "byte for byte whatever the number")
      ->check(CLI::Range(1u, 1024u));
  build->add_flag("--no-cache", noCache,
                  "pack every block afresh and keep none; otherwise packed blocks are kept in\n"
                  "$XDG_CACHE_HOME/qxpack (or ~/.cache/qxpack) and reused when their bytes recur");

  CLI::App* embed = app.add_subcommand(
      "embed",
      "Write a package into a copy of the setup stub as its resource \"QXS4\" (type and name,\n"
      "language neutral), keeping every other resource of the stub and replacing an earlier\n"
      "package. With --manifest the manifest's product name, version, publisher, copyright and\n"
      "icon replace the stub's version resource and icon; without it they stay. The stub must be\n"
      "a 32-bit Windows program and the package must verify; otherwise nothing is written.");
  embed->add_option("--stub", stub, "the setup stub (setup-stub.exe)")->required();
  embed->add_option("--package", package, "the package to embed")->required();
  embed->add_option("--manifest", manifest, "the manifest for the version resource and icon");
  embed->add_option("-o,--output", output, "the setup program to write")->required();

  CLI::App* ls = app.add_subcommand(
      "ls",
      "List every path of a container with its kind and a short value: numbers, the start of\n"
      "strings, block sizes and, for packed blocks, the unpacked size.");
  ls->add_option("PACKAGE", package, "a package or any container file")->required();

  CLI::App* cat = app.add_subcommand(
      "cat",
      "Print one value: a string as text (converted to UTF-8), a number in decimal, a block\n"
      "unpacked (packed blocks) to standard output, or its stored bytes with --raw.");
  cat->add_option("PACKAGE", package, "a package or any container file")->required();
  cat->add_option("PATH", path, "the value's path, names joined by '>'")->required();
  cat->add_flag("--raw", raw, "write strings and blocks exactly as stored");

  CLI::App* verify = app.add_subcommand(
      "verify",
      "Check a container: head and tail magic, the MD5 digest, that every packed block unpacks,\n"
      "that every image, mask and map block matches its rectangle and every font loads, and that\n"
      "the deployment plan is complete with sizes that match the files. Exit code 0 only when all\n"
      "hold; a damaged digest stops the checks, since nothing inside can be trusted then.");
  verify->add_option("PACKAGE", package, "a package or any container file")->required();

  CLI::App* extract = app.add_subcommand(
      "extract",
      "Write the deployed files under DIR/files, in their sub-folders and under their names, and\n"
      "every skin image, mask and map as a PNG under DIR/skin (fonts as glyph sheets).");
  extract->add_option("PACKAGE", package, "a package")->required();
  extract->add_option("DIR", folder, "the folder to write into (created when missing)")->required();

  CLI::App* sheet = app.add_subcommand(
      "skin",
      "Check a skin folder and compose a designer's sheet: the window's background and caption\n"
      "with every control's first look (normal, unchecked) at its place, alpha blended, as a PNG.");
  sheet->add_option("SKIN_DIR", skin, "a folder with skin.toml")->required();
  sheet->add_option("-o,--output", output, "the PNG to write")->required();

  CLI::App* preview = app.add_subcommand(
      "preview",
      "Run the installer of a package on a simulated Windows and write a PNG of each phase into\n"
      "DIR: the opening animation's steps, the agreement, destination and read-me pages, the\n"
      "installation, the finished page and the closing.");
  preview->add_option("PACKAGE", package, "a package")->required();
  preview->add_option("-o,--output", folder, "the folder to write into (created when missing)")
      ->required();
  std::string scale = "1";
  preview->add_option("--scale", scale,
                      "the simulated display's scale as a factor of 100 %: 1 (the default), 1.25,\n"
                      "1.5, 1.75, 2, 2.5 or 3; the screen keeps its size in inches")
      ->check(CLI::Validator(
          [](std::string& text) {
            return qxpack::PreviewDpi(text) ? std::string()
                                            : "must be 1, 1.25, 1.5, 1.75, 2, 2.5 or 3";
          },
          "FACTOR"));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  qxpack::HostSystem system;
  qxp::SetSystem(&system);
  if (*build) {
    qxpack::PackOptions pack;
    pack.jobs = jobs;
    if (!noCache) pack.cache = qxpack::BlockCache(qxpack::BlockCache::DefaultFolder());
    return qxpack::RunBuild(manifest, output, std::cout, std::cerr, stub, uninstaller, pack);
  }
  if (*embed) return qxpack::RunEmbed(stub, package, manifest, output, std::cout, std::cerr);
  if (*ls) return qxpack::RunList(package, std::cout, std::cerr);
  if (*cat) return qxpack::RunCat(package, path, raw, std::cout, std::cerr);
  if (*verify) return qxpack::RunVerify(package, std::cout, std::cerr);
  if (*extract) return qxpack::RunExtract(package, folder, std::cout, std::cerr);
  if (*preview) {
    return qxpack::RunPreview(package, folder, std::cout, std::cerr, *qxpack::PreviewDpi(scale));
  }
  return qxpack::RunSkinSheet(skin, output, std::cout, std::cerr);
}
