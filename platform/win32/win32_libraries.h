#pragma once

namespace qxwin32 {

// The setup runs as administrator from wherever it was downloaded, so no DLL
// beside it may ever be loaded. The programs import only Windows' KnownDLLs,
// which the loader never takes from the program's folder; every other DLL
// comes from the system folder by its full path.

// Takes the program's folder and the current folder out of the search for
// every DLL loaded from now on, the system's own included. Called first
// thing in each program.
void RestrictLibrarySearch();

// The DLL NAME ("WINMM.DLL") from the system folder, its own dependencies
// searched there too; nullptr when it cannot be loaded.
void* LoadSystemLibrary(const char* name);

}  // namespace qxwin32
