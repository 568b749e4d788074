// The Delete command of the main window.
#include "app/ControlIds.h"
#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"

#include <algorithm>

namespace brackenfold {

namespace {

// How long a deleted row stays on screen, black on red, before it goes.
constexpr int kFlashMilliseconds = 500;

int FindRow(const ListRowStore& rows, const RowIdentity& identity) {
    for (int i = 0; i < rows.GetItemCount(); ++i) {
        if (rows.GetItemText(i, COL_FINGERPRINT) == identity.fingerprint &&
            rows.GetItemText(i, COL_STORE) == identity.storeName)
            return i;
    }
    return -1;
}

// What the user is told when the certificate stays.
std::pair<const char*, long> DeletionMessage(RowDeletion outcome) {
    switch (outcome) {
    case RowDeletion::NotFound:
        return {kNoLongerPresentMessage, wxICON_INFORMATION};
    case RowDeletion::ReadOnly:
        return {kAnchorNotDeletedMessage, wxICON_ERROR};
    case RowDeletion::Busy:
        return {kDatabaseBusyMessage, wxICON_ERROR};
    default:
        return {kDeleteRefusedMessage, wxICON_ERROR};
    }
}

} // namespace

void CHollinDlg::BindDeletionEvents() {
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedButtonDelete(); }, ids::kDeleteButton);
    for (auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED})
        Bind(
            type, [this](wxListEvent&) { OnLvnItemchangedCertList(); }, ids::kCertList);
    m_flashTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { FinishRowRemoval(); }, m_flashTimer.GetId());
}

RowIdentity CHollinDlg::ReadRowIdentity(int row) const {
    const ListRowStore& rows = m_listCerts->Model().Rows();
    auto text = [&](int column) { return std::string(rows.GetItemText(row, column)); };
    return {text(COL_STORE), text(COL_SUBJECT), text(COL_ISSUE_DATE), text(COL_EXPIRY_DATE),
            text(COL_FINGERPRINT)};
}

void CHollinDlg::OnBnClickedButtonDelete() {
    if (IsRemovingRow())
        return;
    const int row = m_listCerts->GetFirstSelectedRow();
    if (row < 0)
        return;
    const RowIdentity identity = ReadRowIdentity(row);
    const auto services = m_storeServices();
    const RowDeletion outcome = DeleteCertificateOfRow(*services, identity);
    if (outcome == RowDeletion::NoStore)
        return;
    if (outcome == RowDeletion::Deleted) {
        RemoveCertificateRow(row);
        return;
    }
    const auto [text, icon] = DeletionMessage(outcome);
    ShowMessageBox(this, text, wxOK | icon);
    m_listCerts->SetFocus();
}

// The certificate is gone from its store: flash its row, then remove it. A timer instead
// of a pause keeps the window painting meanwhile.
void CHollinDlg::RemoveCertificateRow(int row) {
    m_listCerts->SelectRow(row, false);
    OnLvnItemchangedCertList();
    m_listCerts->SetRowColors(row, kColorBlack, kColorRed);
    m_listCerts->Update();
    m_flashRow = ReadRowIdentity(row);
    m_flashTimer.StartOnce(kFlashMilliseconds);
}

void CHollinDlg::FinishRowRemoval() {
    m_flashTimer.Stop();
    const int row = FindRow(m_listCerts->Model().Rows(), m_flashRow);
    if (row < 0)
        return;
    // The selection goes to the row that takes the removed one's place in the list as shown.
    const int shown = m_listCerts->Model().ShownIndexOf(row);
    m_listCerts->DeleteRow(row);
    UpdateSearchCount();
    const int count = m_listCerts->ShownRowCount();
    if (count > 0 && shown >= 0) {
        m_listCerts->SelectRow(m_listCerts->Model().RowOfShown(std::min(shown, count - 1)), true);
        m_listCerts->SetFocus();
    }
    OnLvnItemchangedCertList();
}

void CHollinDlg::OnLvnItemchangedCertList() {
    m_btnDelete->Enable(m_listCerts->GetFirstSelectedRow() >= 0 && !IsRemovingRow());
}

} // namespace brackenfold
