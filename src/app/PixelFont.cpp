#include "app/PixelFont.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <wx/dcscreen.h>

namespace brackenfold {

namespace {

// Beyond any font a window shows; it also ends the search where text measures nothing.
constexpr int kMaxPoints = 1000;

// Character heights of the sans-serif family by weight and point size. Measuring one loads
// the font at that size, which costs more at start-up than creating a control, and several
// controls ask for the same sizes: each is measured once per run. Only the numbers are
// kept; the device context measured with belongs to one request, since none may outlive
// the toolkit.
class CharHeights {
public:
    using Device = std::optional<wxScreenDC>;

    // Opens dc on the first measurement it needs.
    int At(Device& dc, const wxFont& font, int points) {
        const auto key = std::make_pair(font.GetWeight(), points);
        auto known = m_heights.find(key);
        if (known == m_heights.end()) {
            if (!dc)
                dc.emplace();
            wxFont sized(font);
            sized.SetPointSize(points);
            dc->SetFont(sized);
            known = m_heights.emplace(key, dc->GetCharHeight()).first;
        }
        return known->second;
    }

    // The height grows in proportion to the point size, whatever the weight: a point size
    // near height pixels, from any size measured so far. Before the first measurement, a
    // guess from the usual ratio of sans-serif fonts on a 96-dpi screen. A poor estimate
    // only costs measurements, never a different size.
    int Estimate(int height) const {
        if (m_heights.empty())
            return Scaled(kGuessPoints, kGuessPixels, height);
        const auto& [key, measured] = *m_heights.begin();
        return Scaled(key.second, measured, height);
    }

private:
    // About 1.16 em per line at 4/3 pixels per point.
    static constexpr int kGuessPoints = 100;
    static constexpr int kGuessPixels = 155;

    // Rounded, since an estimate one size too large costs no more measurements than the
    // right one, and one too small costs one more.
    static int Scaled(int points, int measured, int height) {
        const int pixels = std::max(measured, 1);
        return std::clamp((points * height + pixels / 2) / pixels, 1, kMaxPoints);
    }

    std::map<std::pair<wxFontWeight, int>, int> m_heights;
};

// The toolkit's own pixel sizing halves, doubles and then bisects point sizes; from an
// estimate, its two neighbours are enough to find the same answer: the largest size whose
// characters fit.
int PointSizeForHeight(CharHeights& heights, const wxFont& font, int height) {
    CharHeights::Device dc;
    int points = heights.Estimate(height);
    while (points > 1 && heights.At(dc, font, points) > height)
        --points;
    while (points < kMaxPoints && heights.At(dc, font, points + 1) <= height)
        ++points;
    return points;
}

} // namespace

wxFont PixelFont(int height, wxFontWeight weight) {
    static CharHeights heights;
    wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).Weight(weight));
    font.SetPointSize(PointSizeForHeight(heights, font, height));
    return font;
}

} // namespace brackenfold
