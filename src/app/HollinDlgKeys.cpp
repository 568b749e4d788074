// The keyboard of the main window: Enter (a link's own when a link has the focus), Escape,
// Alt+Enter (details) and Ctrl+F (search) wherever the focus is, Delete in the list, and
// where the focus goes while a button that had it is disabled.
#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"
#include "controls/StaticHyperLink.h"

namespace brackenfold {

void CHollinDlg::BindKeyEvents() {
    Bind(wxEVT_CHAR_HOOK, &CHollinDlg::OnCharHook, this);
    Bind(wxEVT_LIST_KEY_DOWN, &CHollinDlg::OnLvnKeydownCertList, this, ids::kCertList);
    for (CShadeButton* button : {m_btnScan, m_btnReport, m_btnDelete}) {
        button->Bind(wxEVT_KILL_FOCUS, [this, button](wxFocusEvent& event) {
            event.Skip();
            if (event.GetWindow() == nullptr && !button->IsEnabled())
                CallAfter([this] { HoldLostFocus(); });
        });
    }
}

void CHollinDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const wxWindow* focus = FindFocus();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (key == WXK_ESCAPE) {
        if (focus == m_editSearch)
            HideSearchBar();
        else
            Close();
        return;
    }
    if (enter && event.GetModifiers() == wxMOD_ALT) {
        ShowCertificateDetails();
        return;
    }
    if ((key == 'F' || key == 'f') && event.GetModifiers() == wxMOD_CONTROL) {
        ShowSearchBar();
        return;
    }
    // Enter on a focused link clicks it, as on the other buttons.
    const bool otherControl = focus == m_btnReport || focus == m_btnDelete ||
                              dynamic_cast<const CStaticHyperLink*>(focus) != nullptr;
    if (enter && !otherControl) {
        OnBnClickedButtonScan();
        return;
    }
    // From the window itself the toolkit would keep the focus where it is.
    if (key == WXK_TAB && focus == this) {
        NavigateIn(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                     : wxNavigationKeyEvent::IsForward);
        return;
    }
    event.Skip();
}

void CHollinDlg::OnLvnKeydownCertList(wxListEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && m_btnDelete->IsEnabled())
        OnBnClickedButtonDelete();
    else
        event.Skip();
}

// GTK hands the focus of a control that is disabled to nobody, and then no key reaches the
// window, not even its char hook, until Tab or a click. The window itself takes it instead,
// which shows no focus anywhere and still hears Enter and Escape. It can take the focus
// only for that moment: while it could, GTK's Tab would stop at it instead of going on to
// its controls.
void CHollinDlg::HoldLostFocus() {
    if (FindFocus() != nullptr)
        return;
    SetCanFocus(true);
    SetFocusIgnoringChildren();
    SetCanFocus(false);
}

// Scan takes the focus back from the window, which held it during the scan, unless the
// user put it somewhere else meanwhile.
void CHollinDlg::EnableScanButton(bool enable) {
    m_btnScan->Enable(enable);
    const wxWindow* focus = FindFocus();
    if (enable && (focus == nullptr || focus == this))
        m_btnScan->SetFocus();
}

} // namespace brackenfold
