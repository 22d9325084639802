#pragma once

// The platform boundary: every operating-system service the system calls.
// Code above the boundary reaches the services only through these two
// interfaces; the Win32 entry point installs the real ones, tests and previews
// install the simulated Windows.
//
//   qxp::ISystem (platform/system.h)  resources, message boxes, registry, folders
//                                     and files, disk space, clock and sleep,
//                                     clipboard, folder dialog, shell links
//   qxp::IGui    (platform/gui.h)     windows, regions, the message loop, timers,
//                                     input state, cursors, the edit field, the
//                                     frame blit and the layered shadow window

namespace qxp {

class ISystem;
class IGui;

ISystem& System();
IGui& Gui();

// Installs the implementations; the caller keeps ownership.
void SetSystem(ISystem* system);
void SetGui(IGui* gui);

}  // namespace qxp
