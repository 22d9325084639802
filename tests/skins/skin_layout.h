#pragma once
#include <string>
#include <vector>

// The rows of skins/default/layout: every picture of the default skin, where
// it sits in the window and what it is drawn from.
struct SkinLayoutRow {
  std::string picture;  // "Buttons/Agree/Normal.png", relative to the skin folder
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  // The package value the picture becomes: "UIResources>Buttons>Agree>Normal".
  std::string PackagePath() const;
};

// False (with `error`) when the file cannot be read or a row is malformed.
bool ReadSkinLayout(const std::string& file, std::vector<SkinLayoutRow>& rows, std::string& error);

// The source tree, from the environment the test runner sets.
std::string SourcePath(const std::string& relative);
