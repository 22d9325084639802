#pragma once
#include <cstdint>

class CQXF_Control;

namespace qxctl {

// Makes a new, not yet created control of one kind; null when memory runs out.
using ControlMaker = CQXF_Control* (*)();

template <class Kind>
CQXF_Control* MakeControl() {
  return new Kind;
}

// One entry of a kind table: the kind's skin folder (a format for the
// control's name) and its maker. The kinds live above the window, so a window
// finds them through its application (qxwin::IWindowApp::FindControlKind).
struct KindEntry {
  uint8_t kind;
  const char* folderFormat;
  ControlMaker maker;
};

}  // namespace qxctl
