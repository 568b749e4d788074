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
// controls ask for the same sizes: each is measured once per run. (Only the numbers are
// kept: a device context must not outlive the toolkit.)
class CharHeights {
public:
    int At(const wxFont& font, int points) {
        const auto key = std::make_pair(font.GetWeight(), points);
        auto known = m_heights.find(key);
        if (known == m_heights.end()) {
            if (!m_dc)
                m_dc.emplace();
            wxFont sized(font);
            sized.SetPointSize(points);
            m_dc->SetFont(sized);
            known = m_heights.emplace(key, m_dc->GetCharHeight()).first;
        }
        return known->second;
    }

    // Ends the measuring of one request.
    void CloseDevice() { m_dc.reset(); }

    // The height grows in proportion to the point size, whatever the weight: a point size
    // near height pixels, from any size measured so far.
    int Estimate(const wxFont& font, int height) {
        const auto [points, measured] =
            m_heights.empty()
                ? std::make_pair(std::max(font.GetPointSize(), 1), At(font, font.GetPointSize()))
                : std::make_pair(m_heights.begin()->first.second, m_heights.begin()->second);
        return std::clamp(points * height / std::max(measured, 1), 1, kMaxPoints);
    }

private:
    std::optional<wxScreenDC> m_dc;
    std::map<std::pair<wxFontWeight, int>, int> m_heights;
};

// The toolkit's own pixel sizing halves, doubles and then bisects point sizes; from an
// estimate, its two neighbours are enough to find the same answer: the largest size whose
// characters fit.
int PointSizeForHeight(CharHeights& heights, const wxFont& font, int height) {
    int points = heights.Estimate(font, height);
    while (points > 1 && heights.At(font, points) > height)
        --points;
    while (points < kMaxPoints && heights.At(font, points + 1) <= height)
        ++points;
    heights.CloseDevice();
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
