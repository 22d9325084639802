#pragma once

namespace qxwin32 {

// Makes the process per-monitor DPI aware where its manifest could not: the
// manifest's dpiAwareness element needs Windows 10 1607, its dpiAware element
// Vista. Windows without either still gets the nearest awareness it knows;
// one that has none stretches the window as before. Called before the first
// window exists.
void DeclareDpiAwareness();

}  // namespace qxwin32
