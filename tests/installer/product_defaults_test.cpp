#include "installer/product_defaults.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string_literals::operator""s;

struct DefaultsCase {
  std::string text;
  uint8_t pathMode;
  bool addIcons;
  uint8_t priority[3];
};

constexpr uint8_t PS = qxhost::kPhotoshop;
constexpr uint8_t JP = qxhost::kJascPaintShopPro;
constexpr uint8_t PE = qxhost::kPhotoshopElements;

const std::string kShippedText =
    "Path:PL //PL-plugins,PF-Program Files,NN-None\r\n"
    "AddIcons:YES //YES or NO\r\n"
    "HostPriority:PS,PE,JP //PS -photoshop,PE-Elements,JP-Jasc PSP";

const DefaultsCase kCases[] = {
    {"", 0, true, {PS, PE, JP}},
    {kShippedText, 2, true, {PS, PE, JP}},
    // Keys are case-sensitive, values are not.
    {"path:PF", 0, true, {PS, PE, JP}},
    {"Path:pf", 1, true, {PS, PE, JP}},
    {"Path:Pl", 2, true, {PS, PE, JP}},
    {"Path:NN", 0, true, {PS, PE, JP}},
    // A value cut short by the end of the text is another length: no match.
    {"Path:P", 0, true, {PS, PE, JP}},
    {"Path:", 0, true, {PS, PE, JP}},
    // Only the first occurrence of a key counts.
    {"Path:PF Path:PL", 1, true, {PS, PE, JP}},
    {"AddIcons:NO", 0, false, {PS, PE, JP}},
    {"AddIcons:NO ", 0, false, {PS, PE, JP}},
    {"AddIcons:yes", 0, true, {PS, PE, JP}},
    {"AddIcons:YE", 0, false, {PS, PE, JP}},
    {"AddIcons: YES", 0, false, {PS, PE, JP}},
    {"HostPriority:JP", 0, true, {JP, PE, JP}},
    {"HostPriority:JP,PS,PE,PS", 0, true, {JP, PS, PE}},
    {"HostPriority:jp,ps", 0, true, {JP, PS, JP}},
    // A comma last: the empty piece after it leaves the second slot alone.
    {"HostPriority:JP,", 0, true, {JP, PE, JP}},
    // Blanks are not skipped: " P" is no code and parsing stops at the "S".
    {"HostPriority:JP, PS,PE", 0, true, {JP, PE, JP}},
    // An unknown code keeps its slot and the list goes on.
    {"HostPriority:XX,JP", 0, true, {PS, JP, JP}},
    {"HostPriority:JP;PS", 0, true, {JP, PE, JP}},
    {"HostPriority:", 0, true, {PS, PE, JP}},
    // Texts as the package tool writes them from a manifest.
    {"Path:NN\r\n", 0, true, {PS, PE, JP}},
    {"Path:PF\r\nAddIcons:NO\r\n", 1, false, {PS, PE, JP}},
    {"AddIcons:YES\r\nHostPriority:JP,PS,PE\r\n", 0, true, {JP, PS, PE}},
    {"Path:PL\r\nAddIcons:NO\r\nHostPriority:PE,JP,PS\r\n", 2, false, {PE, JP, PS}},
    // The text's length is authoritative: a NUL byte does not end it.
    {"x\0Path:PF\0AddIcons:NO"s, 1, false, {PS, PE, JP}},
};

class DefaultsGrammar : public testing::TestWithParam<DefaultsCase> {};

TEST_P(DefaultsGrammar, ReadsTheSettingsAfterEachKey) {
  const DefaultsCase& c = GetParam();
  CProductDefaults defaults;
  defaults.ParseDefaultsText(c.text.data(), static_cast<uint32_t>(c.text.size()));
  EXPECT_EQ(defaults.GetPathMode(), c.pathMode);
  EXPECT_EQ(defaults.GetAddIcons(), c.addIcons);
  for (uint32_t slot = 0; slot < kHostSlots; ++slot)
    EXPECT_EQ(defaults.GetHostPriority(slot), c.priority[slot]) << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(Texts, DefaultsGrammar, testing::ValuesIn(kCases));

TEST(ProductDefaults, StartWithShortcutsOnTheRootAndTheUsualHostOrder) {
  CProductDefaults defaults;
  EXPECT_TRUE(defaults.GetAddIcons());
  EXPECT_EQ(defaults.GetPathMode(), qxpathmode::kRoot);
  EXPECT_STREQ(defaults.GetShortcutGroup().GetBuffer(), "Ornimo");
  EXPECT_EQ(defaults.GetHostPriority(3), 0);
}

}  // namespace
