#pragma once
#include <windows.h>

namespace qxwin32 {

// The access list Windows gives the Program Files folder, as far as it
// concerns what is installed there: full control for SYSTEM and the
// Administrators, read and execute for the Users, each entry inherited by
// the files and folders below. The caller frees it with LocalFree. A Win32
// error.
DWORD MakeProtectedFolderAcl(PACL* acl);

}  // namespace qxwin32
