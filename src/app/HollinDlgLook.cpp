// The main window's look: shaded painting, banner layout, links, shaded buttons and the
// background menu that opens the About box.
#include "app/AboutDlg.h"
#include "app/Artwork.h"
#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "app/PixelFont.h"
#include "certstore/CertState.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadePainting.h"
#include "controls/StaticHyperLink.h"

#include <algorithm>
#include <brackenfold/BuildSettings.h>
#include <memory>
#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace brackenfold {

namespace {

constexpr int kLinkPixels = 13;
constexpr int kNewVersionPixels = 14;
constexpr int kScanButtonPixels = 12;
constexpr int kEdgeMargin = 6;
const wxColour kBlack(0, 0, 0);
const wxColour kRed(255, 0, 0);

} // namespace

void CHollinDlg::BindLookEvents() {
    Bind(wxEVT_PAINT, &CHollinDlg::OnPaint, this);
    Bind(wxEVT_SIZE, &CHollinDlg::OnSize, this);
    Bind(wxEVT_ACTIVATE, &CHollinDlg::OnActivate, this);
    Bind(wxEVT_HYPERLINK_NOTIFY, &CHollinDlg::OnHyperLinkNotify, this);
#if !defined(__WXMSW__)
    Bind(wxEVT_CONTEXT_MENU, &CHollinDlg::OnContextMenu, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowAboutDialog(); }, ids::kAboutCommand);
#endif
}

void CHollinDlg::InitShadeButtons() {
    m_btnScan->SetFont(PixelFont(kScanButtonPixels, wxFONTWEIGHT_SEMIBOLD));
    m_btnScan->SetToolTip("Click here to list all SSL Certificates from system store");
    m_btnScan->SetIcons(MakeButtonIcons(art::ButtonIcon::Scan));
    m_btnDelete->SetToolTip("Delete the selected Certificate from system store");
    m_btnDelete->SetIcons(MakeButtonIcons(art::ButtonIcon::Delete));
    m_btnReport->SetToolTip("Export the SSL certificate list to HTML/XML/TEXT file");
    m_btnReport->SetIcons(MakeButtonIcons(art::ButtonIcon::Report));
}

// Every row shows the same small certificate, badged by its state: the image index of a row
// is its CertState.
void CHollinDlg::InitRowImages() {
    constexpr art::RowBadge kBadgeOfState[] = {art::RowBadge::None, art::RowBadge::ExpiresSoon,
                                               art::RowBadge::Expired, art::RowBadge::NotYetValid};
    static_assert(
        static_cast<int>(CertState::Valid) == 0 && static_cast<int>(CertState::ExpiringSoon) == 1 &&
        static_cast<int>(CertState::Expired) == 2 && static_cast<int>(CertState::NotYetValid) == 3);
    auto images = std::make_unique<wxImageList>(art::kRowIconSize, art::kRowIconSize, true,
                                                static_cast<int>(std::size(kBadgeOfState)));
    for (const art::RowBadge badge : kBadgeOfState)
        images->Add(MakeRowIconBitmap(badge));
    m_listCerts->AssignImageList(images.release(), wxIMAGE_LIST_SMALL);
}

// The links show the dialog's bold fonts instead of underlined ones of their own.
void CHollinDlg::MakeLinkFonts() {
    m_fontLink = PixelFont(kLinkPixels, wxFONTWEIGHT_BOLD);
    m_fontNewVersion = PixelFont(kNewVersionPixels, wxFONTWEIGHT_BOLD);
}

void CHollinDlg::InitLinks() {
    m_linkAbout->SetNotifyParent();
    m_linkHelp->SetURL(settings::kProductUrl);
    m_linkHelp->EnableToolTip();
    m_linkHelp->SetToolTipText("Get more help on Brackenfold");

    m_linkNewVersion->SetURL(settings::kProductUrl);
    m_linkNewVersion->EnableToolTip();
    m_linkNewVersion->SetLinkColor(kBlack);
    m_linkNewVersion->SetToolTipText("Click here to download New Version of Brackenfold");

    m_linkEnterprise->SetURL(settings::kEnterpriseUrl);
    m_linkEnterprise->EnableToolTip();
    m_linkEnterprise->SetLinkColor(kBlack);
    m_linkEnterprise->SetHoverColor(kRed);
    m_linkEnterprise->SetToolTipText("Click here to get enterprise version of Ravelmoor software");
}

// The desktop's fonts can be wider than the template's: lines grow to show their whole text,
// but never over the Scan button or past the window's edge.
void CHollinDlg::FitTextLines() {
    const int clientRight = GetClientSize().GetWidth() - kEdgeMargin;
    for (wxWindow* link : {static_cast<wxWindow*>(m_linkHelp), static_cast<wxWindow*>(m_linkAbout),
                           static_cast<wxWindow*>(m_linkEnterprise)}) {
        const wxRect rect = link->GetRect();
        const int text = link->GetTextExtent(link->GetLabel()).GetWidth();
        link->SetSize(std::max(rect.GetWidth(), std::min(text, clientRight - rect.GetLeft())),
                      rect.GetHeight());
    }
    const int buttonLeft = m_btnScan->GetPosition().x - kEdgeMargin;
    for (wxWindow* line :
         {static_cast<wxWindow*>(m_staticUser), static_cast<wxWindow*>(m_staticPlatform)}) {
        const wxRect rect = line->GetRect();
        line->SetSize(std::max(rect.GetWidth(), buttonLeft - rect.GetLeft()), rect.GetHeight());
    }
}

// A fresh background at every paint, put on the window in one piece; minimised, the
// desktop shows the icon.
void CHollinDlg::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    if (m_bResizing || IsIconized())
        return;
    m_background.Paint(dc, GetClientSize());
    OnWindowPainted();
}

void CHollinDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_bLayoutReady || IsIconized())
        return;
    m_bResizing = true;
    ResizeControls(GetClientSize());
    m_bResizing = false;
    Refresh(false);
    Update();
}

void CHollinDlg::OnActivate(wxActivateEvent& event) {
    if (event.GetActive()) {
        Refresh();
        Update();
    }
    // The frame still restores the focus to the control that had it.
    event.Skip();
}

#if !defined(__WXMSW__)
// The desktops of X11 and Wayland give dialogs no system menu to extend, so the About item
// lives on the background's own menu there instead.
void CHollinDlg::OnContextMenu(wxContextMenuEvent& event) {
    const wxObject* source = event.GetEventObject();
    const bool background = source == this || source == m_staticBanner || source == m_staticUser ||
                            source == m_staticPlatform;
    if (!background) {
        event.Skip();
        return;
    }
    wxMenu menu;
    menu.Append(ids::kAboutCommand, "&About Brackenfold");
    PopupMenu(&menu);
}
#endif

void CHollinDlg::OnHyperLinkNotify(wxCommandEvent& event) {
    if (event.GetInt() == ids::kAboutLink)
        ShowAboutDialog();
}

void CHollinDlg::ShowAboutDialog() {
    CAboutDlg about(this);
    about.ShowModal();
}

} // namespace brackenfold
