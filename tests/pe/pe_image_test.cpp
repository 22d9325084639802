#include "tools/pe/embed.h"
#include "tools/pe/pe_image.h"
#include "tools/pe/program_kind.h"
#include "tests/pe/pe_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using qxpe::PeImage;
using qxpe::ResourceKey;

std::vector<uint8_t> Bytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

std::vector<uint8_t> Embed(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& package,
                           const qxpe::EmbedOptions& options = {}) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qxpe::EmbedPackage(stub, package, options, &out, &error)) << error;
  return out;
}

std::vector<uint8_t> Aligned(uint32_t section, uint32_t file) {
  std::vector<uint8_t> bytes = pefixture::Make();
  pefixture::Put32(bytes, pefixture::kOpt + 32, section);
  pefixture::Put32(bytes, pefixture::kOpt + 36, file);
  return bytes;
}

TEST(PeImage, RefusesWhatIsNotA32BitImage) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  pefixture::Options amd64;
  amd64.machine = 0x8664;
  pefixture::Options pe32plus;
  pe32plus.magic = 0x20B;
  std::vector<uint8_t> noSignature = pefixture::Make();
  noSignature[pefixture::kPe] = 'X';
  std::vector<uint8_t> cutSectionTable = pefixture::Make();
  cutSectionTable.resize(pefixture::kSections + 10);
  std::vector<uint8_t> lfanewFarAway = pefixture::Make();
  pefixture::Put32(lfanewFarAway, 0x3C, 0xFFFFFFF0u);
  const Case cases[] = {
      {"empty", {}, "no MZ header"},
      {"text", Bytes("hello, this is not a program at all, not even close, really not"), "no MZ header"},
      {"no PE signature", noSignature, "no PE signature"},
      {"PE offset past the end", lfanewFarAway, "no PE signature"},
      {"64-bit machine", pefixture::Make(amd64), "32-bit x86"},
      {"PE32+", pefixture::Make(pe32plus), "PE32"},
      {"section table cut", cutSectionTable, "section table"},
      {"file alignment no power of two", Aligned(0x1000, 0x7C000200), "alignment"},
      {"file alignment above 64 KiB", Aligned(0x40000, 0x20000), "alignment"},
      {"section alignment below the file's", Aligned(0x200, 0x1000), "alignment"},
      {"section alignment no power of two", Aligned(0x1800, 0x200), "alignment"},
      {"small file alignment of its own", Aligned(0x1000, 0x100), "alignment"},
  };
  for (const Case& c : cases) {
    PeImage image;
    std::string error;
    EXPECT_FALSE(image.Load(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(PeImage, AcceptsTheAlignmentsWindowsLoads) {
  struct Case {
    uint32_t section, file;
  } cases[] = {{0x1000, 0x200}, {0x1000, 0x1000}, {0x10000, 0x10000}, {0x200, 0x200}, {0x20, 0x20}};
  for (const Case& c : cases) {
    PeImage image;
    std::string error;
    EXPECT_TRUE(image.Load(Aligned(c.section, c.file), &error)) << c.section << "/" << c.file << ": " << error;
  }
}

TEST(ProgramKind, OnlyA32BitGuiProgramIsOne) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;  // empty: it is one
  };
  pefixture::Options amd64;
  amd64.machine = 0x8664;
  pefixture::Options pe32plus;
  pe32plus.magic = 0x20B;
  std::vector<uint8_t> console = pefixture::Make();
  pefixture::Put16(console, pefixture::kOpt + 68, 3);
  std::vector<uint8_t> native = pefixture::Make();
  pefixture::Put16(native, pefixture::kOpt + 68, 1);
  std::vector<uint8_t> dll = pefixture::Make();
  pefixture::Put16(dll, pefixture::kPe + 22, 0x2102);
  std::vector<uint8_t> notExecutable = pefixture::Make();
  pefixture::Put16(notExecutable, pefixture::kPe + 22, 0x0100);
  std::vector<uint8_t> dosOnly = pefixture::Make();
  dosOnly[pefixture::kPe] = 'X';
  std::vector<uint8_t> lfanewFarAway = pefixture::Make();
  pefixture::Put32(lfanewFarAway, 0x3C, 0xFFFFFFF0u);
  std::vector<uint8_t> cutOptionalHeader = pefixture::Make();
  cutOptionalHeader.resize(pefixture::kOpt + 60);
  const Case cases[] = {
      {"a GUI program", pefixture::Make(), ""},
      {"empty", {}, "not a Windows program"},
      {"text", Bytes("#!/bin/sh\necho this is a script, not a program\n"), "not a Windows program"},
      {"an MS-DOS program", dosOnly, "MS-DOS"},
      {"PE offset past the end", lfanewFarAway, "MS-DOS"},
      {"optional header cut", cutOptionalHeader, "damaged"},
      {"64-bit machine", pefixture::Make(amd64), "not a 32-bit Windows program"},
      {"PE32+", pefixture::Make(pe32plus), "not a 32-bit Windows program"},
      {"a console program", console, "a console program"},
      {"a driver", native, "not a GUI program"},
      {"a DLL", dll, "a DLL"},
      {"an image that is not executable", notExecutable, "not an executable image"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(qxpe::IsWin32GuiProgram(c.bytes, &why), *c.why == 0) << c.what;
    if (*c.why) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
  }
}

// Written from a file while the program is written, from memory in one
// pass, or by its writer straight into its place in the program, the setup
// program is the one made in memory: stubs whose resources
// are rebuilt in place or appended, with an overlay, with a version
// resource after the package, and packages of even and odd sizes.
TEST(PeImage, APackageStreamedFromItsFileOrFromMemoryGivesTheSameProgram) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("qx-pe-stream-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(folder);
  std::mt19937 rng(5);
  for (bool trailing : {false, true}) {
    for (size_t size : {size_t{1}, size_t{4096}, size_t{3 << 20} + 7}) {
      for (bool version : {false, true}) {
        pefixture::Options o;
        o.trailingSection = trailing;
        o.overlay = Bytes("OVERLAY-DATA");
        const std::vector<uint8_t> stub = pefixture::Make(o);
        std::vector<uint8_t> package(size);
        for (uint8_t& b : package) b = static_cast<uint8_t>(rng());
        qxpe::EmbedOptions options;
        if (version) {
          qxpe::VersionInfo info;
          info.productName = "Probe";
          info.productVersion = "2.5";
          options.version = info;
        }
        const std::filesystem::path packageFile = folder / "package.qxs";
        const std::filesystem::path programFile = folder / "setup.exe";
        {
          std::ofstream f(packageFile, std::ios::binary);
          f.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
        }
        const auto read = [](const std::filesystem::path& file) {
          std::ifstream f(file, std::ios::binary);
          return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        };
        const std::vector<uint8_t> expected = Embed(stub, package, options);
        std::string error;
        ASSERT_TRUE(qxpe::EmbedPackageFile(stub, packageFile.string(), options, programFile.string(), &error)) << error;
        EXPECT_EQ(read(programFile), expected) << "file " << trailing << " " << size << " " << version;
        std::filesystem::remove(programFile);
        ASSERT_TRUE(qxpe::EmbedPackageBytes(stub, package.data(), package.size(), options, programFile.string(),
                                            &error)) << error;
        EXPECT_EQ(read(programFile), expected) << "memory " << trailing << " " << size << " " << version;
        std::filesystem::remove(programFile);
        // Written in place back to front, with bytes past its end that are not the package's.
        const auto writeInPlace = [&package](int fd, uint64_t offset, uint64_t* written, std::string* why) {
          const uint8_t junk[3] = {1, 2, 3};
          bool ok = pwrite(fd, junk, sizeof junk, static_cast<off_t>(offset + package.size() + 5)) == 3;
          const size_t half = package.size() / 2;
          ok = ok && pwrite(fd, package.data() + half, package.size() - half, static_cast<off_t>(offset + half)) ==
                         static_cast<ssize_t>(package.size() - half);
          ok = ok && pwrite(fd, package.data(), half, static_cast<off_t>(offset)) == static_cast<ssize_t>(half);
          *written = package.size();
          if (!ok) *why = "cannot write";
          return ok;
        };
        ASSERT_TRUE(qxpe::EmbedPackageWritten(stub, options, programFile.string(), writeInPlace, &error)) << error;
        EXPECT_EQ(read(programFile), expected) << "in place " << trailing << " " << size << " " << version;
      }
    }
  }
  std::string error;
  EXPECT_FALSE(qxpe::EmbedPackageFile(pefixture::Make(), (folder / "none.qxs").string(), {},
                                      (folder / "x.exe").string(), &error));
  EXPECT_NE(error.find("cannot read the package"), std::string::npos) << error;
  const uint8_t byte = 0;
  EXPECT_FALSE(qxpe::EmbedPackageBytes(pefixture::Make(), &byte, 0, {}, (folder / "x.exe").string(), &error));
  EXPECT_FALSE(qxpe::EmbedPackageBytes(Bytes("not a program"), &byte, 1, {}, (folder / "x.exe").string(), &error));
  // A writer's failure is the embedding's, with the writer's reason.
  const auto failing = [](int, uint64_t, uint64_t*, std::string* why) {
    *why = "the writer's reason";
    return false;
  };
  EXPECT_FALSE(qxpe::EmbedPackageWritten(pefixture::Make(), {}, (folder / "y.exe").string(), failing, &error));
  EXPECT_EQ(error, "the writer's reason");
  std::filesystem::remove(folder / "y.exe");
  EXPECT_FALSE(std::filesystem::exists(folder / "x.exe"));
  std::filesystem::remove_all(folder);
}

TEST(PeImage, EmbeddedPackageReadsBackAndTheRestIsKept) {
  for (bool trailing : {false, true}) {
    pefixture::Options o;
    o.trailingSection = trailing;
    o.overlay = Bytes("OVERLAY-DATA");
    const std::vector<uint8_t> stub = pefixture::Make(o);
    const std::vector<uint8_t> package = Bytes("QXS4 package bytes");
    const std::vector<uint8_t> out = Embed(stub, package);

    std::vector<uint8_t> found;
    std::string error;
    ASSERT_TRUE(qxpe::FindPackage(out, &found, &error)) << error;
    EXPECT_EQ(found, package);
    // The code section is where it was, byte for byte.
    EXPECT_TRUE(std::equal(stub.begin() + 0x400, stub.begin() + 0x500, out.begin() + 0x400));
    // The overlay follows the new last section.
    ASSERT_GE(out.size(), o.overlay.size());
    EXPECT_TRUE(std::equal(o.overlay.begin(), o.overlay.end(), out.end() - o.overlay.size()));
    // SizeOfImage covers the new section and is aligned.
    const uint32_t sizeOfImage = pefixture::Get32(out, pefixture::kOpt + 56);
    const uint32_t rsrcRva = pefixture::Get32(out, pefixture::kOpt + 96 + 16);
    const uint32_t rsrcSize = pefixture::Get32(out, pefixture::kOpt + 96 + 20);
    EXPECT_EQ(sizeOfImage % 0x1000, 0u);
    EXPECT_GE(sizeOfImage, rsrcRva + rsrcSize);
    EXPECT_EQ(rsrcRva, trailing ? 0x3000u : 0x2000u);
  }
}

TEST(PeImage, EmbeddingTwiceLeavesOnePackage) {
  const std::vector<uint8_t> once = Embed(pefixture::Make(), Bytes("first package"));
  const std::vector<uint8_t> twice = Embed(once, Bytes("second, longer package"));
  PeImage image;
  std::string error;
  ASSERT_TRUE(image.Load(twice, &error)) << error;
  const auto& packages = image.Resources().at(ResourceKey::Name("QXS4"));
  ASSERT_EQ(packages.size(), 1u);
  ASSERT_EQ(packages.begin()->second.size(), 1u);
  EXPECT_EQ(packages.begin()->second.begin()->first, ResourceKey::Id(0));
  EXPECT_EQ(packages.begin()->second.begin()->second.bytes, Bytes("second, longer package"));
  // The resource section was the last one, so it was rebuilt in place.
  EXPECT_EQ(pefixture::Get32(twice, pefixture::kPe + 4) >> 16, 2u);
}

// The linker lays a program out with the base relocations after the
// resources. Embedding moves the relocations down into the old resources'
// place, so that no copy of the stub's resources stays behind, unless the
// relocation section holds more than relocations.
TEST(PeImage, RelocationsAfterTheResourcesMoveDown) {
  struct Case {
    const char* what;
    uint32_t relocationDirSize;  // the section holds 0x40 bytes
    uint32_t debugDirRva;        // 0: none
    bool moves;
  };
  const Case cases[] = {
      {"the linker's layout", 0x40, 0, true},
      {"a section with more than the relocations", 0x20, 0, false},
      {"another table inside the relocations' section", 0x40, 0x3010, false},
  };
  for (const Case& c : cases) {
    pefixture::Options o;
    o.overlay = Bytes("OVERLAY-DATA");
    std::vector<uint8_t> stub = Embed(pefixture::Make(o), Bytes("the stub's own resources"));
    // Resources at 0x2000; the relocations after them at 0x3000.
    stub.resize(stub.size() - o.overlay.size());
    const uint32_t relocationsRaw = static_cast<uint32_t>(stub.size());
    pefixture::AddSection(stub, 2, ".reloc", 0x3000, relocationsRaw, 0x40);
    const std::vector<uint8_t> relocations(stub.begin() + relocationsRaw, stub.begin() + relocationsRaw + 0x40);
    stub.insert(stub.end(), o.overlay.begin(), o.overlay.end());
    pefixture::Put16(stub, pefixture::kPe + 6, 3);
    pefixture::Put32(stub, pefixture::kOpt + 56, 0x4000);
    pefixture::Put32(stub, pefixture::kOpt + 96 + 40, 0x3000);
    pefixture::Put32(stub, pefixture::kOpt + 96 + 44, c.relocationDirSize);
    pefixture::Put32(stub, pefixture::kOpt + 96 + 48, c.debugDirRva);
    pefixture::Put32(stub, pefixture::kOpt + 96 + 52, c.debugDirRva ? 0x1C : 0);

    const std::vector<uint8_t> out = Embed(stub, Bytes("the vendor's package"));
    std::vector<uint8_t> found;
    std::string error;
    ASSERT_TRUE(qxpe::FindPackage(out, &found, &error)) << c.what << ": " << error;
    EXPECT_EQ(found, Bytes("the vendor's package")) << c.what;
    ASSERT_GE(out.size(), o.overlay.size());
    EXPECT_TRUE(std::equal(o.overlay.begin(), o.overlay.end(), out.end() - o.overlay.size())) << c.what;
    const std::vector<uint8_t> old = Bytes("the stub's own resources");
    const bool oldStays = std::search(out.begin(), out.end(), old.begin(), old.end()) != out.end();
    const uint32_t sectionCount = pefixture::Get32(out, pefixture::kPe + 4) >> 16;
    const uint32_t relocationRva = pefixture::Get32(out, pefixture::kOpt + 96 + 40);
    if (!c.moves) {
      EXPECT_EQ(sectionCount, 4u) << c.what;
      EXPECT_EQ(relocationRva, 0x3000u) << c.what;
      continue;
    }
    EXPECT_FALSE(oldStays) << c.what;
    ASSERT_EQ(sectionCount, 3u) << c.what;
    // In table order: the code, the relocations in the resources' old place,
    // the new resources last, each section where the one before it ends.
    const uint32_t second = pefixture::kSections + 40, third = pefixture::kSections + 80;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[second])), ".reloc") << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[third])), ".rsrc") << c.what;
    EXPECT_EQ(pefixture::Get32(out, second + 12), 0x2000u) << c.what;
    EXPECT_EQ(pefixture::Get32(out, third + 12), 0x3000u) << c.what;
    EXPECT_EQ(relocationRva, 0x2000u) << c.what;
    EXPECT_EQ(pefixture::Get32(out, pefixture::kOpt + 96 + 44), 0x40u) << c.what;
    const uint32_t movedRaw = pefixture::Get32(out, second + 20);
    EXPECT_TRUE(std::equal(relocations.begin(), relocations.end(), out.begin() + movedRaw)) << c.what;
    EXPECT_EQ(pefixture::Get32(out, pefixture::kOpt + 96 + 16), 0x3000u) << c.what;
    EXPECT_EQ(pefixture::Get32(out, pefixture::kOpt + 56),
              0x3000u + (pefixture::Get32(out, third + 8) + 0xFFFu) / 0x1000u * 0x1000u) << c.what;
  }
}

TEST(PeImage, KeepsEveryOtherResourceOfTheStub) {
  PeImage image;
  std::string error;
  const std::vector<uint8_t> withPackage = Embed(pefixture::Make(), Bytes("p"));
  ASSERT_TRUE(image.Load(withPackage, &error));
  image.Resources()[ResourceKey::Id(qxpe::kTypeManifest)][ResourceKey::Id(1)][ResourceKey::Id(1033)].bytes =
      Bytes("<assembly/>");
  image.Resources()[ResourceKey::Name("custom")][ResourceKey::Name("thing")][ResourceKey::Id(0)].bytes =
      Bytes("xyz");
  std::vector<uint8_t> stub;
  ASSERT_TRUE(image.Save(&stub, &error)) << error;

  PeImage again;
  ASSERT_TRUE(again.Load(Embed(stub, Bytes("new package")), &error)) << error;
  const auto& tree = again.Resources();
  EXPECT_EQ(tree.at(ResourceKey::Id(24)).at(ResourceKey::Id(1)).at(ResourceKey::Id(1033)).bytes,
            Bytes("<assembly/>"));
  EXPECT_EQ(tree.at(ResourceKey::Name("CUSTOM")).at(ResourceKey::Name("THING")).at(ResourceKey::Id(0)).bytes,
            Bytes("xyz"));
  EXPECT_EQ(tree.at(ResourceKey::Name("QXS4")).begin()->second.begin()->second.bytes, Bytes("new package"));
}

TEST(PeImage, ChecksumIsTheImageHelpSum) {
  // Worked example: words 0x0201 and 0x0403 (the checksum field at 4..7 is
  // skipped), folded, plus the length.
  std::vector<uint8_t> image = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(qxpe::ComputeChecksum(image, 4), ((0x0201u + 0x0403u + 0xFFFFu) % 0xFFFFu) + 10u);
  const std::vector<uint8_t> out = Embed(pefixture::Make(), Bytes("pkg"));
  EXPECT_EQ(pefixture::Get32(out, pefixture::kOpt + 64), qxpe::ComputeChecksum(out, pefixture::kOpt + 64));
}

TEST(PeImage, DamagedResourceDirectoriesFailCleanly) {
  const std::vector<uint8_t> good = Embed(pefixture::Make(), Bytes("package"));
  // The package went into a new second section; its raw data pointer is at +20.
  const uint32_t rsrcRaw = pefixture::Get32(good, pefixture::kSections + 40 + 20);
  // Random damage inside the resource section must never read outside the
  // image: every outcome is either a clean load or a message.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> bad = good;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int f = 0; f < flips; ++f) bad[rsrcRaw + random() % 96] = static_cast<uint8_t>(random());
    PeImage image;
    std::string error;
    if (!image.Load(bad, &error)) {
      EXPECT_FALSE(error.empty());
    }
  }
  // A subdirectory that points back at the root loops; it is refused.
  std::vector<uint8_t> loop = good;
  pefixture::Put32(loop, rsrcRaw + 16 + 4, 0x80000000u);
  PeImage image;
  std::string error;
  EXPECT_FALSE(image.Load(loop, &error));
}

TEST(PeImage, NoRoomForAnotherSectionHeaderIsAnError) {
  pefixture::Options o;
  o.trailingSection = true;
  std::vector<uint8_t> stub = Embed(pefixture::Make(o), Bytes("p"));
  // Make the resource section not the last one by moving .data's RVA beyond it,
  // and shrink the headers so that no further section header fits.
  pefixture::Put32(stub, pefixture::kSections + 40 + 12, 0x9000);
  pefixture::Put32(stub, pefixture::kOpt + 60, pefixture::kSections + 3 * 40);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(qxpe::EmbedPackage(stub, Bytes("q"), {}, &out, &error));
  EXPECT_NE(error.find("no room"), std::string::npos) << error;
}

}  // namespace

// The checksum of a program written in pieces, as embed writes it: any
// split, odd sizes and odd starts, a piece ending inside the checksum field.
TEST(PeImage, ChecksumInPiecesIsTheWholeImageSum) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> image(1 + random() % 300000);
    for (uint8_t& b : image) b = static_cast<uint8_t>(random());
    const uint32_t field = static_cast<uint32_t>(random() % image.size()) & ~3u;
    qxpe::PeChecksum sum(field);
    for (size_t at = 0; at < image.size();) {
      const size_t piece = std::min<size_t>(image.size() - at, round % 4 == 0 ? 1 + random() % 7 : 1 + random() % 70000);
      sum.Add(image.data() + at, piece);
      at += piece;
    }
    EXPECT_EQ(sum.Finish(), qxpe::ComputeChecksum(image, field)) << "round " << round;
  }
}
