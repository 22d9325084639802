// setup.exe's control factory: the one kind table, with makers only for the
// kinds its wizard creates, so that the other kinds' classes stay out of the
// program. Linked before the controls library, it takes that library's
// factory's place.
#include "installer/setup_control_kinds.h"

#define QX_CONTROL_KINDS qxsetup::kSetupControlKinds
#include "controls/control_factory.cpp"
