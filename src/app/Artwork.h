#pragma once

#include "artwork/Pictures.h"
#include "controls/ShadeButton.h"

#include <thread>
#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

namespace brackenfold {

// The banner across the top of the main window, 705 x 100 pixels.
[[nodiscard]] wxImage MakeBannerImage();
// The program icon in the sizes the desktop asks for.
[[nodiscard]] wxIconBundle MakeProgramIcons();
// The About box's 64 x 64 logo.
[[nodiscard]] wxBitmap MakeLogoBitmap();
// Normal, disabled and hover icons of one command button.
[[nodiscard]] ShadeButtonIcons MakeButtonIcons(art::ButtonIcon icon);
// The 24 x 24 certificate shown on a list row, with the badge of its state.
[[nodiscard]] wxBitmap MakeRowIconBitmap(art::RowBadge badge = art::RowBadge::None);

// Loads the font configuration, then draws the banner, the program icons and the button
// icons, which the main window needs before it first shows, on a thread of their own: started
// before the toolkit, the work takes a second core while the toolkit starts, and the window
// then finds it done (or waits for the rest). Only the pictures are made there; they become
// bitmaps on the main thread.
[[nodiscard]] std::jthread DrawWindowPicturesAhead();

} // namespace brackenfold
