#include "tools/qxpack/lib/manifest.h"

#include <gtest/gtest.h>

#include "tests/pe/pe_fixture.h"
#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"

namespace qxpack {
namespace {

std::string ProductText(const Manifest& manifest, const std::string& name) {
  for (const ProductString& s : manifest.ProductStrings()) {
    if (s.name == name) return s.text;
  }
  return "<missing>";
}

TEST(Manifest, ReadsTheFixture) {
  Manifest manifest;
  Problem problem;
  ASSERT_TRUE(manifest.Load(test::DataDir() / "manifest.toml", problem)) << problem.Format();
  EXPECT_EQ(ProductText(manifest, "FullProductName"), "Acme Filters 2");
  EXPECT_EQ(ProductText(manifest, "FullSetupName"), "Acme Filters 2 \x96 Setup");
  EXPECT_EQ(ProductText(manifest, "DefaultShortcutGroupName"), "Acme Filters");
  EXPECT_EQ(ProductText(manifest, "Notes"), "The filters appear under \x93" "Filter > Acme\x94.");
  EXPECT_EQ(ProductText(manifest, "Agreement"),
            "ACME LICENCE AGREEMENT\r\n\r\nBy clicking \x93" "Agree\x94 you accept these terms \x96 all "
            "of them.\r\nPrice: 10 \x80.\r\n");
  EXPECT_EQ(ProductText(manifest, "ReadMe"), "Read me first.\r\nSecond line.");

  ASSERT_TRUE(manifest.Defaults());
  EXPECT_EQ(manifest.Defaults()->destination, DestinationMode::kHostPlugins);
  EXPECT_EQ(manifest.Defaults()->addIcons, false);
  // Named hosts come first; the others follow in the installer's order.
  EXPECT_EQ(FormatDefaultsText(*manifest.Defaults()),
            "Path:PL\r\nAddIcons:NO\r\nHostPriority:PE,PS,JP\r\n");

  ASSERT_EQ(manifest.Files().size(), 2u);
  EXPECT_EQ(manifest.Files()[0].name, "acme.8bf");
  EXPECT_EQ(manifest.Files()[0].folder, "Acme");
  EXPECT_EQ(manifest.Files()[0].shortcut, "");
  EXPECT_EQ(manifest.Files()[0].size, 5000u);
  EXPECT_EQ(manifest.Files()[1].name, "Manual.txt");
  EXPECT_EQ(manifest.Files()[1].folder, "Acme\\Docs");
  EXPECT_EQ(manifest.Files()[1].shortcut, "Acme Manual");
  EXPECT_EQ(manifest.SkinFolder(), test::DataDir() / "skin");

  ASSERT_EQ(manifest.Accelerators().size(), 1u);
  EXPECT_EQ(manifest.Accelerators()[0].key, 'Q');
  EXPECT_TRUE(manifest.Accelerators()[0].ctrl);
  EXPECT_FALSE(manifest.Accelerators()[0].shift);
  EXPECT_EQ(manifest.Accelerators()[0].command, 7);
}

TEST(Manifest, TheUninstallerIsDeployedIntoTheDestinationFolderItself) {
  Manifest manifest;
  Problem problem;
  // The smallest 32-bit GUI program stands in for the uninstaller; what counts is its place.
  test::TempDir dir;
  const std::filesystem::path program = dir.Path() / "QXU.exe";
  const std::vector<uint8_t> image = pefixture::Make();
  std::string error;
  ASSERT_TRUE(WriteWholeFile(program, image.data(), image.size(), error)) << error;
  ASSERT_TRUE(manifest.Load(test::DataDir() / "manifest.toml", problem, program)) << problem.Format();
  ASSERT_EQ(manifest.Files().size(), 3u);
  EXPECT_EQ(manifest.Files().back().name, "QXUninstall.exe");
  EXPECT_EQ(manifest.Files().back().folder, "");
  EXPECT_EQ(manifest.Files().back().shortcut, "");
  EXPECT_EQ(manifest.Files().back().source, program);

  Manifest missing;
  EXPECT_FALSE(missing.Load(test::DataDir() / "manifest.toml", problem, test::DataDir() / "no-such.exe"));
  EXPECT_NE(problem.Format().find("no such file"), std::string::npos) << problem.Format();
}

TEST(Manifest, MinimalManifestHasNoDefaultsText) {
  Manifest manifest;
  Problem problem;
  ASSERT_TRUE(manifest.Parse("skin = \"s\"\n[product]\nFullProductName = \"P\"\nId = \"p-1.x_Y\"\n", "m.toml",
                             test::DataDir(), problem))
      << problem.Format();
  EXPECT_FALSE(manifest.Defaults());
  EXPECT_TRUE(manifest.Files().empty());
  EXPECT_EQ(manifest.ProductStrings().size(), 2u);
  EXPECT_EQ(ProductText(manifest, "Id"), "p-1.x_Y");
}

struct ErrorCase {
  const char* name;
  std::string body;  // appended after a valid head
  const char* key;
  const char* message;
  int line;
};

// Lines 1-4; an identity given again after it is a TOML mistake, so the cases
// about the identity give their own.
const char kHead[] = "skin = \"skin\"\n[product]\nFullProductName = \"P\"\nId = \"p\"\n";

TEST(Manifest, EveryMistakeNamesTheFileTheKeyAndThePlace) {
  const ErrorCase cases[] = {
      {"unknown top key", "[extra]\n", "extra", "unknown key", 5},
      {"unknown product key", "Colour = \"red\"\n", "product.Colour", "unknown key", 5},
      {"wrong type", "FullSetupName = 5\n", "product.FullSetupName", "must be a string", 5},
      {"no Windows-1252 form", "FullSetupName = \"Setup \xE4\xB8\xAD\"\n", "product.FullSetupName",
       "U+4E2D", 5},
      {"escaped character", "Notes = \"x \\u4E2D\"\n", "product.Notes", "U+4E2D", 5},
      {"registry key name", "[product.x]\n", "product.x", "unknown key", 5},
      {"folder with ..", "DefaultAdditionalFolder = \"../up\"\n", "product.DefaultAdditionalFolder",
       "parent folder", 5},
      {"unknown destination", "[defaults]\ndestination = \"desktop\"\n", "defaults.destination",
       "must be \"plugins\"", 6},
      {"unknown host", "[defaults]\nhost_order = [\"gimp\"]\n", "defaults.host_order", "hosts are", 6},
      {"host twice", "[defaults]\nhost_order = [\"photoshop\", \"Photoshop\"]\n",
       "defaults.host_order", "twice", 6},
      {"four hosts", "[defaults]\nhost_order = [\"photoshop\", \"photoshop\", \"x\", \"y\"]\n",
       "defaults.host_order", "one to three", 6},
      {"unknown defaults key", "[defaults]\npath = \"PL\"\n", "defaults.path", "unknown key", 6},
      {"file without source", "[[file]]\nname = \"a\"\n", "file[1].source", "missing", 5},
      {"name with a folder", "[[file]]\nsource = \"files/acme.8bf\"\nname = \"sub/acme.8bf\"\n",
       "file[1].name", "folder separator", 7},
      {"name is ..", "[[file]]\nsource = \"files/acme.8bf\"\nname = \"..\"\n", "file[1].name",
       "parent folder", 7},
      {"source name with ..", "[[file]]\nsource = \"..\"\n", "file[1].source", "parent folder", 6},
      {"folder leaves the destination",
       "[[file]]\nsource = \"files/acme.8bf\"\nfolder = \"Acme/../../Windows\"\n", "file[1].folder",
       "parent folder", 7},
      {"folder with a drive", "[[file]]\nsource = \"files/acme.8bf\"\nfolder = \"C:\\\\Windows\"\n",
       "file[1].folder", "drive", 7},
      {"shortcut with a separator",
       "[[file]]\nsource = \"files/acme.8bf\"\nshortcut = \"Acme\\\\Help\"\n", "file[1].shortcut",
       "separator", 7},
      {"same target twice",
       "[[file]]\nsource = \"files/acme.8bf\"\n[[file]]\nsource = \"files/docs/manual.txt\"\n"
       "name = \"ACME.8BF\"\n",
       "file[2]", "same place as file[1]", 7},
      {"same target but for the case of accented letters",
       "[[file]]\nsource = \"files/acme.8bf\"\nname = \"\xC3\xA9t\xC3\xA9\"\n[[file]]\n"
       "source = \"files/docs/manual.txt\"\nname = \"\xC3\x89T\xC3\x89\"\n",
       "file[2]", "same place as file[1]", 8},
      {"a file where another's folder must be",
       "[[file]]\nsource = \"files/acme.8bf\"\nname = \"Docs\"\n[[file]]\n"
       "source = \"files/docs/manual.txt\"\nfolder = \"docs/sub\"\n",
       "file[2]", "same place as file[1]", 8},
      {"device name with an extension", "[[file]]\nsource = \"files/acme.8bf\"\nname = \"AUX.txt\"\n",
       "file[1].name", "device name", 7},
      {"accelerator key", "[[accelerator]]\nkey = \"*\"\ncommand = 1\n", "accelerator[1].key",
       "must be a letter", 6},
      {"accelerator command", "[[accelerator]]\nkey = \"A\"\ncommand = 65535\n",
       "accelerator[1].command", "0 to 65534", 7},
      {"not TOML", "FullSetupName = \n", "", "not valid TOML", 5},
      {"version with letters", "Version = \"1.2b\"\n", "product.Version", "one to four numbers", 5},
      {"version too long", "Version = \"1.2.3.4.5\"\n", "product.Version", "one to four numbers", 5},
      {"unknown setup key", "[setup]\nsigner = \"x\"\n", "setup.signer", "unknown key", 6},
      {"icon of the wrong type", "[setup]\nicon = 5\n", "setup.icon", "must name", 6},
      {"empty uninstaller", "[setup]\nuninstaller = \"\"\n", "setup.uninstaller", "is empty", 6},
      {"the header is never wrapped", "[wrap]\nFullSetupName = false\n", "wrap.FullSetupName",
       "unknown key", 6},
      {"wrap is true or false", "[wrap]\nNotes = \"no\"\n", "wrap.Notes", "true or false", 6},
  };
  for (const ErrorCase& c : cases) {
    Manifest manifest;
    Problem problem;
    EXPECT_FALSE(manifest.Parse(kHead + c.body, "m.toml", test::DataDir(), problem)) << c.name;
    EXPECT_EQ(problem.file, "m.toml") << c.name;
    EXPECT_EQ(problem.key, c.key) << c.name << ": " << problem.Format();
    EXPECT_NE(problem.message.find(c.message), std::string::npos) << c.name << ": " << problem.Format();
    EXPECT_EQ(problem.line, c.line) << c.name << ": " << problem.Format();
  }
}

TEST(Manifest, VersionAndPublisherAreProductStrings) {
  Manifest manifest;
  Problem problem;
  ASSERT_TRUE(manifest.Parse(std::string(kHead) + "Version = \"2.1.0\"\nPublisher = \"Acme \u2013 Filters\"\n"
                             "[setup]\ncopyright = \"\u00a9 2026\"\n",
                             "m.toml", test::DataDir(), problem))
      << problem.Format();
  EXPECT_EQ(ProductText(manifest, "Version"), "2.1.0");
  EXPECT_EQ(ProductText(manifest, "Publisher"), "Acme \x96 Filters");
  EXPECT_EQ(manifest.Setup().copyright, "\xC2\xA9 2026");  // the version resource takes UTF-8
}

TEST(Manifest, CharacterIsPointedAtWhereItStands) {
  Manifest manifest;
  Problem problem;
  EXPECT_FALSE(manifest.Parse(std::string(kHead) + "FullSetupName = \"ab\xE4\xB8\xAD\"\n", "m.toml",
                              test::DataDir(), problem));
  EXPECT_EQ(problem.Format(),
            "m.toml:5:20: product.FullSetupName: character U+4E2D '\xE4\xB8\xAD' has no Windows-1252 form");
}

TEST(Manifest, CharactersBeyondAsciiOnlyInStringsAndComments) {
  Manifest manifest;
  Problem problem;
  EXPECT_FALSE(manifest.Parse(std::string(kHead) + "Notes = \"a\"  \xD0\x89\n", "m.toml",
                              test::DataDir(), problem));
  EXPECT_EQ(problem.line, 5);
  EXPECT_EQ(problem.column, 14);
  EXPECT_NE(problem.message.find("beyond ASCII outside a string"), std::string::npos);
  EXPECT_FALSE(manifest.Parse(std::string(kHead) + "Notes = \"\xC3\"\n", "m.toml", test::DataDir(), problem));
  EXPECT_NE(problem.message.find("invalid UTF-8"), std::string::npos);
  EXPECT_EQ(problem.column, 10);

  // What each kind of TOML string holds once converted, beyond-ASCII
  // characters, quotes and backslashes included.
  struct Case {
    const char* body;
    const char* notes;
  };
  const Case cases[] = {
      {"# Caf\xC3\xA9 \"quoted\" in a comment\nNotes = \"\xC3\xA9\\\" \xC3\xA9\"\n", "\xE9\" \xE9"},
      {"Notes = 'C:\\dir \"q\" \xC3\xA9'\n", "C:\\dir \"q\" \xE9"},
      {"Notes = \"\"\"\n\xC3\xA9 \" \xE2\x80\x9C\n\"\"\"\n", "\xE9 \" \x93\r\n"},
      {"Notes = '''\xC3\xA9 ' \\ \"\xC3\xA9'''\n", "\xE9 ' \\ \"\xE9"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(manifest.Parse(kHead + std::string(c.body), "m.toml", test::DataDir(), problem))
        << c.body << problem.Format();
    ASSERT_EQ(manifest.ProductStrings().size(), 3u);
    EXPECT_EQ(manifest.ProductStrings()[1].text, c.notes) << c.body;
  }
}

TEST(Manifest, RequiredKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"[product]\nFullProductName = \"P\"\n", "skin"},
      {"skin = \"s\"\n", "product"},
      {"skin = \"s\"\n[product]\nNotes = \"n\"\nId = \"p\"\n", "product.FullProductName"},
      {"skin = \"s\"\n[product]\nFullProductName = \"P\"\n", "product.Id"},
      {"skin = \"s\"\n[product]\nFullProductName = \"\"\n", "product.FullProductName"},
      {"skin = \"s\"\n[product]\nFullProductName = \"A\\\\B\"\n", "product.FullProductName"},
      {"file = [1]\nskin = \"s\"\n[product]\nFullProductName = \"P\"\nId = \"p\"\n", "file[1]"},
  };
  for (const auto& [text, key] : cases) {
    Manifest manifest;
    Problem problem;
    EXPECT_FALSE(manifest.Parse(text, "m.toml", test::DataDir(), problem)) << text;
    EXPECT_EQ(problem.key, key) << problem.Format();
  }
}

// The identity is what Setup compares with an installed copy's: plain
// characters only, so that no spelling of the same text can differ.
TEST(Manifest, TheIdentityIsAShortPlainText) {
  const std::pair<std::string, bool> cases[] = {
      {"acme-filters", true},  {"Acme_Filters.2", true}, {std::string(64, 'a'), true},
      {"", false},             {"acme filters", false},  {std::string(65, 'a'), false},
      {"acme/filters", false}, {"caf\xC3\xA9", false},   {"a\\u0000", false},
  };
  for (const auto& [id, valid] : cases) {
    Manifest manifest;
    Problem problem;
    const std::string text = "skin = \"s\"\n[product]\nFullProductName = \"P\"\nId = \"" + id + "\"\n";
    EXPECT_EQ(manifest.Parse(text, "m.toml", test::DataDir(), problem), valid) << id << problem.Format();
    if (valid) continue;
    EXPECT_EQ(problem.key, "product.Id") << id;
    EXPECT_EQ(problem.line, 4) << id;
    EXPECT_NE(problem.message.find("1 to 64 letters, digits"), std::string::npos) << problem.Format();
  }
}

TEST(Manifest, AtMost999Files) {
  std::string text = kHead;
  for (int i = 0; i < 1000; ++i) text += "[[file]]\nsource = \"f" + std::to_string(i) + "\"\n";
  Manifest manifest;
  Problem problem;
  EXPECT_FALSE(manifest.Parse(text, "m.toml", test::DataDir(), problem));
  EXPECT_EQ(problem.key, "file[1000]");
}

TEST(Manifest, ReferencedFilesAreCheckedWhenRead) {
  struct Case {
    std::string body;
    std::string file;  // the file the problem names
    const char* key;
    const char* message;
    int line;
  };
  test::TempDir dir;
  {
    FILE* f = std::fopen((dir.Path() / "bad.txt").c_str(), "wb");
    std::fputs("fine\nalso fine \xE2\x98\x83 here\n", f);  // a snowman on line 2
    std::fclose(f);
  }
  const std::string bad = (dir.Path() / "bad.txt").string();
  const Case cases[] = {
      {"Agreement = \"missing.txt\"\n", "m.toml", "product.Agreement", "cannot open", 5},
      {"ReadMe = \"" + bad + "\"\n", bad, "product.ReadMe", "U+2603", 2},
      {"[[file]]\nsource = \"files/none.bin\"\n", "m.toml", "file[1].source", "no such file", 6},
      {"[[file]]\nsource = \"files/docs\"\n", "m.toml", "file[1].source", "no such file", 6},
  };
  for (const Case& c : cases) {
    Manifest manifest;
    Problem problem;
    ASSERT_TRUE(manifest.Parse(kHead + c.body, "m.toml", test::DataDir(), problem))
        << problem.Format();
    EXPECT_FALSE(manifest.ReadReferencedFiles(problem));
    EXPECT_EQ(problem.file, c.file);
    EXPECT_EQ(problem.key, c.key) << problem.Format();
    EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.Format();
    EXPECT_EQ(problem.line, c.line) << problem.Format();
  }
}

}  // namespace
}  // namespace qxpack
