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

bool SameColours(const ShadeColours& a, const ShadeColours& b) {
    return a.highlight == b.highlight && a.face == b.face && a.shadow == b.shadow;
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

void ShadedBackgroundCache::PrepareAhead(const wxSize& size) {
    if (m_ahead.valid())
        m_ahead.wait();
    m_ahead =
        std::async(std::launch::async, [this, width = size.GetWidth(), height = size.GetHeight(),
                                        colours = SystemShadeColours()] {
            PaletteImage image;
            BuildShadedBackground(image, width, height, colours, m_grain);
            return Prepared{width, height, colours, ToRgbTopDown(image)};
        });
}

// The prepared pixels when they were made for this size and these colours, else nothing.
std::vector<std::uint8_t> ShadedBackgroundCache::TakePrepared(const wxSize& size,
                                                              const ShadeColours& colours) {
    if (!m_ahead.valid())
        return {};
    Prepared prepared = m_ahead.get();
    if (prepared.width != size.GetWidth() || prepared.height != size.GetHeight() ||
        !SameColours(prepared.colours, colours))
        return {};
    return std::move(prepared.rgb);
}

void ShadedBackgroundCache::Paint(wxDC& dc, const wxSize& size) {
    const ShadeColours colours = SystemShadeColours();
    const bool changed = size.GetWidth() != m_width || size.GetHeight() != m_height ||
                         !SameColours(colours, m_colours);
    if (!m_bitmap || changed) {
        std::vector<std::uint8_t> rgb = TakePrepared(size, colours);
        if (rgb.empty()) {
            PaletteImage image;
            BuildShadedBackground(image, size.GetWidth(), size.GetHeight(), colours, m_grain);
            rgb = ToRgbTopDown(image);
        }
        m_bitmap =
            rgb.empty()
                ? nullptr
                : std::make_unique<wxBitmap>(RgbToBitmap(size.GetWidth(), size.GetHeight(), rgb));
        m_width = size.GetWidth();
        m_height = size.GetHeight();
        m_colours = colours;
    }
    if (m_bitmap)
        dc.DrawBitmap(*m_bitmap, 0, 0);
}

} // namespace brackenfold
