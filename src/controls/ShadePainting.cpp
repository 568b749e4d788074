#include "controls/ShadePainting.h"

#include "controls/PictureBitmaps.h"

#include <random>
#include <wx/dc.h>
#include <wx/settings.h>

namespace brackenfold {

namespace {

RgbColour ToRgb(const wxColour& colour) {
    return {colour.Red(), colour.Green(), colour.Blue()};
}

} // namespace

ShadeColours SystemShadeColours() {
    return {ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)),
            ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
            ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW))};
}

RgbColour SystemHighlight() {
    return ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
}

RandomSource NewGrainSource() {
    return MakeShadeRandomSource(std::random_device{}());
}

void PaintShadedBackground(wxDC& dc, const wxSize& size, const RandomSource& grain) {
    PaletteImage image;
    BuildShadedBackground(image, size.GetWidth(), size.GetHeight(), SystemShadeColours(), grain);
    if (image.Empty())
        return;
    dc.DrawBitmap(ToBitmap(image), 0, 0);
}

} // namespace brackenfold
