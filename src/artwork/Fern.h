#pragma once

#include "artwork/Canvas.h"

namespace brackenfold::art {

// One fern frond: a curved stem from base over control to tip, with pairs of pointed
// leaflets that are longest a little above the base and shrink toward the tip.
struct FrondStyle {
    Colour stem;
    Colour leaf;
    double stemWidth;
    int pairs;
    double leafLength; // pixels, of the longest leaflet
    double leafWidth;  // share of a leaflet's length
};

void DrawFrond(Canvas& canvas, Point base, Point control, Point tip, const FrondStyle& style);

// A pointed leaf growing from base in direction angle (radians, screen coordinates).
void FillLeaf(Canvas& canvas, Point base, double angle, double length, double width, Colour colour);

} // namespace brackenfold::art
