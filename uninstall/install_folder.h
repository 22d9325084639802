#pragma once
#include <string>
#include <vector>

// The folder an installation went into, and the questions the uninstaller
// asks about paths read from its record. The record is outside input: a path
// in it counts only by what Windows would make of it, so names are compared
// without regard to case, "\\" and "/" both separate, repeated separators
// collapse and a name loses its trailing periods and blanks, while a name
// that would climb ("..", ". .") or holds a drive or stream colon makes the
// whole path unusable.
class CInstallFolder {
public:
  // folder: "X:\..." with or without a trailing backslash; a drive root or
  // an unusable path makes an object that contains nothing.
  explicit CInstallFolder(const std::string& folder);

  bool IsUsable() const { return !m_pieces.empty(); }
  // The folder as given, without a trailing backslash.
  const std::string& GetPath() const { return m_path; }

  // path names something below the folder (never the folder itself).
  bool Contains(const std::string& path) const;
  // path names the folder itself, something below it, or a folder on the
  // way to it (the installer creates missing parents) other than a drive
  // root.
  bool IsOnTheWay(const std::string& path) const;

  // The folders below this one that path runs through on its way to its
  // last name, outermost first, each as this folder's path and the names
  // after it; empty when path is not below the folder.
  std::vector<std::string> FoldersBetween(const std::string& path) const;

  // The pieces of a drive path: the drive ("C:") first, then every name,
  // upper-cased; empty when the path is unusable.
  static std::vector<std::string> Split(const std::string& path);
  // The folder that holds path: everything before its last backslash.
  static std::string Parent(const std::string& path);
  // Whether two paths name the same thing by the rules above.
  static bool SamePath(const std::string& a, const std::string& b);
  // The lines of a folder list (a folder log: one folder a line), without
  // the empty ones.
  static std::vector<std::string> SplitLines(const std::string& text);

private:
  std::string m_path;
  std::vector<std::string> m_pieces;  // drive and at least one name, or empty
};
