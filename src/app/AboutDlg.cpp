/*
 * Builds and runs the About box, a dialog laid out in dialog units over a painted background. The
 * constructor fixes the client size, has the background prepared for it, creates the controls and
 * then calls OnInitDialog, which must come after CreateControls because it uses the pointers
 * stored there. Key presses reach OnCharHook before the focused control sees them, and closing by
 * keyboard ends in Dismiss.
 */
#include "app/AboutDlg.h"

#include "app/Artwork.h"
#include "app/DialogUnits.h"
#include "controls/AccessibleControl.h"
#include "controls/ShadePainting.h"
#include "controls/StaticHyperLink.h"

#include <algorithm>
#include <brackenfold/BuildSettings.h>
#include <wx/dcbuffer.h>
#include <wx/fontenum.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace brackenfold {

namespace {

constexpr int kClientWidthDu = 229;
constexpr int kClientHeightDu = 138;
constexpr int kTitleId = 1014;
constexpr int kAuthorId = 1017;
constexpr int kWebId = 1018;
constexpr int kCopyrightId = 1020;
constexpr int kEmailId = 1021;
constexpr int kTitlePixels = 14;
constexpr const char* kTitleFace = "Verdana";

// Only the position of rect is used: with wxDefaultSize the control sizes itself to its text, so a
// wide desktop font does not cut the line. The parent window owns the returned control.
wxStaticText* MakeLine(wxWindow* parent, int id, const wxString& text, const wxRect& rect) {
    return new wxStaticText(parent, id, text, rect.GetPosition(), wxDefaultSize, wxALIGN_LEFT);
}

wxFont MakeTitleFont() {
    // A width of 0 leaves the character width to the font, so only the height is fixed.
    wxFontInfo info(wxSize(0, kTitlePixels));
    info.Bold();
    if (wxFontEnumerator::IsValidFacename(kTitleFace))
        info.FaceName(kTitleFace);
    else
        info.Family(wxFONTFAMILY_SWISS);
    return wxFont(info);
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About Brackenfold", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_background(NewGrainSource()) {
    // wxAutoBufferedPaintDC in OnPaint requires this style, which also stops the toolkit from
    // erasing the window before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetClientSize(DuToPxX(kClientWidthDu), DuToPxY(kClientHeightDu));
    // Must follow SetClientSize, since it passes on the size just set, the same one OnPaint asks
    // for.
    m_background.PrepareAhead(GetClientSize());
    MakeAccessibleDialog(*this);
    CreateControls();
    OnInitDialog();
    Bind(wxEVT_PAINT, &CAboutDlg::OnPaint, this);
    Bind(wxEVT_CHAR_HOOK, &CAboutDlg::OnCharHook, this);
    CentreOnParent();
}

// Controls in template order.
void CAboutDlg::CreateControls() {
    // Set before any child exists, because children take over their parent's font when they are
    // created.
    SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).FaceName("Tahoma")));
    new wxStaticBitmap(this, wxID_ANY, MakeLogoBitmap(), DuRect(23, 48, 43, 39).GetPosition());
    m_staticTitle = MakeLine(this, kTitleId, "Brackenfold v4.0", DuRect(46, 13, 143, 8));
    MakeLine(this, kCopyrightId, "Copyright (C) 2008-2024 the Brackenfold authors",
             DuRect(8, 121, 199, 8));
    MakeLine(this, kAuthorId, "Author: the Brackenfold team", DuRect(91, 60, 107, 8));
    const wxRect web = DuRect(91, 90, 107, 8);
    m_linkProduct =
        new CStaticHyperLink(this, kWebId, settings::kMakerUrl, web.GetPosition(), web.GetSize());
    // The address must not be cut where the desktop's font is wider than the template's.
    m_linkProduct->SetSize(std::max(web.GetWidth(), m_linkProduct->GetBestSize().GetWidth()),
                           web.GetHeight());
    const wxRect upper = DuRect(0, 114, kClientWidthDu, 1);
    // The height of -1 leaves the thickness to the control; only the width, that of the whole
    // client area, comes from the template.
    new wxStaticLine(this, wxID_ANY, upper.GetPosition(), wxSize(upper.GetWidth(), -1));
    MakeLine(this, kEmailId, settings::kMakerEmail, DuRect(91, 71, 125, 8));
    const wxRect lower = DuRect(0, 34, kClientWidthDu, 1);
    new wxStaticLine(this, wxID_ANY, lower.GetPosition(), wxSize(lower.GetWidth(), -1));
}

void CAboutDlg::OnInitDialog() {
    m_linkProduct->SetURL(settings::kProductUrl);
    m_linkProduct->SetLinkColor(wxColour(0, 0, 255));
    m_linkProduct->EnableToolTip();
    m_linkProduct->SetToolTipText("Click here to get the latest version of Brackenfold");
    m_fontTitle = MakeTitleFont();
    // The text control was sized for the dialog font; changing its font makes it fit itself to the
    // title again.
    m_staticTitle->SetFont(m_fontTitle);
}

// A fresh background at every paint, put on the window in one piece.
void CAboutDlg::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    m_background.Paint(dc, GetClientSize());
}

// Keys handled here return without Skip and go no further. All others, including Enter on the
// focused link, reach event.Skip() and travel on to the control.
void CAboutDlg::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        Dismiss(wxID_CANCEL);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter on the focused address opens it, as a click does.
        if (FindFocus() == m_linkProduct)
            break;
        Dismiss(wxID_OK);
        return;
    default:
        break;
    }
    event.Skip();
}

// EndModal is valid only while the dialog is shown modally. Otherwise the window goes through the
// ordinary close event and result is not used.
void CAboutDlg::Dismiss(int result) {
    if (IsModal())
        EndModal(result);
    else
        Close();
}

} // namespace brackenfold
