// The main window's layout as the window grows: the list takes the extra room, every other
// control keeps its distance to the nearest edge, and the banner spans the width.
#include "app/HollinDlg.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "controls/StaticHyperLink.h"
#include "paint/BannerLayout.h"

#include <algorithm>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace brackenfold {

namespace {

// The banner's picture keeps its emblem and name at the left and its fronds at the right;
// the plain ground between them is what stretches when the banner widens.
constexpr int kBannerStretchFrom = 330;
constexpr int kBannerStretchTo = 500;

wxImage WidenedBanner(const wxImage& picture, int width) {
    const int height = picture.GetHeight();
    const int right = picture.GetWidth() - kBannerStretchTo;
    const int middle = width - kBannerStretchFrom - right;
    wxImage wide(width, height, false);
    if (picture.HasAlpha())
        wide.InitAlpha();
    wide.Paste(picture.GetSubImage(wxRect(0, 0, kBannerStretchFrom, height)), 0, 0);
    const wxRect stretch(kBannerStretchFrom, 0, kBannerStretchTo - kBannerStretchFrom, height);
    wide.Paste(picture.GetSubImage(stretch).Scale(middle, height, wxIMAGE_QUALITY_BILINEAR),
               kBannerStretchFrom, 0);
    wide.Paste(picture.GetSubImage(wxRect(kBannerStretchTo, 0, right, height)),
               kBannerStretchFrom + middle, 0);
    return wide;
}

} // namespace

// The banner's size as laid out is the aspect ratio that every later layout keeps, and the
// client size as laid out is the window's smallest.
void CHollinDlg::MeasureBanner() {
    const wxSize banner = m_staticBanner->GetClientSize();
    m_nBannerWidth = static_cast<unsigned>(std::max(banner.GetWidth(), 0));
    m_nBannerHeight = static_cast<unsigned>(std::max(banner.GetHeight(), 0));
    RecordStartLayout();
    m_bLayoutReady = true;
    ResizeControls(GetClientSize());
}

void CHollinDlg::RecordStartLayout() {
    m_startClient = GetClientSize();
    SetMinClientSize(m_startClient);
    m_anchored.clear();
    const auto keep = [this](wxWindow* window, int anchors) {
        m_anchored.push_back({window, window->GetRect(), anchors});
    };
    keep(m_btnScan, kAnchorRight);
    keep(m_staticUser, kGrowWidth);
    keep(m_staticPlatform, kGrowWidth);
    keep(m_linkHelp, kAnchorRight);
    keep(m_linkAbout, kAnchorRight);
    keep(m_linkNewVersion, 0);
    keep(m_listCerts, kGrowWidth | kGrowHeight);
    keep(m_linkEnterprise, kAnchorBottom);
    keep(m_btnReport, kAnchorRight | kAnchorBottom);
    keep(m_btnDelete, kAnchorRight | kAnchorBottom);
}

wxRect CHollinDlg::AnchoredRect(const AnchoredControl& control, const wxSize& client) const {
    const int dx = std::max(client.GetWidth() - m_startClient.GetWidth(), 0);
    const int dy = std::max(client.GetHeight() - m_startClient.GetHeight(), 0);
    wxRect rect = control.start;
    if (control.anchors & kAnchorRight)
        rect.x += dx;
    if (control.anchors & kAnchorBottom)
        rect.y += dy;
    if (control.anchors & kGrowWidth)
        rect.width += dx;
    if (control.anchors & kGrowHeight)
        rect.height += dy;
    return rect;
}

void CHollinDlg::ResizeControls(const wxSize& client) {
    ResizeBanner(client.GetWidth());
    for (const AnchoredControl& control : m_anchored) {
        wxRect rect = AnchoredRect(control, client);
        if (control.window == m_listCerts)
            rect = PlaceSearchBar(rect);
        if (control.window->GetRect() != rect)
            control.window->SetSize(rect);
    }
}

// Up to its laid-out width the banner spans the client area at its measured aspect ratio;
// wider, it keeps its height and its ground stretches, so that it never covers the lines
// below it.
void CHollinDlg::ResizeBanner(int width) {
    const bool wider = m_bLayoutReady && width > m_startClient.GetWidth();
    const auto bannerWidth = static_cast<std::uint32_t>(std::max(width, 0));
    const auto bannerHeight =
        wider ? m_nBannerHeight : ScaledBannerHeight(bannerWidth, m_nBannerWidth, m_nBannerHeight);
    if (bannerWidth == 0 || bannerHeight == 0)
        return;
    const wxSize size(static_cast<int>(bannerWidth), static_cast<int>(bannerHeight));
    if (m_bannerPicture.IsOk() && m_staticBanner->GetBitmap().GetSize() != size) {
        wxImage picture = m_bannerPicture;
        if (wider)
            picture = WidenedBanner(m_bannerPicture, m_bannerPicture.GetWidth() * size.GetWidth() /
                                                         std::max(m_startClient.GetWidth(), 1));
        const bool original = picture.GetSize() == size;
        m_staticBanner->SetBitmap(wxBitmap(
            original ? picture
                     : picture.Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH)));
    }
    m_staticBanner->SetSize(size);
    m_staticBanner->Show();
}

} // namespace brackenfold
