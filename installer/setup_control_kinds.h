#pragma once
#include <cstdint>

#include "controls/control.h"

namespace qxsetup {

// The control kinds that setup.exe's wizard creates, the only ones whose
// classes the program links (installer/setup_control_factory.cpp).
inline constexpr uint32_t kSetupControlKinds =
    1u << qxctl::kStaticImage | 1u << qxctl::kStaticText | 1u << qxctl::kProgress |
    1u << qxctl::kButton | 1u << qxctl::kCheckBox | 1u << qxctl::kScrollBar;

}  // namespace qxsetup
