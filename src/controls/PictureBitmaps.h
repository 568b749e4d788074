#pragma once

#include "artwork/Canvas.h"
#include "paint/ShadedBackground.h"

#include <wx/bitmap.h>
#include <wx/image.h>

namespace brackenfold {

// The program's drawn pictures and shaded images as images and bitmaps of the toolkit.
[[nodiscard]] wxImage ToImage(const art::RgbaImage& image);
[[nodiscard]] wxBitmap ToBitmap(const art::RgbaImage& image);
[[nodiscard]] wxBitmap ToBitmap(const PaletteImage& image);
// rgb holds 3 bytes per pixel, top line first, unpadded (as ToRgbTopDown makes them).
[[nodiscard]] wxImage RgbToImage(int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace brackenfold
