#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

namespace brackenfold {

// The banner across the top of the main window, 705 x 100 pixels.
wxBitmap MakeBannerBitmap();
// The program icon in the sizes the desktop asks for.
wxIconBundle MakeProgramIcons();

} // namespace brackenfold
