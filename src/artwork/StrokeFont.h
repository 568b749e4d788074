#pragma once

#include "artwork/Canvas.h"

#include <string_view>

namespace brackenfold::art {

// A small monoline lettering for the artwork, drawn as round-ended strokes so that the
// pictures need no font files. It covers the letters the artwork spells; others are skipped
// with the width of a space.
struct TextStyle {
    double capHeight;   // pixels from the baseline to the top of a capital
    double strokeWidth; // pixels
    Colour colour;
};

[[nodiscard]] double MeasureText(std::string_view text, const TextStyle& style);
// Draws text with its baseline at y, starting at x.
void DrawText(Canvas& canvas, std::string_view text, Point origin, const TextStyle& style);

} // namespace brackenfold::art
