#pragma once
#include <cstdint>

namespace qxwin {

// The window position that means "centre on the work area", in x and y
// alike; compared as 16-bit values, as the position travels in 16 bits.
inline constexpr int32_t kCentred = -32000;
// How much of a window stays on its monitor's work area whatever position
// is asked for, so the user can always grab it again.
inline constexpr int32_t kReachableStrip = 20;

bool IsCentreRequest(int32_t x, int32_t y);

// Centres a window of the given size on the work area (left, top, right,
// bottom). Integer division rounds toward zero, as the position always did.
void CentreOnWorkArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                      int32_t height, int32_t& x, int32_t& y);

// The rectangle whose nearest monitor decides the work area a window is
// kept on: its top strip, without the corners.
void PlacementProbe(int32_t x, int32_t y, int32_t width, int32_t& left, int32_t& top,
                    int32_t& right, int32_t& bottom);

// Keeps the window's top inside the work area and at least the reachable
// strip of it on the work area horizontally.
void KeepReachable(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                   int32_t& x, int32_t& y);

}  // namespace qxwin
