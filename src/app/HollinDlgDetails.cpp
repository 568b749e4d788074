// The details of the selected certificate, and what the list tells about a row's state:
// double-click, Alt+Enter and the list's context menu open the details window; a row's
// tooltip gives its state in words.
#include "app/CertificateDetailsDlg.h"
#include "app/CertificateListAccessible.h"
#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certinfo/CertificateDetails.h"
#include "certinfo/DetailsText.h"
#include "certstore/CertDeletion.h"
#include "certstore/CertLocationText.h"
#include "certstore/CertState.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"

#include <wx/menu.h>

namespace brackenfold {

namespace {

// The row's certificate as the store services look for it: its fingerprint and location.
std::optional<StoreCertificate> CertificateOfRow(const ListRowStore& rows, int row) {
    const auto location = DecodeLocation(rows.GetItemText(row, COL_LOCATION));
    const auto fingerprint = DigestFromHex(rows.GetItemText(row, COL_FINGERPRINT));
    if (!location || !fingerprint)
        return std::nullopt;
    StoreCertificate certificate;
    certificate.fingerprint = *fingerprint;
    certificate.location = *location;
    return certificate;
}

} // namespace

void CHollinDlg::BindDetailsEvents() {
    Bind(
        wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { ShowCertificateDetails(); },
        ids::kCertList);
    m_listCerts->Bind(wxEVT_CONTEXT_MENU, &CHollinDlg::OnListContextMenu, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowCertificateDetails(); }, ids::kDetailsCommand);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            m_listCerts->SortByColumn(event.GetId() - ids::kSortByFirstCommand);
        },
        ids::kSortByFirstCommand, ids::kSortByFirstCommand + COL_EXPIRY_DATE);
    m_listCerts->GetRowsWindow()->Bind(wxEVT_MOTION, &CHollinDlg::OnListMouseMove, this);
    MakeAccessibleTable(*m_listCerts->GetRowsWindow(), "Certificates",
                        std::make_unique<CertificateListAccessible>(*m_listCerts));
}

// The menu opens where the user right-clicked, or by the selected row for the Menu key and
// Shift+F10; a right click on a row selects it first, as file managers do.
void CHollinDlg::OnListContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    if (at != wxDefaultPosition) {
        at = m_listCerts->ScreenToClient(at);
        int flags = 0;
        const long item = m_listCerts->HitTest(at, flags);
        if (item >= 0 && m_listCerts->GetItemState(item, wxLIST_STATE_SELECTED) == 0) {
            m_listCerts->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
    } else {
        at = wxDefaultPosition;
        const long item = m_listCerts->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        wxRect rect;
        if (item >= 0 && m_listCerts->GetItemRect(item, rect))
            at = rect.GetBottomLeft();
    }
    wxMenu menu;
    menu.Append(ids::kDetailsCommand, "&Details...\tAlt+Enter");
    menu.Enable(ids::kDetailsCommand, m_listCerts->GetFirstSelectedRow() >= 0);
    menu.AppendSubMenu(MakeSortMenu(), "Sort &By");
    m_listCerts->PopupMenu(&menu, at);
}

// The header's sort from the keyboard: a visible column's command does what a click on its
// header does.
wxMenu* CHollinDlg::MakeSortMenu() {
    auto* sortBy = new wxMenu;
    const ListRowStore& rows = m_listCerts->Model().Rows();
    for (int column = 0; column < m_listCerts->VisibleColumnCount(); ++column) {
        sortBy->AppendRadioItem(ids::kSortByFirstCommand + column,
                                wxString::FromUTF8(rows.GetColumnHeading(column)));
        if (column == m_listCerts->GetSortIndicator())
            sortBy->Check(ids::kSortByFirstCommand + column, true);
    }
    return sortBy;
}

void CHollinDlg::ShowCertificateDetails() {
    const int row = m_listCerts->GetFirstSelectedRow();
    if (row < 0 || IsRemovingRow())
        return;
    const ListRowStore& rows = m_listCerts->Model().Rows();
    const auto certificate = CertificateOfRow(rows, row);
    const auto services = certificate ? m_storeServices() : nullptr;
    const auto stored = services ? services->ReadCertificate(*certificate) : std::nullopt;
    const auto details = stored ? ReadCertificateDetails(stored->der) : std::nullopt;
    if (!details) {
        ShowMessageBox(this, kNoLongerPresentMessage, wxOK | wxICON_INFORMATION);
        return;
    }
    const wxString subject = wxString::FromUTF8(std::string(rows.GetItemText(row, COL_SUBJECT)));
    CCertificateDetailsDlg dialog(
        this, subject, DescribeCertificate(*details, *stored, CurrentFileTime()), stored->der);
    m_detailsDialog = &dialog;
    dialog.ShowModal();
    m_detailsDialog = nullptr;
    m_listCerts->SetFocus();
}

// The tooltip follows the row under the mouse; it is set only when that row changes, so
// that the toolkit does not restart its delay at every move.
void CHollinDlg::OnListMouseMove(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const long item = m_listCerts->HitTest(event.GetPosition(), flags);
    const int row = item >= 0 ? m_listCerts->Model().RowOfShown(static_cast<int>(item)) : -1;
    FileTime notBefore = 0;
    FileTime notAfter = 0;
    wxString tip;
    if (row >= 0 && DecodeValidity(m_listCerts->Model().Rows().GetItemText(row, COL_VALIDITY),
                                   notBefore, notAfter))
        tip = StateInWords(CurrentFileTime(), notBefore, notAfter);
    wxWindow* rowsWindow = m_listCerts->GetRowsWindow();
    if (rowsWindow->GetToolTipText() != tip)
        rowsWindow->SetToolTip(tip);
}

} // namespace brackenfold
