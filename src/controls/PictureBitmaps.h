#pragma once

#include "artwork/Canvas.h"
#include "paint/ShadedBackground.h"

#include <wx/bitmap.h>

namespace brackenfold {

// The program's drawn pictures and shaded images as bitmaps the toolkit can show.
[[nodiscard]] wxBitmap ToBitmap(const art::RgbaImage& image);
[[nodiscard]] wxBitmap ToBitmap(const PaletteImage& image);
// rgb holds 3 bytes per pixel, top line first, unpadded (as ToRgbTopDown makes them).
[[nodiscard]] wxBitmap RgbToBitmap(int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace brackenfold
