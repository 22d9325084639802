#include "tools/qxpack/lib/defaults_text.h"

#include <gtest/gtest.h>

namespace qxpack {
namespace {

TEST(DefaultsText, WritesEachGivenSettingInTheParsersGrammar) {
  using D = DestinationMode;
  using H = Host;
  struct Case {
    ProductDefaults defaults;
    const char* text;
  };
  const Case cases[] = {
      {{D::kHostPlugins, true, {H::kPhotoshop, H::kPhotoshopElements, H::kPaintShopPro}},
       "Path:PL\r\nAddIcons:YES\r\nHostPriority:PS,PE,JP\r\n"},
      {{D::kProgramFiles, false, {H::kPaintShopPro, H::kPhotoshop, H::kPhotoshopElements}},
       "Path:PF\r\nAddIcons:NO\r\nHostPriority:JP,PS,PE\r\n"},
      {{D::kRoot, std::nullopt, {}}, "Path:NN\r\n"},
      {{std::nullopt, false, {}}, "AddIcons:NO\r\n"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDefaultsText(c.defaults), c.text);
}

TEST(DefaultsText, NoIsNeverReadAsYes) {
  // The parser reads exactly three characters after "AddIcons:".
  const std::string text = FormatDefaultsText({std::nullopt, false, {}});
  const size_t at = text.find("AddIcons:") + 9;
  EXPECT_NE(text.substr(at, 3), "YES");
}

}  // namespace
}  // namespace qxpack
