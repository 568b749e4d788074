// Search as you type: Ctrl+F shows a field above the list, which keeps the rows that hold
// every word typed; Escape in the field gives the list all its rows back.
#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "controls/AccessibleControl.h"
#include "controls/EnhancedListCtrl.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace brackenfold {

namespace {

constexpr int kSearchGap = 4;
constexpr int kSearchFieldWidth = 260;
constexpr const char* kSearchLabel = "Search";

// "20,144": the count with its thousands grouped, whatever the locale.
std::string GroupedCount(int count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

// Made hidden, after the template's controls: an empty search leaves the window as it was.
void CHollinDlg::CreateSearchBar() {
    m_editSearch = new wxTextCtrl(this, ids::kSearchField, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_PROCESS_ENTER);
    m_editSearch->SetHint(kSearchLabel);
    // The hint is gone once the user types, and a screen reader does not read it as a name.
    SetAccessibleName(*m_editSearch, kSearchLabel);
    m_editSearch->SetToolTip("Show only the certificates that hold every word typed");
    m_editSearch->Hide();
    m_editSearch->MoveBeforeInTabOrder(m_listCerts);
    m_staticSearchCount = new wxStaticText(this, ids::kSearchCount, wxEmptyString);
    m_staticSearchCount->Hide();
}

void CHollinDlg::BindSearchEvents() {
    Bind(
        wxEVT_TEXT, [this](wxCommandEvent&) { OnSearchText(); }, ids::kSearchField);
}

// With the field shown, the list gives up the top of its place to it.
wxRect CHollinDlg::PlaceSearchBar(const wxRect& list) {
    if (!m_bSearchShown)
        return list;
    const int height = m_editSearch->GetBestSize().GetHeight();
    const int width = std::min(FromDIP(kSearchFieldWidth), list.GetWidth() / 2);
    m_editSearch->SetSize(list.GetX(), list.GetY(), width, height);
    const wxSize count = m_staticSearchCount->GetBestSize();
    m_staticSearchCount->SetSize(list.GetX() + width + 2 * kSearchGap,
                                 list.GetY() + (height - count.GetHeight()) / 2,
                                 list.GetWidth() - width - 2 * kSearchGap, count.GetHeight());
    wxRect rest = list;
    rest.y += height + kSearchGap;
    rest.height -= height + kSearchGap;
    return rest;
}

void CHollinDlg::ShowSearchBar() {
    if (!m_bSearchShown) {
        m_bSearchShown = true;
        m_editSearch->Show();
        m_staticSearchCount->Show();
        ResizeControls(GetClientSize());
        Refresh(false);
    }
    m_editSearch->SetFocus();
    m_editSearch->SelectAll();
}

void CHollinDlg::HideSearchBar() {
    if (!m_bSearchShown)
        return;
    m_editSearch->ChangeValue(wxEmptyString);
    OnSearchText();
    m_bSearchShown = false;
    m_editSearch->Hide();
    m_staticSearchCount->Hide();
    ResizeControls(GetClientSize());
    Refresh(false);
    m_listCerts->SetFocus();
}

void CHollinDlg::OnSearchText() {
    m_listCerts->SetFilter(m_editSearch->GetValue().utf8_string());
    UpdateSearchCount();
    OnLvnItemchangedCertList();
}

void CHollinDlg::UpdateSearchCount() {
    wxString text;
    if (m_listCerts->Model().HasFilter())
        text = GroupedCount(m_listCerts->ShownRowCount()) + " of " +
               GroupedCount(m_listCerts->Model().Rows().GetItemCount());
    if (m_staticSearchCount->GetLabel() != text)
        m_staticSearchCount->SetLabel(text);
}

} // namespace brackenfold
