#pragma once

#include <wx/gdicmn.h>

namespace brackenfold {

// The window is laid out in dialog units of its 8-point Tahoma template font, whose base
// units are 6 x 13 pixels: one horizontal unit is 6/4 pixels and one vertical unit 13/8.
// Fixing the base keeps the layout (and the 705-pixel banner) the same whatever font the
// desktop offers.
inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;

constexpr int DuToPxX(int du) {
    return du * kBaseUnitX / 4;
}
constexpr int DuToPxY(int du) {
    return du * kBaseUnitY / 8;
}

inline wxRect DuRect(int x, int y, int w, int h) {
    return wxRect(DuToPxX(x), DuToPxY(y), DuToPxX(w), DuToPxY(h));
}

} // namespace brackenfold
