#include "tools/qxpack/lib/package_builder.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/host_file.h"
#include "tools/qxpack/lib/package_sink.h"

namespace qxpack {
namespace {

// Records what a writer hands over, and refuses a child before its folder
// as a container would.
class RecordingSink : public PackageSink {
public:
  bool CreateFolder(const std::string& path) override { return Put(path, ValueKind::kFolder, {}); }
  bool SetNumber(const std::string& path, ValueKind kind, uint32_t value) override {
    PackageValue v;
    v.number = value;
    return Put(path, kind, v);
  }
  bool SetString(const std::string& path, const std::string& text) override {
    PackageValue v;
    v.text = text;
    return Put(path, ValueKind::kString, v);
  }
  bool SetBlock(const std::string& path, const std::vector<uint8_t>& payload, bool packed) override {
    PackageValue v;
    v.bytes = payload;
    v.packed = packed;
    return Put(path, ValueKind::kBlock, v);
  }
  std::string LastError() const override { return m_error; }

  std::map<std::string, PackageValue> values;
  std::string failOn;

private:
  bool Put(const std::string& path, ValueKind kind, PackageValue value) {
    const size_t cut = path.rfind('>');
    if (path == failOn) return Refuse("refused");
    if (cut != std::string::npos && values.count(path.substr(0, cut)) == 0) {
      return Refuse("no parent folder");
    }
    if (values.count(path) != 0) return Refuse("written twice");
    value.path = path;
    value.kind = kind;
    values[path] = value;
    return true;
  }
  bool Refuse(const char* why) {
    m_error = why;
    return false;
  }
  std::string m_error;
};

class PackageBuilderTest : public ::testing::Test {
protected:
  void SetUp() override {
    Problem problem;
    ASSERT_TRUE(manifest.Load(test::DataDir() / "manifest.toml", problem)) << problem.Format();
    ASSERT_TRUE(skin.Load(manifest.SkinFolder(), problem)) << problem.Format();
    ASSERT_TRUE(BuildPackageContent(manifest, skin, content, problem)) << problem.Format();
    std::string error;
    ASSERT_TRUE(WritePackageContent(content, sink, error)) << error;
  }
  const PackageValue& At(const std::string& path) {
    static const PackageValue missing;
    const auto it = sink.values.find(path);
    if (it == sink.values.end()) {
      ADD_FAILURE() << "no value " << path;
      return missing;
    }
    return it->second;
  }

  Manifest manifest;
  Skin skin;
  PackageContent content;
  RecordingSink sink;
};

TEST_F(PackageBuilderTest, ProductValues) {
  EXPECT_EQ(At("Product").kind, ValueKind::kFolder);
  EXPECT_EQ(At("Product>FullProductName").text, "Acme Filters 2");
  EXPECT_EQ(At("Product>Defaults").text, "Path:PL\r\nAddIcons:NO\r\nHostPriority:PE,PS,JP\r\n");
  EXPECT_EQ(At("Product>Deploy>TotalFiles").number, 2u);
  EXPECT_EQ(At("Product>Deploy>TotalFiles").kind, ValueKind::kDWord);

  std::vector<uint8_t> acme;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(test::DataDir() / "files" / "acme.8bf", acme, error));
  EXPECT_EQ(At("Product>Deploy>size_01").number, acme.size());
  EXPECT_EQ(At("Product>Deploy>file_01").bytes, acme);
  EXPECT_TRUE(At("Product>Deploy>file_01").packed);
  EXPECT_EQ(At("Product>Deploy>name_01").text, "acme.8bf");
  EXPECT_EQ(At("Product>Deploy>folder_01").text, "Acme");
  EXPECT_EQ(At("Product>Deploy>icon_01").text, "");
  EXPECT_EQ(At("Product>Deploy>folder_02").text, "Acme\\Docs");
  EXPECT_EQ(At("Product>Deploy>icon_02").text, "Acme Manual");
}

TEST_F(PackageBuilderTest, SkinValuesKeepTheirPaths) {
  EXPECT_EQ(At("UIResources>Windows>Main>Background").bytes.size(), 8u + 4 * 64 * 48);
  EXPECT_TRUE(At("UIResources>Windows>Main>Background").packed);
  EXPECT_EQ(At("UIResources>Windows>Main>Drag_Area").bytes.size(), 8u + 64 * 6);
  EXPECT_EQ(At("UIResources>Buttons>Agree>Data").bytes.size(), 8u + 16 * 8);
  EXPECT_EQ(At("UIResources>Check Boxes>AddIcons>Normal Off").bytes[1], 24);  // left
  EXPECT_EQ(At("UIResources>Radio Buttons>Option>Group ID").kind, ValueKind::kByte);
  EXPECT_EQ(At("UIResources>Radio Buttons>Option>Group ID").number, 3u);
  EXPECT_EQ(At("UIResources>Scroll Bars>AgreementScroll>Is Vertical").number, 1u);
  EXPECT_EQ(At("UIResources>Scroll Bars>AgreementScroll>Rect Left").kind, ValueKind::kWord);
  EXPECT_EQ(At("UIResources>Progresses>Progress>Data").bytes.size(), 8u + 40 * 4);
  EXPECT_EQ(At("UIResources>Edits>EditPlace>Rect Bottom").number, 28u);
  EXPECT_EQ(At("UIResources>Lists>Items>Background_Selected").kind, ValueKind::kBlock);
  EXPECT_EQ(At("UIResources>Sliders>Zoom>Data_NumPoints").number, 4u);
  EXPECT_EQ(At("UIResources>Sliders>Zoom>Data_ValueEnd").kind, ValueKind::kDWord);
  EXPECT_EQ(At("UIResources>Sliders>Zoom>Data_Value_0").number, 60u);
  EXPECT_FALSE(At("UIResources>Sliders>Zoom>Data_Coors").packed);
  EXPECT_EQ(At("UIResources>Sliders>Zoom>Data_Coors").bytes.size(), 20u);
  EXPECT_EQ(At("UIResources>Sliders>Zoom>HotSpot_Y").number, 44u);
  EXPECT_EQ(At("UIResources>Fonts>Normal").bytes[0], 'Q');
  const std::vector<uint8_t>& accelerators = At("UIResources>Accelerators").bytes;
  ASSERT_EQ(accelerators.size(), 108u);
  EXPECT_EQ(accelerators[4], 'Q');
}

TEST_F(PackageBuilderTest, ASinkFailureNamesThePath) {
  RecordingSink failing;
  failing.failOn = "Product>Deploy>name_02";
  std::string error;
  EXPECT_FALSE(WritePackageContent(content, failing, error));
  EXPECT_EQ(error, "cannot write \"Product>Deploy>name_02\": refused");
}

TEST(DeployPath, TwoDigitsThenThree) {
  EXPECT_EQ(DeployPath("size", 1), "Product>Deploy>size_01");
  EXPECT_EQ(DeployPath("file", 99), "Product>Deploy>file_99");
  EXPECT_EQ(DeployPath("icon", 100), "Product>Deploy>icon_100");
  EXPECT_EQ(DeployPath("name", 999), "Product>Deploy>name_999");
}

}  // namespace
}  // namespace qxpack
