#pragma once
#include <cstdint>

namespace qxwin {

// The framework key code of a virtual key (1 Up ... 14 Insert, F1 to F12 as
// 220 to 231), or 0 for a key controls and windows never see.
uint8_t FrameworkKey(uint32_t virtualKey);

// The character a key down hands to the accelerator dispatch: letters and
// digits as they are, the punctuation keys as their unshifted character (the
// keypad's minus as '_'), or 0 for a key without one. F1 to F12 are not
// here: their framework key code is dispatched instead.
uint8_t AcceleratorChar(uint32_t virtualKey);

// The mouse keys of a mouse message's wParam: 2 Shift, 4 Ctrl.
uint8_t MouseKeys(uintptr_t wParam);

}  // namespace qxwin
