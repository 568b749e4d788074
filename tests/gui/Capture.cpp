/*
 * Copies a window's client area into an image and counts the pixels in a rectangle that stand out
 * from a ground colour, so a test can tell whether something was drawn there.
 */
#include "gui/Capture.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include <cstdlib>

namespace brackenfold::test {

wxImage CaptureClient(wxWindow& window) {
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    wxClientDC client(&window);
    memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
    // The bitmap must leave the memory context before it is converted.
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

int PixelsUnlike(const wxImage& image, const wxRect& rect, const wxColour& ground, int tolerance) {
    int count = 0;
    // Edges are inclusive, so an empty overlap has its bottom above its top and the loops do not
    // run.
    const wxRect area = rect.Intersect(wxRect(image.GetSize()));
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y) {
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            const int difference = std::abs(image.GetRed(x, y) - ground.Red()) +
                                   std::abs(image.GetGreen(x, y) - ground.Green()) +
                                   std::abs(image.GetBlue(x, y) - ground.Blue());
            if (difference > tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace brackenfold::test
