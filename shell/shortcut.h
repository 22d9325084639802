#pragma once

// Start-menu shortcuts: a shell link named after its caption, with the
// extension ".lnk", in a group folder below the user's Programs folder.
// Buffers are 260 bytes; a link path of more than 259 characters is refused.
class CQXShortcut {
public:
  virtual ~CQXShortcut() = default;

  // True when the link file was saved; its path then goes into linkPath
  // (kPathBuffer bytes) when one is given. The group may name one new folder
  // below existing ones; it may not climb out of the Programs folder, and the
  // caption must be a plain file name, or nothing is written.
  bool CreateShortcut(const char* target, const char* group, const char* caption,
                      const char* workingFolder, char* linkPath = nullptr);

  // The Start menu's Programs folder, into buffer (260 bytes).
  bool GetProgramsFolder(char* buffer);
  // Appends a backslash when missing and the group name to buffer and creates
  // that one folder; true also when it already exists.
  bool EnsureGroupFolder(char* buffer, const char* group);
  bool WriteLink(const char* linkPath, const char* target, const char* workingFolder);

  static constexpr unsigned kPathBuffer = 260;
};
