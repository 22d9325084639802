/*
 * Runs the qxpack commands in process and checks their exit code, the text on their two streams
 * and the files they leave. The fixture installs a host system and builds one package from the
 * test data's manifest; a test hands that package to a command or writes small containers and
 * manifests of its own with one deliberate mistake. Success is 0 and a refusal is 1, and a refusal
 * is usually pinned down further by a fragment of its message. Where a command writes to disk, the
 * tests look there too, because a refusal must leave no partial output.
 */
#include "tools/qxpack/lib/commands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "platform/platform.h"
#include "tests/pe/pe_fixture.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/host_system.h"
#include "tools/qxpack/lib/examine.h"
#include "tools/qxpack/lib/package_builder.h"
#include "tools/qxpack/lib/package_file.h"
#include "tools/qxpack/lib/png_file.h"

namespace qxpack {
namespace {

// GoogleTest makes a new fixture object for each test, so a test may fill `dir` or overwrite files
// in it without disturbing the others. The price is one full package build per test.
class CommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The system is set before the first command runs. TearDown takes it away again while m_system
    // still exists, so no pointer to a destroyed object stays behind.
    qxp::SetSystem(&m_system);
    package = dir.Path() / "setup.qxs";
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so a broken
    // build shows up as one clear message and the system is reset all the same.
    ASSERT_EQ(RunBuild(test::DataDir() / "manifest.toml", package, out, err), 0) << err.str();
    // Whatever the build printed is dropped, so that a test finds in `out` just the text of its
    // own commands.
    out.str("");
  }
  void TearDown() override { qxp::SetSystem(nullptr); }

  // Writes the container into the test's folder and gives its path, so that it can stand directly
  // in a command's argument list. The check is EXPECT because ASSERT needs a function that returns
  // nothing. A second call with the same name is how the loops below replace the file of the case
  // before.
  std::filesystem::path Write(const PackageContent& content, const char* name) {
    const std::filesystem::path file = dir.Path() / name;
    std::string error;
    EXPECT_TRUE(WritePackageFile(content, file, error)) << error;
    return file;
  }
  // Gives the value when success is expected and the error text when a failure is, so one call
  // serves both kinds of check. The choice follows the expected code, not the one returned; a
  // mismatch is reported by the EXPECT.
  std::string Cat(const std::string& path, bool raw, int expectedCode = 0) {
    std::ostringstream text, messages;
    EXPECT_EQ(RunCat(package, path, raw, text, messages), expectedCode) << messages.str();
    return expectedCode == 0 ? text.str() : messages.str();
  }

  test::TempDir dir;
  std::filesystem::path package;
  std::ostringstream out, err;

private:
  // Has to live as long as commands run; the platform layer is given its address, not an object to
  // own, as the reset to nullptr in TearDown shows.
  HostSystem m_system;
};

TEST_F(CommandsTest, ListShowsKindsAndShortValues) {
  ASSERT_EQ(RunList(package, out, err), 0);
  const std::string text = out.str();
  // Fragments looked up one at a time, so their order and the lines between them do not matter.
  // The kind is padded to six characters, as "dword " beside "string". The agreement is cut after
  // 40 characters, a curly quote counting as one: 22 for the heading, 4 for the line ends, 12 for
  // "By clicking ", the quote and the A. The literal is split before that A because a hex escape
  // would otherwise take it in as a further digit.
  const char* const lines[] = {
      "folder Product\n",
      "string Product>FullSetupName  \"Acme Filters 2 \xE2\x80\x93 Setup\"\n",
      "dword  Product>Deploy>size_01  5000\n",
      "block  Product>Deploy>file_01  3088 bytes, packed, 5000 bytes unpacked\n",
      "string Product>Deploy>icon_01  \"\"\n",
      "byte   UIResources>Radio Buttons>Option>Group ID  3\n",
      "word   UIResources>Edits>EditPlace>Rect Right  40\n",
      "block  UIResources>Sliders>Zoom>Data_Coors  20 bytes\n",
      "string Product>Agreement  \"ACME LICENCE AGREEMENT\\r\\n\\r\\nBy clicking \xE2\x80\x9C" "A\"... (99 characters)\n",
  };
  // A missing line is shown with the whole listing after it, since a changed format can be told
  // from a missing value only by seeing both.
  for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(CommandsTest, CatPrintsOneValue) {
  // For reading, stored CR LF pairs become LF and a line end is added after the last line. The raw
  // form in the next check has neither change, so it is the one to use for comparing stored text.
  EXPECT_EQ(Cat("Product>ReadMe", false), "Read me first.\nSecond line.\n");
  EXPECT_EQ(Cat("Product>ReadMe", true), "Read me first.\r\nSecond line.");
  // The quotes come out as UTF-8, three bytes each. The literal is split after the opening quote
  // because the F of "Filter" is a hex digit and would be read as part of the escape.
  EXPECT_EQ(Cat("Product>Notes", false), "The filters appear under \xE2\x80\x9C" "Filter > Acme\xE2\x80\x9D.\n");
  EXPECT_EQ(Cat("Product>Deploy>TotalFiles", false), "2\n");
  // Without raw a packed block is unpacked first. With raw the block is printed as it is stored,
  // which is why the next check finds the packed form's eight opening characters instead of the
  // manual's text.
  EXPECT_EQ(Cat("Product>Deploy>file_02", false), "Acme Filters\nA manual.\n");
  const std::string raw = Cat("Product>Deploy>file_02", true);
  EXPECT_EQ(raw.substr(0, 8), "QXCV2-01");
  // A failure's text comes from the error stream, since Cat was told to expect 1. A path that does
  // not exist and one that has no value to print get different messages.
  EXPECT_NE(Cat("Product>Nothing", false, 1).find("no such path"), std::string::npos);
  EXPECT_NE(Cat("Product", false, 1).find("is a folder"), std::string::npos);
}

TEST_F(CommandsTest, VerifyPassesTheBuiltPackage) {
  // Findings are printed on the report stream, not on the error stream, so it is `out` that
  // explains a failure here.
  EXPECT_EQ(RunVerify(package, out, err), 0) << out.str();
  // 21 of them the font, at each of the seven scales.
  EXPECT_NE(out.str().find("33 packed blocks unpack"), std::string::npos) << out.str();
  // The two counts matter as much as the exit code: a verifier that passed over blocks or files
  // would also return 0, but with smaller numbers.
  EXPECT_NE(out.str().find("2 deployed files"), std::string::npos) << out.str();
}

TEST_F(CommandsTest, VerifyFailsOnAnyFlippedByte) {
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(package, good, error));
  // The head magic, its variant byte, the digest, both counters, the first
  // record, the tail magic, and a spread of positions in between.
  std::vector<size_t> positions = {0, 6, 7, 8, 23, 24, 28, 32, 40, good.size() - 9, good.size() - 8,
                                   good.size() - 1};
  // Goes on after position 40, the last of the fixed ones near the start, and stops before the
  // fixed ones at the end. The package holds a block of 3088 bytes, so subtracting 9 from its size
  // cannot wrap around.
  for (size_t at = 41; at < good.size() - 9; at += 211) positions.push_back(at);
  for (size_t at : positions) {
    // Starts from the good bytes again, so that exactly one bit is wrong in the file under test
    // and a failure can be laid to the position named.
    std::vector<uint8_t> bad = good;
    // Exclusive or with 1 changes the byte whatever its value, where storing a constant could
    // leave it as it was.
    bad[at] ^= 0x01;
    const std::filesystem::path file = dir.Path() / "flipped.qxs";
    ASSERT_TRUE(WriteWholeFile(file, bad.data(), bad.size(), error));
    std::ostringstream report, messages;
    EXPECT_EQ(RunVerify(file, report, messages), 1) << "byte " << at;
    EXPECT_NE(report.str().find("FAIL"), std::string::npos) << "byte " << at;
  }
}

// A complete file of a plan: three bytes with the given name and folder.
void Deploy(PackageContent& c, uint32_t n, const std::string& name, const std::string& folder) {
  // The size has to agree with the three bytes of the next line, and even an empty icon has to be
  // present. Either omission would be a finding of its own, and the cases that use this helper
  // expect a single one.
  c.AddNumber(DeployPath("size", n), ValueKind::kDWord, 3);
  c.AddBlock(DeployPath("file", n), {1, 2, 3}, true);
  c.AddString(DeployPath("name", n), name);
  c.AddString(DeployPath("folder", n), folder);
  c.AddString(DeployPath("icon", n), "");
}

TEST_F(CommandsTest, VerifyChecksBlocksAndThePlan) {
  // `fill` can be a plain function pointer because the lambdas below capture nothing. `path` is
  // the value the finding must blame, compared whole; `message` is a part of its text.
  struct Case {
    const char* name;
    void (*fill)(PackageContent&);
    const char* path;
    const char* message;
  };
  // Each case is sound but for one mistake. A picture or mask block opens with eight bytes, two
  // for each of its four corner numbers, high byte first; the rest must fill the rectangle. The
  // picture of the wrong size spans (0, 0)-(2, 2), which is four pixels, and has three bytes for
  // them.
  const Case cases[] = {
      {"no file count", [](PackageContent&) {}, "Product>Deploy>TotalFiles", "is missing"},
      {"a file count beyond the files",
       [](PackageContent& c) {
         // The largest count a dword can hold. The check has to stop at the first file that is not
         // there, which is file 2, instead of reporting or even trying four thousand million of
         // them.
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 0xFFFFFFFFu);
         Deploy(c, 1, "a", "");
       },
       "Product>Deploy>TotalFiles", "there is no file 2"},
      {"a device name",
       [](PackageContent& c) {
         // Windows reserves COM1 whatever extension follows it, so the name is refused although it
         // looks like an ordinary text file.
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 1);
         Deploy(c, 1, "COM1.txt", "");
       },
       "Product>Deploy>name_01", "device name"},
      {"a folder with a trailing dot",
       [](PackageContent& c) {
         // Windows drops a dot at the end of a name, so "Docs." would quietly become "Docs"; the
         // plan must not say one thing and install another.
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 1);
         Deploy(c, 1, "a", "Docs.");
       },
       "Product>Deploy>folder_01", "ends with a dot"},
      {"names that differ only in case",
       [](PackageContent& c) {
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 2);
         // Windows file names do not depend on case, so the second file would overwrite the first.
         // The finding is put on the later of the two, name_02.
         Deploy(c, 1, "ReadMe.txt", "");
         Deploy(c, 2, "README.TXT", "");
       },
       "Product>Deploy>name_02", "same file"},
      {"a climbing additional folder",
       [](PackageContent& c) {
         // A count of zero makes a complete plan without files, which leaves the folder in the
         // next line as the one thing to find fault with.
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 0);
         c.AddString("Product>DefaultAdditionalFolder", "..\\..\\Evil1");
       },
       "Product>DefaultAdditionalFolder", "parent folder"},
      {"image block of the wrong size",
       [](PackageContent& c) { c.AddBlock("UIResources>Buttons>B>Normal", {0, 0, 0, 0, 0, 2, 0, 2, 1, 2, 3}, true); },
       "UIResources>Buttons>B>Normal", "does not match its rectangle"},
      {"mask with four planes",
       [](PackageContent& c) {
         // The corners (0, 0)-(1, 1) enclose one pixel, and four bytes follow. A mask has one byte
         // for a pixel, as the 1x look in the case of the misplaced double look shows, while a
         // picture such as Normal has four.
         c.AddBlock("UIResources>Buttons>B>Data", {0, 0, 0, 0, 0, 1, 0, 1, 1, 2, 3, 4}, true);
       },
       "UIResources>Buttons>B>Data", "does not match its rectangle"},
      {"double look without its 1x look",
       [](PackageContent& c) {
         // The block is well formed by itself: (2, 2)-(4, 4) is four pixels with four bytes. What
         // remains to be found is that "Data" without the suffix is absent.
         c.AddBlock("UIResources>Buttons>B>Data@2x", {0, 2, 0, 2, 0, 4, 0, 4, 1, 2, 3, 4}, true);
       },
       "UIResources>Buttons>B>Data@2x", "has no 1x look \"UIResources>Buttons>B>Data\""},
      {"double look away from twice its 1x place",
       [](PackageContent& c) {
         // Twice (1, 1)-(2, 2) is (2, 2)-(4, 4). The double look below keeps the right size of two
         // by two and is moved by one in its second coordinate, so the place alone is wrong.
         c.AddBlock("UIResources>Buttons>B>Data", {0, 1, 0, 1, 0, 2, 0, 2, 9}, true);
         c.AddBlock("UIResources>Buttons>B>Data@2x", {0, 2, 0, 3, 0, 4, 0, 5, 1, 2, 3, 4}, true);
       },
       "UIResources>Buttons>B>Data@2x", "lies at (2, 3)-(4, 5), not at twice its 1x look's (1, 1)-(2, 2)"},
      {"block that does not unpack",
       [](PackageContent& c) {
         std::vector<uint8_t> broken = {'Q', 'X', 'C', 'V', '2', '-', '0', '1', 0, 0, 0, 9, 0, 0, 0, 2, 0x78, 0xDA};
         // The last argument, false, stores the bytes as given instead of packing them. They begin
         // like a packed block, so the verifier tries to unpack them and fails.
         c.AddBlock("UIResources>Static Images>I>Normal", broken, false);
       },
       "UIResources>Static Images>I>Normal", "does not unpack"},
      {"font that is not one",
       [](PackageContent& c) { c.AddBlock("UIResources>Fonts>F", {'Q', 'X', 'F', '3', 32, 32, 0, 0, 0, 0, 0}, true); },
       "UIResources>Fonts>F", "not a valid bitmap font"},
      {"slider points of the wrong count",
       [](PackageContent& c) {
         // Two points at five bytes each need ten bytes, and the block has five. The package of
         // the fixture shows a good block: 20 bytes make four points.
         c.AddNumber("UIResources>Sliders>S>Data_NumPoints", ValueKind::kWord, 2);
         c.AddBlock("UIResources>Sliders>S>Data_Coors", {0, 1, 0, 1, 0}, false);
       },
       "UIResources>Sliders>S>Data_Coors", "5 bytes for each"},
      {"size that is not the file's",
       [](PackageContent& c) {
         // Spelled out because Deploy writes a size of 3, which would match; here the size says 4
         // for a file of three bytes.
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 1);
         c.AddNumber("Product>Deploy>size_01", ValueKind::kDWord, 4);
         c.AddBlock("Product>Deploy>file_01", {1, 2, 3}, true);
         c.AddString("Product>Deploy>name_01", "a");
         c.AddString("Product>Deploy>folder_01", "");
         c.AddString("Product>Deploy>icon_01", "");
       },
       "Product>Deploy>size_01", "the file unpacks to 3"},
      {"incomplete plan",
       [](PackageContent& c) {
         // The same values as Deploy writes, except for the icon. An icon may be empty but not
         // absent.
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 1);
         c.AddNumber("Product>Deploy>size_01", ValueKind::kDWord, 3);
         c.AddBlock("Product>Deploy>file_01", {1, 2, 3}, true);
         c.AddString("Product>Deploy>name_01", "a");
         c.AddString("Product>Deploy>folder_01", "");
       },
       "Product>Deploy>icon_01", "missing"},
  };
  for (const Case& c : cases) {
    PackageContent content;
    // A plan of no files, where the case brings none of its own.
    if (std::string(c.path).rfind("UIResources", 0) == 0) {
      content.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 0);
    }
    c.fill(content);
    const VerifyReport report = VerifyContainer(Write(content, "case.qxs"));
    EXPECT_FALSE(report.Ok()) << c.name;
    // One mistake must give one finding, not a trail of further ones. It is an ASSERT because the
    // next lines read the first finding, which an empty list does not have.
    ASSERT_EQ(report.findings.size(), 1u) << c.name;
    EXPECT_EQ(report.findings[0].path, c.path) << c.name;
    EXPECT_NE(report.findings[0].message.find(c.message), std::string::npos)
        << c.name << ": " << report.findings[0].message;
  }
}

TEST_F(CommandsTest, AnyContainerCanBeListedAndVerified) {
  // Shaped like the installer's uninstall record: no skin, no plan.
  PackageContent content;
  // Here "Product" is itself a string, where a package has a folder of that name. Listing and
  // verifying accept this shape; embedding does not, as a later test shows.
  content.AddString("Product", "Acme Filters 2");
  content.AddString("Files>file_01", "C:\\Acme\\acme.8bf");
  const std::filesystem::path file = Write(content, "Uninstall.conf");
  EXPECT_EQ(RunList(file, out, err), 0);
  // Backslashes are listed as they are, not doubled, although line ends in a text are shown as
  // escapes.
  EXPECT_NE(out.str().find("string Files>file_01  \"C:\\Acme\\acme.8bf\""), std::string::npos) << out.str();
  EXPECT_EQ(RunVerify(file, out, err), 0);
  std::ostringstream messages;
  // A text file is refused with its own stream for messages, so that the text found can come from
  // this call alone.
  EXPECT_EQ(RunList(test::DataDir() / "manifest.toml", out, messages), 1);
  EXPECT_NE(messages.str().find("not a container"), std::string::npos) << messages.str();
}

TEST_F(CommandsTest, ExtractWritesFilesAndSkinPictures) {
  const std::filesystem::path folder = dir.Path() / "out";
  ASSERT_EQ(RunExtract(package, folder, out, err), 0) << err.str();
  std::vector<uint8_t> extracted, source;
  std::string error;
  // Deployed files are put below "files" in the folder the plan gives them. Comparing with the
  // source checks the whole way through packing and unpacking.
  ASSERT_TRUE(ReadWholeFile(folder / "files" / "Acme" / "acme.8bf", extracted, error)) << error;
  ASSERT_TRUE(ReadWholeFile(test::DataDir() / "files" / "acme.8bf", source, error));
  EXPECT_EQ(extracted, source);
  EXPECT_TRUE(std::filesystem::exists(folder / "files" / "Acme" / "Docs" / "Manual.txt"));

  PngPicture original, back;
  ASSERT_TRUE(ReadPng(test::DataDir() / "skin" / "logo.png", original, error));
  ASSERT_TRUE(ReadPng(folder / "skin" / "Static Images" / "Logo" / "Normal.png", back, error)) << error;
  // Pixels are compared, not the bytes of the files, because two PNG files can hold the same
  // picture and still differ in how they compress it.
  EXPECT_EQ(back.image.pixels, original.image.pixels);
  ASSERT_TRUE(ReadPng(folder / "skin" / "Windows" / "Main" / "Drag_Area.png", back, error)) << error;
  // A mask comes back as a grey picture. Checking one point inside the drag area and one outside
  // catches a mask that is inverted or blank.
  EXPECT_TRUE(back.isGrey);
  EXPECT_EQ(back.image.At(0, 0)[0], 255);
  EXPECT_EQ(back.image.At(20, 0)[0], 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "skin" / "Fonts" / "Normal.png"));
}

TEST_F(CommandsTest, ExtractRefusesNamesThatLeaveTheFolder) {
  // The cases climb by the name, climb by the folder, name an absolute folder, and hide a
  // separator in the name. The forward slash counts too, since Windows accepts it in paths.
  const std::pair<const char*, const char*> cases[] = {
      {"..\\..\\evil.txt", ""}, {"evil.txt", "..\\.."}, {"evil.txt", "C:\\Windows"}, {"a/b", ""},
  };
  for (const auto& [name, folder] : cases) {
    PackageContent content;
    content.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 1);
    content.AddNumber("Product>Deploy>size_01", ValueKind::kDWord, 1);
    content.AddBlock("Product>Deploy>file_01", {'x'}, true);
    content.AddString("Product>Deploy>name_01", name);
    content.AddString("Product>Deploy>folder_01", folder);
    content.AddString("Product>Deploy>icon_01", "");
    // Two levels down on purpose. Two steps up from here end at evil.txt in `dir`, and two steps
    // up from the "files" folder end at evil.txt in "deep"; both places are looked at below, and
    // both lie inside the temporary folder.
    const std::filesystem::path target = dir.Path() / "deep" / "out";
    std::ostringstream messages;
    EXPECT_EQ(RunExtract(Write(content, "evil.qxs"), target, out, messages), 1) << name;
    EXPECT_NE(messages.str().find("Product>Deploy>"), std::string::npos) << messages.str();
    EXPECT_NE(messages.str().find("nothing extracted"), std::string::npos) << messages.str();
    // The refusal comes before the folder is made, or it is taken away again; either way the user
    // sees no trace of it.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "deep" / "evil.txt"));
  }
}

TEST_F(CommandsTest, EmbedRefusesWhatTheSetupRefuses) {
  // The same kind of stub embeds a good package in a later test, so a refusal in the loop below is
  // owed to the package.
  const std::vector<uint8_t> stubBytes = pefixture::Make();
  const std::filesystem::path stub = dir.Path() / "stub.exe";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(stub, stubBytes.data(), stubBytes.size(), error));
  struct Case {
    const char* what;
    void (*fill)(PackageContent&);
  };
  // The uninstall record is the telling case: it is a whole container that verifies by itself, but
  // it has no plan to install from, so embedding must ask for more than verifying does.
  const Case cases[] = {
      {"no file count", [](PackageContent& c) { c.AddString("Product>FullProductName", "P"); }},
      {"a file count beyond the files",
       [](PackageContent& c) {
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 0xFFFFFFFFu);
         Deploy(c, 1, "a", "");
       }},
      {"a device name",
       [](PackageContent& c) {
         c.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 1);
         Deploy(c, 1, "NUL", "");
       }},
      {"an uninstall record", [](PackageContent& c) { c.AddString("Product", "P"); }},
  };
  // One path serves all cases. None of them may create it, so nothing needs to be removed between
  // rounds.
  const std::filesystem::path output = dir.Path() / "refused.exe";
  for (const Case& c : cases) {
    PackageContent content;
    c.fill(content);
    std::ostringstream messages;
    EXPECT_EQ(RunEmbed(stub, Write(content, "case.qxs"), {}, output, out, messages), 1) << c.what;
    EXPECT_NE(messages.str().find("does not verify"), std::string::npos) << c.what << ": " << messages.str();
    EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
  }
  // A package too large to install from is refused before it is read (the
  // sparse file is no container at all).
  const std::filesystem::path huge = dir.Path() / "huge.qxs";
  ASSERT_TRUE(WriteWholeFile(huge, "", 0, error));
  // One byte above the limit, the smallest size that must be refused. Growing the empty file gives
  // it that length without writing the bytes.
  std::filesystem::resize_file(huge, kLargestPackage + 1);
  std::ostringstream messages;
  EXPECT_EQ(RunEmbed(stub, huge, {}, output, out, messages), 1);
  EXPECT_NE(messages.str().find("a setup program can install from"), std::string::npos) << messages.str();
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(CommandsTest, AFailedExtractLeavesNothing) {
  // The first picture extracts, the second does not unpack.
  PackageContent content;
  content.AddNumber("Product>Deploy>TotalFiles", ValueKind::kDWord, 0);
  // One pixel, (0, 0)-(1, 1), with the four bytes a picture needs, so this block extracts and the
  // failure comes after work has been done.
  content.AddBlock("UIResources>Buttons>A>Normal", {0, 0, 0, 0, 0, 1, 0, 1, 1, 2, 3, 255}, true);
  const std::vector<uint8_t> broken = {'Q', 'X', 'C', 'V', '2', '-', '0', '1', 0, 0, 0, 9, 0, 0, 0, 2, 0x78, 0xDA};
  content.AddBlock("UIResources>Buttons>B>Normal", broken, false);
  const std::filesystem::path damaged = Write(content, "damaged.qxs");
  // A failed extract has to restore what was there: a folder that did not exist is absent again,
  // and one that existed and was empty is still there and still empty.
  for (const std::filesystem::path& target : {dir.Path() / "new", dir.Path() / "empty"}) {
    std::error_code ec;
    if (target.filename() == "empty") std::filesystem::create_directory(target, ec);
    std::ostringstream messages;
    EXPECT_EQ(RunExtract(damaged, target, out, messages), 1) << target;
    EXPECT_NE(messages.str().find("nothing extracted"), std::string::npos) << messages.str();
    EXPECT_EQ(std::filesystem::exists(target / "skin"), false) << target;
    EXPECT_EQ(std::filesystem::exists(target), target.filename() == "empty") << target;
  }
  // Nothing beside them either: no temporary folder stays.
  size_t entries = 0;
  // Adds one for each folder and nothing for a file. The folder "empty" made above is the one
  // expected; a second would be a leftover. The folder "used" is made after this count so as not
  // to disturb it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) entries += entry.is_directory();
  EXPECT_EQ(entries, 1u);

  // A folder that holds something is never written into.
  const std::filesystem::path used = dir.Path() / "used";
  std::string error;
  std::filesystem::create_directory(used);
  ASSERT_TRUE(WriteWholeFile(used / "mine.txt", "x", 1, error));
  std::ostringstream messages;
  // The sound package of the fixture is used, so that the contents of the folder are the sole
  // reason to refuse.
  EXPECT_EQ(RunExtract(package, used, out, messages), 1);
  EXPECT_NE(messages.str().find("not an empty folder"), std::string::npos) << messages.str();
  EXPECT_FALSE(std::filesystem::exists(used / "files"));
}

TEST_F(CommandsTest, BuildMistakesEndWithFileKeyAndNoPackage) {
  struct Case {
    const char* name;
    std::string manifest;
    std::string message;  // part of the one line on the error stream
  };
  const std::string data = test::DataDir().string();
  const std::string head = "skin = \"" + data + "/skin\"\n[product]\nFullProductName = \"P\"\nId = \"p\"\n";
  // Nothing ever writes to the FIFO: reading it would wait for ever.
  const std::filesystem::path fifo = dir.Path() / "readme.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path large = dir.Path() / "large.txt";
  // 4194305 characters, one more than the 4194304 the message names as the limit.
  const std::string text((4u << 20) + 1, 'a');
  std::string written;
  ASSERT_TRUE(WriteWholeFile(large, text.data(), text.size(), written));
  // Sparse: their size is all that is read before the refusal.
  const std::filesystem::path gigabyte = dir.Path() / "gigabyte.bin", half = dir.Path() / "half.bin";
  // The first file is over the limit alone by one byte. Each of the others is 536870913 bytes,
  // which fits, but two of them come to 1073741826, two above 1024 MiB; the error must therefore
  // name the second file.
  for (const auto& [file, size] : {std::pair{gigabyte, kLargestPayload + 1}, std::pair{half, kLargestPayload / 2 + 1}}) {
    ASSERT_TRUE(WriteWholeFile(file, "", 0, written));
    std::filesystem::resize_file(file, size);
  }
  // Files are counted from 1 in the messages. A value is located by its opening quote, but a
  // character that cannot be converted by its own column, 10 instead of 9 for the snowman. The
  // last case names its second file "again" so that two equal names are not the mistake found
  // first.
  const Case cases[] = {
      {"missing deployed file", head + "[[file]]\nsource = \"none.bin\"\n",
       "m.toml:6:10: file[1].source: "},
      {"unknown key", head + "Colour = 1\n", "m.toml:5:1: product.Colour: unknown key"},
      {"name with a folder", head + "[[file]]\nsource = \"" + data + "/files/acme.8bf\"\nname = \"../x\"\n",
       "m.toml:7:8: file[1].name: file name holds a folder separator"},
      {"missing skin", "skin = \"nowhere\"\n[product]\nFullProductName = \"P\"\nId = \"p\"\n",
       "m.toml:1:8: skin: "},
      {"no identity", "skin = \"" + data + "/skin\"\n[product]\nFullProductName = \"P\"\n",
       "m.toml:2:1: product.Id: missing: a short text that stays the same in every version"},
      {"text without a Windows-1252 form", head + "Notes = \"\xE2\x98\x83\"\n",
       "m.toml:5:10: product.Notes: character U+2603"},
      {"agreement that is a device", head + "Agreement = \"/dev/zero\"\n",
       "product.Agreement: /dev/zero: is not a regular file"},
      {"read-me that is a FIFO", head + "ReadMe = \"" + fifo.string() + "\"\n",
       "product.ReadMe: " + fifo.string() + ": is not a regular file"},
      {"agreement too large for a text", head + "Agreement = \"" + large.string() + "\"\n",
       "is larger than 4194304 bytes"},
      {"a file larger than a setup can install", head + "[[file]]\nsource = \"" + gigabyte.string() + "\"\n",
       "file[1].source: the files together are larger than the 1024 MiB a setup program can install"},
      {"files larger together than a setup can install",
       head + "[[file]]\nsource = \"" + half.string() + "\"\n[[file]]\nsource = \"" + half.string() +
           "\"\nname = \"again\"\n",
       "file[2].source: the files together are larger than the 1024 MiB"},
  };
  for (const Case& c : cases) {
    // The name m.toml is part of the expected messages, so it cannot be changed here alone.
    const std::filesystem::path manifest = dir.Path() / "m.toml";
    std::string error;
    ASSERT_TRUE(WriteWholeFile(manifest, c.manifest.data(), c.manifest.size(), error));
    const std::filesystem::path output = dir.Path() / "new.qxs";
    std::ostringstream messages;
    EXPECT_EQ(RunBuild(manifest, output, out, messages), 1) << c.name;
    EXPECT_NE(messages.str().find(c.message), std::string::npos) << c.name << ": " << messages.str();
    EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
  }
}

TEST_F(CommandsTest, SkinSheetIsTheWindowWithItsControls) {
  const std::filesystem::path sheet = dir.Path() / "sheet.png";
  ASSERT_EQ(RunSkinSheet(test::DataDir() / "skin", sheet, out, err), 0) << err.str();
  PngPicture picture;
  std::string error;
  ASSERT_TRUE(ReadPng(sheet, picture, error)) << error;
  EXPECT_EQ(picture.image.width, 64u);
  EXPECT_EQ(picture.image.height, 48u);
  // Points picked so that each shows a different layer of the sheet; a control that is not drawn,
  // or drawn in another state, changes at least one of them.
  EXPECT_EQ(picture.image.At(0, 0)[3], 0);                 // the background's transparent corner
  EXPECT_EQ(picture.image.At(5, 31)[1], 128);              // the button's normal look
  EXPECT_EQ(picture.image.At(25, 31)[0], 90);              // the check box unchecked
  EXPECT_EQ(picture.image.At(30, 1)[2], 220);              // the caption over the background
  // The edit line's grey (217) at alpha 128 over the background's red 40 + x.
  const uint8_t* edit = picture.image.At(30, 22);
  // At x = 30 the red below is 70, so the blend is (27776 + 8890) / 255, about 143.8. The
  // tolerance of 1 accepts 143 as well as 144, whichever way the drawing rounds.
  EXPECT_NEAR(edit[0], (217 * 128 + 70 * 127) / 255.0, 1.0);
  EXPECT_EQ(edit[3], 255);

  std::ostringstream messages;
  // The temporary folder exists but holds no skin, so the command must fail without starting a
  // picture.
  EXPECT_EQ(RunSkinSheet(dir.Path(), dir.Path() / "none.png", out, messages), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "none.png"));
}

// A setup program built by qxpack reads as the package it carries.
TEST_F(CommandsTest, ASetupProgramIsReadAsItsPackage) {
  const std::vector<uint8_t> stubBytes = pefixture::Make();
  const std::filesystem::path stub = dir.Path() / "stub.exe";
  const std::filesystem::path setup = dir.Path() / "setup.exe";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(stub, stubBytes.data(), stubBytes.size(), error));
  // The stub as last argument turns the result from a bare package into a setup program that
  // carries it.
  ASSERT_EQ(RunBuild(test::DataDir() / "manifest.toml", setup, out, err, stub), 0) << err.str();

  std::ostringstream packageList, setupList, messages;
  ASSERT_EQ(RunList(package, packageList, messages), 0);
  ASSERT_EQ(RunList(setup, setupList, messages), 0) << messages.str();
  // Equal listings mean that the reader found the same values in the same order, although in one
  // of the files a program stands around them.
  EXPECT_EQ(setupList.str(), packageList.str());
  std::ostringstream text;
  ASSERT_EQ(RunCat(setup, "Product>FullProductName", false, text, messages), 0) << messages.str();
  EXPECT_EQ(text.str(), "Acme Filters 2\n");
  std::ostringstream verified;
  EXPECT_EQ(RunVerify(setup, verified, messages), 0) << verified.str();
  EXPECT_NE(verified.str().find("verified"), std::string::npos);
  ASSERT_EQ(RunExtract(setup, dir.Path() / "out", out, messages), 0) << messages.str();
  std::vector<uint8_t> extracted, source;
  ASSERT_TRUE(ReadWholeFile(dir.Path() / "out" / "files" / "Acme" / "acme.8bf", extracted, error));
  ASSERT_TRUE(ReadWholeFile(test::DataDir() / "files" / "acme.8bf", source, error));
  EXPECT_EQ(extracted, source);
  // The setup's package embeds again as it is.
  ASSERT_EQ(RunEmbed(stub, setup, {}, dir.Path() / "again.exe", out, messages), 0) << messages.str();

  // A Windows program that carries no package says so, whatever is asked.
  std::ostringstream refused;
  // The same refusal arrives on different streams: list puts it on the error stream, while verify,
  // further down, puts it in its report.
  EXPECT_EQ(RunList(stub, out, refused), 1);
  EXPECT_NE(refused.str().find("a Windows program without a package"), std::string::npos) << refused.str();
  std::ostringstream report;
  EXPECT_EQ(RunVerify(stub, report, messages), 1);
  EXPECT_NE(report.str().find("a Windows program without a package"), std::string::npos) << report.str();
}

// Each mistake names where the value came from: the command line or the
// manifest's key.
// Packed in place or through a temporary file, with the cache cold, warm or off,
// the setup program is the same, and no temporary file is left.
TEST_F(CommandsTest, ASetupProgramIsTheSameWhereverItsPackageWasMade) {
  const std::vector<uint8_t> stubBytes = pefixture::Make();
  const std::filesystem::path stub = dir.Path() / "stub.exe";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(stub, stubBytes.data(), stubBytes.size(), error));
  PackOptions cached;
  // The cases given `cached` share this folder, so what one of them stores is there for those that
  // follow.
  cached.cache = BlockCache(dir.Path() / "cache");
  const struct {
    const char* what;
    PackOptions pack;
    // The limit up to which a package is made in place. Zero forces the way through a temporary
    // file, whatever the size.
    uint64_t largestInPlace;
  } cases[] = {
      {"in place, no cache", {}, kLargestPackageInPlace},
      {"in a file, no cache", {}, 0},
      {"in place, cold", cached, kLargestPackageInPlace},
      {"in place, warm", cached, kLargestPackageInPlace},
      {"in a file, warm", cached, 0},
      {"in place, after the file", cached, kLargestPackageInPlace},
  };
  std::vector<uint8_t> first;
  // The order of the cases counts: the first cached one finds an empty cache and fills it, and the
  // later ones are warm because of that.
  for (const auto& c : cases) {
    const std::filesystem::path folder = dir.Path() / "out";
    // Starting from an empty folder makes the count below mean something: the one entry is
    // setup.exe, and a second would be a temporary file left behind.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(RunBuild(test::DataDir() / "manifest.toml", folder / "setup.exe", out, err, stub, {}, c.pack,
                       c.largestInPlace), 0) << c.what << err.str();
    std::vector<uint8_t> setup;
    ASSERT_TRUE(ReadWholeFile(folder / "setup.exe", setup, error));
    // The first build becomes the measure for the rest; its own comparison in the next line holds
    // by itself.
    if (first.empty()) first = setup;
    EXPECT_EQ(setup, first) << c.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << c.what;
  }
  std::ostringstream messages;
  EXPECT_EQ(RunVerify(dir.Path() / "out" / "setup.exe", out, messages), 0) << messages.str();
}

TEST_F(CommandsTest, TheUninstallerMustBeA32BitWindowsGuiProgram) {
  std::vector<uint8_t> console = pefixture::Make();
  // The one difference between console.exe and gui.exe. In the PE format 3 is the subsystem number
  // of a console program.
  pefixture::Put16(console, pefixture::kOpt + 68, 3);
  const std::vector<uint8_t> gui = pefixture::Make();
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir.Path() / "console.exe", console.data(), console.size(), error));
  ASSERT_TRUE(WriteWholeFile(dir.Path() / "gui.exe", gui.data(), gui.size(), error));
  ASSERT_TRUE(WriteWholeFile(dir.Path() / "notes.txt", "notes", 5, error));
  const std::string data = test::DataDir().string();
  const std::string manifest = "skin = \"" + data + "/skin\"\n[product]\nFullProductName = \"P\"\nId = \"p\"\n";
  struct Case {
    const char* name;
    std::string setupTable;        // appended to the manifest
    std::filesystem::path option;  // --uninstaller
    std::string message;           // empty: the build succeeds
  };
  // The last case has a good uninstaller in the manifest and a missing one on the command line.
  // The error shows that the command line wins and that there is no falling back.
  const Case cases[] = {
      {"a GUI program on the command line", "", dir.Path() / "gui.exe", ""},
      {"a GUI program in the manifest", "[setup]\nuninstaller = \"gui.exe\"\n", {}, ""},
      {"text on the command line", "", dir.Path() / "notes.txt",
       "qxpack: --uninstaller: " + (dir.Path() / "notes.txt").string() +
           ": not a Windows program; the uninstaller must be a 32-bit Windows GUI program"},
      {"a console program in the manifest", "[setup]\nuninstaller = \"console.exe\"\n", {},
       "m.toml:6:15: setup.uninstaller.source: " + (dir.Path() / "console.exe").string() +
           ": a console program, not a GUI program"},
      {"a missing file on the command line", "[setup]\nuninstaller = \"gui.exe\"\n", dir.Path() / "none.exe",
       "qxpack: --uninstaller: " + (dir.Path() / "none.exe").string() + ": no such file"},
  };
  for (const Case& c : cases) {
    const std::string text = manifest + c.setupTable;
    ASSERT_TRUE(WriteWholeFile(dir.Path() / "m.toml", text.data(), text.size(), error));
    const std::filesystem::path output = dir.Path() / "new.qxs";
    // The cases that succeed leave a package behind, which would make the check for no output fail
    // in the cases after them.
    std::filesystem::remove(output);
    std::ostringstream messages;
    const int code = RunBuild(dir.Path() / "m.toml", output, out, messages, {}, c.option);
    if (c.message.empty()) {
      EXPECT_EQ(code, 0) << c.name << ": " << messages.str();
      continue;
    }
    EXPECT_EQ(code, 1) << c.name;
    EXPECT_NE(messages.str().find(c.message), std::string::npos) << c.name << ": " << messages.str();
    EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
  }
}

TEST_F(CommandsTest, AnOutputInAMissingFolderIsNamedSo) {
  const std::filesystem::path missing = dir.Path() / "no" / "such";
  std::ostringstream messages;
  EXPECT_EQ(RunBuild(test::DataDir() / "manifest.toml", missing / "x.qxs", out, messages), 1);
  // The whole text is compared, so the message must be a single line that names both the output
  // and the folder that is absent.
  EXPECT_EQ(messages.str(), "qxpack: " + (missing / "x.qxs").string() + ": no such folder (" + missing.string() + ")\n");
  std::ostringstream sheet;
  EXPECT_EQ(RunSkinSheet(test::DataDir() / "skin", missing / "s.png", out, sheet), 1);
  EXPECT_NE(sheet.str().find("no such folder"), std::string::npos) << sheet.str();
  // Looking for the upper of the two folders is enough, since the lower one could not exist
  // without it.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "no"));
}

}  // namespace
}  // namespace qxpack
