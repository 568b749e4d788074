#pragma once

#include "artwork/Canvas.h"
#include "paint/ShadedBackground.h"

#include <wx/bitmap.h>

namespace brackenfold {

// The program's drawn pictures and shaded images as bitmaps the toolkit can show.
[[nodiscard]] wxBitmap ToBitmap(const art::RgbaImage& image);
[[nodiscard]] wxBitmap ToBitmap(const PaletteImage& image);

} // namespace brackenfold
