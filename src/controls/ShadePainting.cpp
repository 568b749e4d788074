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

ShadedBackgroundCache::ShadedBackgroundCache(RandomSource grain) : m_grain(std::move(grain)) {}

ShadedBackgroundCache::~ShadedBackgroundCache() = default;

ShadedBackgroundCache::Look ShadedBackgroundCache::LookOf(const wxSize& size) {
    return {size.GetWidth(), size.GetHeight(), SystemShadeColours()};
}

void ShadedBackgroundCache::PrepareAhead(const wxSize& size) {
    if (m_ahead.valid())
        m_ahead.wait();
    m_ahead = std::async(std::launch::async, [this, look = LookOf(size)] {
        return Prepared{look, BuildShadedRgb(look.width, look.height, look.colours, m_grain)};
    });
}

std::vector<std::uint8_t> ShadedBackgroundCache::Pixels(const Look& look) {
    if (m_ahead.valid()) {
        Prepared prepared = m_ahead.get();
        if (prepared.look == look)
            return std::move(prepared.rgb);
    }
    return BuildShadedRgb(look.width, look.height, look.colours, m_grain);
}

void ShadedBackgroundCache::Paint(wxDC& dc, const wxSize& size) {
    const Look look = LookOf(size);
    if (!m_bitmap || look != m_shown) {
        const std::vector<std::uint8_t> rgb = Pixels(look);
        m_bitmap = rgb.empty()
                       ? nullptr
                       : std::make_unique<wxBitmap>(RgbToBitmap(look.width, look.height, rgb));
        m_shown = look;
    }
    if (m_bitmap)
        dc.DrawBitmap(*m_bitmap, 0, 0);
}

} // namespace brackenfold
