#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

namespace brackenfold::test {

// Reads back what the window shows, its children included. (A screen device context would
// also do, but on this desktop, once used, it keeps windows opened later off the screen.)
wxImage CaptureClient(wxWindow& window);

// How many pixels of rect (clipped to the image) differ from ground by more than tolerance,
// summed over red, green and blue.
int PixelsUnlike(const wxImage& image, const wxRect& rect, const wxColour& ground, int tolerance);

} // namespace brackenfold::test
