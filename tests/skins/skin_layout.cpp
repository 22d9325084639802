/*
 * Turns the text table of the skin's pictures into checked rows and maps a picture's file name to
 * its path in the package. ReadSkinLayout skips blank lines and # comments and splits the rest at
 * '|'; columns after the rectangle are ignored. The first bad row ends the reading with its line
 * number in `error`, while rows read before it stay in `rows`.
 */
#include "tests/skins/skin_layout.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string SkinLayoutRow::PackagePath() const {
  std::string path = "UIResources>" + picture.substr(0, picture.rfind(".png"));
  for (char& c : path) {
    if (c == '/') c = '>';
  }
  return path;
}

bool ReadSkinLayout(const std::string& file, std::vector<SkinLayoutRow>& rows, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be read";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    std::istringstream columns(text);
    std::string picture, rect;
    if (!std::getline(columns, picture, '|') || !std::getline(columns, rect, '|')) {
      error = file + ":" + std::to_string(number) + ": no picture and rectangle";
      return false;
    }
    SkinLayoutRow row;
    row.picture = Trim(picture);
    std::istringstream numbers(rect);
    // Five characters are the least that leave a name before ".png", and testing the size first
    // keeps size() - 4 from wrapping.
    if (!(numbers >> row.left >> row.top >> row.right >> row.bottom) || row.right <= row.left ||
        row.bottom <= row.top || row.picture.size() < 5 ||
        row.picture.compare(row.picture.size() - 4, 4, ".png") != 0) {
      error = file + ":" + std::to_string(number) + ": malformed row";
      return false;
    }
    rows.push_back(row);
  }
  return true;
}

std::string SourcePath(const std::string& relative) {
  // Without the variable, paths are relative to the current directory.
  const char* top = std::getenv("QX_SOURCE_DIR");
  return std::string(top != nullptr ? top : ".") + "/" + relative;
}
