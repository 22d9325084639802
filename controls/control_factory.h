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

// The control factory's table: each kind's skin folder (a format for the
// control's name) and its maker. Kind 11 and codes above 12 are not kinds.
// A kind whose class is not part of the build has no maker, and the factory
// refuses it like an unknown kind.
struct KindEntry {
  uint8_t kind;
  const char* folderFormat;
  ControlMaker maker;
};

// The entry of a kind, or null when the code is no kind.
const KindEntry* FindKind(uint8_t kind);

// Replaces the maker of a kind (a composite build, a test's own control
// class) and answers the previous one; false for a code that is no kind.
bool SetKindMaker(uint8_t kind, ControlMaker maker, ControlMaker* previous = nullptr);

}  // namespace qxctl
