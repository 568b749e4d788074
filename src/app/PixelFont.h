#pragma once

#include <wx/font.h>

namespace brackenfold {

// A font of the dialog's sans-serif family whose characters are at most height pixels high:
// the largest whole point size that fits, as the toolkit's own pixel sizing picks it.
[[nodiscard]] wxFont PixelFont(int height, wxFontWeight weight);

} // namespace brackenfold
