#pragma once
#include <string>
#include <string_view>

namespace qxsim {

// Upper case as Windows folds names in the Western code page (Windows-1252):
// ASCII, the accented Latin letters and the few letters at 0x8A..0x9F.
unsigned char FoldUpper(unsigned char c);
std::string UpperCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Orders names as Windows does for registry keys and file names: by their
// upper-case form.
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace qxsim
