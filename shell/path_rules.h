#pragma once

// Rules for the names a package may ask the installer to write. The package
// comes from outside, so a deployed file's name, its sub-folder and a
// shortcut's caption must not be able to leave the folder they are meant for.

// A single file name: not empty, no separator ('\' or '/'), no drive or stream
// colon, and not made only of dots and blanks (Windows drops trailing dots and
// blanks, so "..", "..." or ". ." would name a folder, not a file in it).
bool IsPlainFileName(const char* name);

// A sub-folder below some base folder: empty (the base itself) or pieces
// separated by backslashes, none of them climbing (dots and blanks only), no
// drive, no leading backslash, no forward slash (the folder creation splits at
// backslashes only, while Windows would treat a slash as a separator too).
// Empty pieces (doubled backslashes) are allowed: the folder creation drops them.
bool IsRelativeFolder(const char* folder);
