#include "app/PixelFont.h"

#include <algorithm>
#include <map>
#include <utility>
#include <wx/dcscreen.h>

namespace brackenfold {

namespace {

// Beyond any font a window shows; it also ends the search where text measures nothing.
constexpr int kMaxPoints = 1000;

int CharHeightAt(wxDC& dc, wxFont font, int points) {
    font.SetPointSize(points);
    dc.SetFont(font);
    return dc.GetCharHeight();
}

// The toolkit finds a pixel size by halving, doubling and then bisecting point sizes, and
// every size it tries loads the font anew: at start-up that costs more than creating the
// controls. The height grows in proportion to the point size, so one measurement gives an
// estimate that needs only its two neighbours checked for the same answer.
int PointSizeForHeight(const wxFont& font, int height) {
    wxScreenDC dc;
    const int start = std::max(font.GetPointSize(), 1);
    const int startHeight = std::max(CharHeightAt(dc, font, start), 1);
    int points = std::max(start * height / startHeight, 1);
    while (points > 1 && CharHeightAt(dc, font, points) > height)
        --points;
    while (points < kMaxPoints && CharHeightAt(dc, font, points + 1) <= height)
        ++points;
    return points;
}

} // namespace

wxFont PixelFont(int height, wxFontWeight weight) {
    // Several controls ask for the same size; the answer cannot change while the program runs.
    static std::map<std::pair<int, wxFontWeight>, int> pointSizes;
    wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).Weight(weight));
    const auto key = std::make_pair(height, weight);
    auto known = pointSizes.find(key);
    if (known == pointSizes.end())
        known = pointSizes.emplace(key, PointSizeForHeight(font, height)).first;
    font.SetPointSize(known->second);
    return font;
}

} // namespace brackenfold
