#include "installer/destination.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "installer/product_defaults.h"
#include "package_fixture.h"

namespace {

class DestinationTest : public PackageTest {
protected:
  // The proposal for a defaults text, with "Foo" as the additional folder
  // unless told otherwise.
  std::string Propose(const char* defaultsText, const char* additional = "Foo") {
    CProductDefaults defaults;
    defaults.ParseDefaultsText(defaultsText, static_cast<uint32_t>(std::strlen(defaultsText)));
    TestPackage package;
    if (additional) package.additionalFolder = additional;
    CQXF_Storage storage;
    Open(storage, package);
    CDestination destination;
    destination.ProposeDestination(defaults, &storage);
    EXPECT_STREQ(destination.GetAdditionalFolder().GetBuffer(), additional ? additional : "");
    return destination.GetDestinationPath().GetBuffer();
  }
  void PluginFolder(const char* host, const char* version, const char* folder) {
    std::string key = std::string("SOFTWARE\\Adobe\\") + host + "\\" + version + "\\PluginPath";
    sim.Registry().SetValue(qxw::RegRoot::LocalMachine, key, "", Text(folder));
  }
  // 64-bit Windows keeps the 32-bit programs' view of the key apart.
  void PluginFolder32(const char* host, const char* version, const char* folder) {
    std::string key = std::string("SOFTWARE\\WOW6432Node\\Adobe\\") + host + "\\" + version +
                      "\\PluginPath";
    sim.Registry().SetValue(qxw::RegRoot::LocalMachine, key, "", Text(folder));
  }
  void JascFolder(const char* version, int n, const char* folder) {
    std::string key = std::string("Software\\Jasc\\") + version + "\\ImageProcessingFilter";
    sim.Registry().SetValue(qxw::RegRoot::CurrentUser, key, "Directory" + std::to_string(n),
                            Text(folder));
  }
  static qxsim::SimRegValue Text(const std::string& text) {
    qxsim::SimRegValue value{qxw::kRegSz, {text.begin(), text.end()}};
    value.data.push_back(0);
    return value;
  }
};

TEST_F(DestinationTest, TheRootWhenNoProposalIsAsked) {
  MakeFolder("C:\\Program Files");
  EXPECT_EQ(Propose(""), "C:\\Foo\\");
  EXPECT_EQ(Propose("Path:NN"), "C:\\Foo\\");
  EXPECT_EQ(Propose("Path:NN", nullptr), "C:\\");
}

TEST_F(DestinationTest, TheProgramFilesFolderFromTheRegistryOrItsUsualPlace) {
  // Neither the value nor the usual folder: the root.
  EXPECT_EQ(Propose("Path:PF"), "C:\\Foo\\");
  MakeFolder("C:\\Program Files");
  EXPECT_EQ(Propose("Path:PF"), "C:\\Program Files\\Foo\\");

  sim.Drives().AddDrive('D');
  LoadRegistry(R"([HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion]
"ProgramFilesDir"="D:\Apps")");
  EXPECT_EQ(Propose("Path:PF"), "C:\\Foo\\");
  MakeFolder("D:\\Apps");
  EXPECT_EQ(Propose("Path:PF"), "D:\\Apps\\Foo\\");
}

TEST_F(DestinationTest, TheHighestPhotoshopVersionWinsWhateverTheOrder) {
  struct Case {
    const char* first;
    const char* second;
    const char* winner;
  };
  // Subkeys enumerate in name order: "10.0" before "9.0", "7.0" before "9.0".
  const Case cases[] = {{"7.0", "9.0", "9.0"}, {"9.0", "10.0", "10.0"}, {"8.0", "8", "8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    sim.Registry().DeleteKey(qxw::RegRoot::LocalMachine, "SOFTWARE\\Adobe");
    for (const char* version : {c.first, c.second}) {
      std::string folder = std::string("C:\\PS ") + version + "\\Plug-Ins";
      MakeFolder(folder.c_str());
      PluginFolder("Photoshop", version, folder.c_str());
    }
    EXPECT_EQ(Propose("Path:PL"), std::string("C:\\PS ") + c.winner + "\\Plug-Ins\\Foo\\");
  }
}

TEST_F(DestinationTest, AVersionIsTakenOnlyWithAnExistingFolderAndANumber) {
  MakeFolder("C:\\CS\\Plug-Ins");
  MakeFolder("C:\\Elements\\Plug-Ins");
  LoadRegistry(R"(
[HKEY_LOCAL_MACHINE\SOFTWARE\Adobe\Photoshop\7.0\PluginPath]
@="C:\Gone\Plug-Ins"
[HKEY_LOCAL_MACHINE\SOFTWARE\Adobe\Photoshop\CS\PluginPath]
@="C:\CS\Plug-Ins"
[HKEY_LOCAL_MACHINE\SOFTWARE\Adobe\Photoshop Elements\2.0\PluginPath]
@="C:\Elements\Plug-Ins"
)");
  EXPECT_EQ(Propose("Path:PL"), "C:\\Elements\\Plug-Ins\\Foo\\");
}

TEST_F(DestinationTest, AValueTooLongForTheRegistryBufferCountsAsMissing) {
  std::string longFolder = "C:\\" + std::string(253, 'p');
  MakeFolder(longFolder.c_str());
  MakeFolder("C:\\PS7");
  PluginFolder("Photoshop", "9.0", longFolder.c_str());
  PluginFolder("Photoshop", "7.0", "C:\\PS7");
  EXPECT_EQ(Propose("Path:PL"), "C:\\PS7\\Foo\\");
}

TEST_F(DestinationTest, JascTakesTheFirstExistingDirectoryOfTheFirstSubkeyThatHasOne) {
  MakeFolder("C:\\Jasc\\Second");
  MakeFolder("C:\\Jasc\\Later");
  LoadRegistry(R"(
[HKEY_CURRENT_USER\Software\Jasc\7\ImageProcessingFilter]
"Directory1"="C:\Jasc\Missing"
[HKEY_CURRENT_USER\Software\Jasc\8\ImageProcessingFilter]
"Directory1"="C:\Jasc\Gone"
"Directory2"="C:\Jasc\Second"
"Directory3"="C:\Jasc\Later"
[HKEY_CURRENT_USER\Software\Jasc\9\ImageProcessingFilter]
"Directory1"="C:\Jasc\Later"
)");
  EXPECT_EQ(Propose("Path:PL HostPriority:JP"), "C:\\Jasc\\Second\\Foo\\");
  // Directory1 absent altogether: Directory2 is still taken.
  sim.Registry().DeleteKey(qxw::RegRoot::CurrentUser, "Software\\Jasc");
  JascFolder("8", 2, "C:\\Jasc\\Second");
  EXPECT_EQ(Propose("Path:PL HostPriority:JP"), "C:\\Jasc\\Second\\Foo\\");
}

TEST_F(DestinationTest, TheHostOrderDecidesBetweenHosts) {
  MakeFolder("C:\\PS\\Plug-Ins");
  MakeFolder("C:\\Jasc\\Filters");
  PluginFolder("Photoshop", "7.0", "C:\\PS\\Plug-Ins");
  JascFolder("8", 1, "C:\\Jasc\\Filters");
  EXPECT_EQ(Propose("Path:PL"), "C:\\PS\\Plug-Ins\\Foo\\");
  EXPECT_EQ(Propose("Path:PL HostPriority:JP"), "C:\\Jasc\\Filters\\Foo\\");
  // Elements in every slot: no host is found.
  EXPECT_EQ(Propose("Path:PL HostPriority:PE,PE,PE"), "C:\\Foo\\");
}

TEST_F(DestinationTest, NoHostFoundGivesTheRootNotProgramFiles) {
  MakeFolder("C:\\Program Files");
  EXPECT_EQ(Propose("Path:PL"), "C:\\Foo\\");
}

TEST_F(DestinationTest, APluginFolderThatEndsInTheAdditionalFolderIsKept) {
  MakeFolder("C:\\PS\\Plug-Ins\\foo");
  PluginFolder("Photoshop", "7.0", "C:\\PS\\Plug-Ins\\foo");
  EXPECT_EQ(Propose("Path:PL"), "C:\\PS\\Plug-Ins\\foo\\");
}

TEST_F(DestinationTest, UnderWow64APhotoshopOfTheSixtyFourBitViewIsFound) {
  sim.Registry().SetSixtyFourBit(true);
  MakeFolder("C:\\Program Files\\Adobe\\Photoshop 2024\\Plug-ins");
  PluginFolder("Photoshop", "25.0", "C:\\Program Files\\Adobe\\Photoshop 2024\\Plug-ins");
  MakeFolder("C:\\Program Files\\Adobe\\Elements 2024\\Plug-ins");
  PluginFolder("Photoshop Elements", "22.0", "C:\\Program Files\\Adobe\\Elements 2024\\Plug-ins");
  // Without WOW64 known, only the program's own view is searched.
  EXPECT_EQ(Propose("Path:PL"), "C:\\Foo\\");
  sim.SetWow64(true);
  EXPECT_EQ(Propose("Path:PL"), "C:\\Program Files\\Adobe\\Photoshop 2024\\Plug-ins\\Foo\\");
  EXPECT_EQ(Propose("Path:PL HostPriority:PE,PE,PE"),
            "C:\\Program Files\\Adobe\\Elements 2024\\Plug-ins\\Foo\\");
  EXPECT_EQ(sim.Registry().OpenHandleCount(), 0u);
}

TEST_F(DestinationTest, VersionsOfBothViewsCompeteAndTiesGoToTheThirtyTwoBitView) {
  struct Side {
    const char* version;  // null: nothing registered in this view
    bool folderExists;
  };
  struct Case {
    Side view32;
    Side view64;
    const char* winner;  // "32", "64" or null for none
  };
  const Case cases[] = {
      {{"7.0", true}, {"9.0", true}, "64"},
      {{"10.0", true}, {"9.0", true}, "32"},
      {{"9.0", true}, {"9.0", true}, "32"},
      {{"9.0", false}, {"7.0", true}, "64"},
      {{"7.0", true}, {"25.0", false}, "32"},
      {{"7.0", true}, {"CS6", true}, "32"},
      {{nullptr, false}, {"CS6", true}, nullptr},
  };
  sim.Registry().SetSixtyFourBit(true);
  sim.SetWow64(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view32.version ? c.view32.version : "-") + " / " + c.view64.version);
    sim.Registry().DeleteKey(qxw::RegRoot::LocalMachine, "SOFTWARE");
    for (const char* folder : {"C:\\PS32", "C:\\PS64"})
      std::filesystem::remove_all(sim.Drives().HostPath(folder));
    if (c.view32.version) {
      if (c.view32.folderExists) MakeFolder("C:\\PS32");
      PluginFolder32("Photoshop", c.view32.version, "C:\\PS32");
    }
    if (c.view64.folderExists) MakeFolder("C:\\PS64");
    PluginFolder("Photoshop", c.view64.version, "C:\\PS64");
    EXPECT_EQ(Propose("Path:PL"), c.winner ? std::string("C:\\PS") + c.winner + "\\Foo\\"
                                           : std::string("C:\\Foo\\"));
  }
}

}  // namespace
