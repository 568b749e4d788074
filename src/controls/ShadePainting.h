#pragma once

#include "paint/ShadedBackground.h"

#include <future>
#include <wx/graphics.h>

class wxDC;
class wxSize;

namespace brackenfold {

// The desktop's button colours that the shading runs between.
[[nodiscard]] ShadeColours SystemShadeColours();
// The desktop's selection colour, which a shaded button leans toward under the mouse.
[[nodiscard]] RgbColour SystemHighlight();
// A grain source with a fresh seed.
[[nodiscard]] RandomSource NewGrainSource();

// The shaded background of one window, computed again only when the window's size or the
// desktop's colours change. A dialog repaints whenever a child does (the list, while a scan
// adds rows, many times a second), and computing the grain costs far more than drawing it;
// a kept background also keeps the grain of a partly repainted window seamless.
class ShadedBackgroundCache {
public:
    explicit ShadedBackgroundCache(RandomSource grain);
    ~ShadedBackgroundCache();

    // Starts computing the background of size on another thread, for the first paint to
    // take: a window can do so as soon as it knows its size, well before it is shown. The
    // thread also turns it into the picture the toolkit's painting draws, so that the first
    // paint converts no pixels.
    void PrepareAhead(const wxSize& size);
    void Paint(wxDC& dc, const wxSize& size);

private:
    // What a background is computed for.
    struct Look {
        int width = 0;
        int height = 0;
        ShadeColours colours{};

        friend bool operator==(const Look&, const Look&) = default;
    };
    struct Prepared {
        Look look;
        wxGraphicsBitmap picture;
    };

    [[nodiscard]] static Look LookOf(const wxSize& size);
    [[nodiscard]] static wxGraphicsBitmap MakePicture(const Look& look, const RandomSource& grain,
                                                      wxGraphicsRenderer& renderer);
    // The background for look, drawn by renderer: the prepared one when it was made for both.
    [[nodiscard]] wxGraphicsBitmap Picture(const Look& look, wxGraphicsRenderer& renderer);

    RandomSource m_grain;
    // Uses m_grain while it runs: every other use waits for it first.
    std::future<Prepared> m_ahead;
    wxGraphicsBitmap m_picture;
    Look m_shown;
};

} // namespace brackenfold
