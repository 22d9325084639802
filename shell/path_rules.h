#pragma once
#include <cstdint>

#include "foundation/string_array.h"

// Rules for the names a package may ask the installer to write. The package
// comes from outside, so a deployed file's name, its sub-folder, the
// additional folder and a shortcut's caption must not be able to leave the
// folder they are meant for, reach a device, or be changed by Windows on the
// way to the disk. The package tool checks with the same rules, so that it
// builds and passes exactly the packages the installer accepts.

// Why `name` (length bytes, Windows-1252) cannot be one file or folder name,
// or null when it can. Refused: empty; "." and ".."; a separator; a colon (a
// drive or stream); a control character or one of <>"|?*; a trailing dot or
// blank (Windows drops them, so "a." and "a" would be one file); more than
// 255 characters; a device name, with or without extension (NUL, COM1,
// AUX.txt: the bytes would go to the device).
const char* WindowsNameProblem(const char* name, uint32_t length);
const char* WindowsNameProblem(const char* name);

// A single file name: WindowsNameProblem has nothing against it.
bool IsPlainFileName(const char* name);

// Why `folder` cannot be a sub-folder below some base folder, or null when it
// can: empty (the base itself) or names separated by backslashes, each of
// which passes WindowsNameProblem; no drive, no leading backslash, no forward
// slash (the folder creation splits at backslashes only, while Windows would
// treat a slash as a separator too). Empty pieces (doubled backslashes) are
// allowed: the folder creation drops them.
const char* RelativeFolderProblem(const char* folder);
bool IsRelativeFolder(const char* folder);

// Windows compares names without regard to case, for the letters of its
// Windows-1252 code page as well as for a to z.
char FoldNameCase(char c);

// The files of one plan, checked for names that Windows would take as the
// same: two files whose folder and name differ only in case, or a file that
// stands where another file's folder must be. Folders are compared as the
// folder creation makes them (empty pieces dropped, blanks around names
// removed).
class CQXDeployedNames {
public:
  // False when memory ran out.
  bool Add(const char* folder, const char* name);
  // The number (from 0, in the order of Add) of the latest of the files that
  // clash, or -1 when none do. Memory running out answers 0: a plan that
  // could not be checked is never taken for a sound one.
  int32_t FindClash();

private:
  CQXF_StringArray m_files;
  CQXF_StringArray m_folders;
};
