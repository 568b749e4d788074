#include "controls/ShadePainting.h"

#include "controls/PictureBitmaps.h"

#include <random>
#include <wx/bitmap.h>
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

ShadedBackgroundCache::ShadedBackgroundCache(RandomSource grain) : m_grain(std::move(grain)) {}

ShadedBackgroundCache::~ShadedBackgroundCache() = default;

void ShadedBackgroundCache::Paint(wxDC& dc, const wxSize& size) {
    const ShadeColours colours = SystemShadeColours();
    const bool changed = size.GetWidth() != m_width || size.GetHeight() != m_height ||
                         !(colours.highlight == m_colours.highlight) ||
                         !(colours.face == m_colours.face) || !(colours.shadow == m_colours.shadow);
    if (!m_bitmap || changed) {
        PaletteImage image;
        BuildShadedBackground(image, size.GetWidth(), size.GetHeight(), colours, m_grain);
        m_bitmap = image.Empty() ? nullptr : std::make_unique<wxBitmap>(ToBitmap(image));
        m_width = size.GetWidth();
        m_height = size.GetHeight();
        m_colours = colours;
    }
    if (m_bitmap)
        dc.DrawBitmap(*m_bitmap, 0, 0);
}

} // namespace brackenfold
