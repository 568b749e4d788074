/*
 * Supplies the system colours and grain for shaded surfaces, and paints a shaded background from a
 * cached picture. PrepareAhead may be called first to build the picture on another thread; Paint
 * then collects it through Picture, or builds one itself if the prepared one does not fit. A
 * picture is reused while size, system colours and renderer stay the same.
 */
#include "controls/ShadePainting.h"

#include "controls/PictureBitmaps.h"

#include <memory>
#include <random>
#include <vector>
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
    // Each call draws a new seed, so separate sources generally give different grain.
    return MakeShadeRandomSource(std::random_device{}());
}

ShadedBackgroundCache::ShadedBackgroundCache(RandomSource grain) : m_grain(std::move(grain)) {}

ShadedBackgroundCache::~ShadedBackgroundCache() = default;

ShadedBackgroundCache::Look ShadedBackgroundCache::LookOf(const wxSize& size) {
    return {size.GetWidth(), size.GetHeight(), SystemShadeColours()};
}

// Touches nothing of the toolkit but the renderer's pixel conversion, so it may run on
// another thread.
wxGraphicsBitmap ShadedBackgroundCache::MakePicture(const Look& look, const RandomSource& grain,
                                                    wxGraphicsRenderer& renderer) {
    const std::vector<std::uint8_t> rgb =
        BuildShadedRgb(look.width, look.height, look.colours, grain);
    if (rgb.empty())
        return {};
    return renderer.CreateBitmapFromImage(RgbToImage(look.width, look.height, rgb));
}

void ShadedBackgroundCache::PrepareAhead(const wxSize& size) {
    // The earlier task must end before a new one starts, since both would use m_grain at once.
    if (m_ahead.valid())
        m_ahead.wait();
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetDefaultRenderer();
    if (renderer == nullptr)
        return;
    // LookOf runs here, on the calling thread, so the task itself asks for no system colours. The
    // task reads m_grain through this, so the cache must stay in place until it ends.
    m_ahead = std::async(std::launch::async, [this, renderer, look = LookOf(size)] {
        return Prepared{look, MakePicture(look, m_grain, *renderer)};
    });
}

wxGraphicsBitmap ShadedBackgroundCache::Picture(const Look& look, wxGraphicsRenderer& renderer) {
    if (m_ahead.valid()) {
        // Waits for the task if it is still running. Taking the result empties m_ahead, so a
        // prepared picture is used once or dropped.
        Prepared prepared = m_ahead.get();
        if (prepared.look == look && !prepared.picture.IsNull() &&
            prepared.picture.GetRenderer() == &renderer)
            return prepared.picture;
    }
    return MakePicture(look, m_grain, renderer);
}

void ShadedBackgroundCache::Paint(wxDC& dc, const wxSize& size) {
    wxGraphicsContext* context = dc.GetGraphicsContext();
    // Holds a context made here until the end of Paint; one that belongs to dc is only borrowed.
    std::unique_ptr<wxGraphicsContext> own;
    if (context == nullptr) {
        own.reset(wxGraphicsContext::CreateFromUnknownDC(dc));
        context = own.get();
    }
    if (context == nullptr)
        return;
    wxGraphicsRenderer& renderer = *context->GetRenderer();
    const Look look = LookOf(size);
    // A graphics bitmap can be drawn only by the renderer that made it, so a change of renderer
    // also calls for a new picture.
    if (m_picture.IsNull() || look != m_shown || m_picture.GetRenderer() != &renderer) {
        m_picture = Picture(look, renderer);
        m_shown = look;
    }
    if (!m_picture.IsNull())
        context->DrawBitmap(m_picture, 0, 0, look.width, look.height);
}

} // namespace brackenfold
