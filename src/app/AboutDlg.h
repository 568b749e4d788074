#pragma once

#include "controls/ShadePainting.h"

#include <wx/dialog.h>
#include <wx/font.h>

class wxStaticText;

namespace brackenfold {

class CStaticHyperLink;

// The About box: product name and version, logo, author and contact lines over the shaded
// background, and a link to the product page. Built afresh for each showing.
class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);

    wxStaticText& Title() { return *m_staticTitle; }
    CStaticHyperLink& ProductLink() { return *m_linkProduct; }

private:
    void CreateControls();
    void OnInitDialog();
    void OnPaint(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void Dismiss(int result);

    ShadedBackgroundCache m_background;
    wxFont m_fontTitle;
    wxStaticText* m_staticTitle = nullptr;
    CStaticHyperLink* m_linkProduct = nullptr;
};

} // namespace brackenfold
