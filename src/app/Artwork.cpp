#include "app/Artwork.h"

#include <wx/dcmemory.h>

namespace brackenfold {

namespace {

constexpr int kBannerWidth = 705;
constexpr int kBannerHeight = 100;

} // namespace

wxBitmap MakeBannerBitmap() {
    wxBitmap bitmap(kBannerWidth, kBannerHeight, 24);
    wxMemoryDC dc(bitmap);
    dc.GradientFillLinear(wxRect(0, 0, kBannerWidth, kBannerHeight), wxColour(34, 94, 52),
                          wxColour(150, 196, 120), wxEAST);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFontInfo(wxSize(0, 40)).Family(wxFONTFAMILY_SWISS).Bold());
    dc.DrawText("Brackenfold", 24, 18);
    dc.SetFont(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS));
    dc.DrawText("Certificate store lister", 28, 66);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxIconBundle MakeProgramIcons() {
    wxIconBundle icons;
    for (int size : {16, 32, 48, 128}) {
        wxBitmap bitmap(size, size, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(34, 94, 52)));
        dc.Clear();
        dc.SetBrush(wxBrush(wxColour(150, 196, 120)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(size / 4, size / 4, size / 2, size / 2);
        dc.SelectObject(wxNullBitmap);
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}

} // namespace brackenfold
