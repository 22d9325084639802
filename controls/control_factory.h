#pragma once
#include <cstdint>

#include "window/control_kinds.h"

namespace qxctl {

// The control factory's table, one entry per kind. Kind 11 and codes above
// 12 are not kinds. A kind whose class is not part of the build has no
// maker, and the factory refuses it like an unknown kind.

// The entry of a kind, or null when the code is no kind.
const KindEntry* FindKind(uint8_t kind);

// Replaces the maker of a kind (a composite build, a test's own control
// class) and answers the previous one; false for a code that is no kind.
bool SetKindMaker(uint8_t kind, ControlMaker maker, ControlMaker* previous = nullptr);

}  // namespace qxctl
