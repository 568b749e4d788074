#pragma once

#include "paint/ShadedBackground.h"

class wxDC;
class wxSize;

namespace brackenfold {

// The desktop's button colours that the shading runs between.
[[nodiscard]] ShadeColours SystemShadeColours();
// The desktop's selection colour, which a shaded button leans toward under the mouse.
[[nodiscard]] RgbColour SystemHighlight();
// A grain source with a fresh seed.
[[nodiscard]] RandomSource NewGrainSource();

// Computes a new shaded background of size and puts it on dc at (0, 0) in one piece.
void PaintShadedBackground(wxDC& dc, const wxSize& size, const RandomSource& grain);

} // namespace brackenfold
