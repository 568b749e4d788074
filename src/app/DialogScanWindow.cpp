#include "app/DialogScanWindow.h"

#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"

namespace brackenfold {

bool DialogScanWindow::DeleteAllRows() {
    return m_dispatch->Run([this] {
        m_dialog->List().DeleteAllRows();
        m_dialog->OnLvnItemchangedCertList();
    });
}

bool DialogScanWindow::EnableScanButton(bool enable) {
    return m_dispatch->Run([this, enable] { m_dialog->ScanButton().Enable(enable); });
}

bool DialogScanWindow::EnableReportButton(bool enable) {
    return m_dispatch->Run([this, enable] { m_dialog->ReportButton().Enable(enable); });
}

bool DialogScanWindow::AppendRows(std::vector<CertificateRow> rows) {
    return m_dispatch->Run([this, &rows] {
        auto& list = m_dialog->List();
        for (const auto& row : rows)
            AddCertificateToList(list.Model(), row);
        list.RowsStreamed();
    });
}

bool DialogScanWindow::GetRowCount(int& count) {
    return m_dispatch->Run([this, &count] {
        auto& list = m_dialog->List();
        list.FlushStreamedRows();
        count = list.GetItemCount();
    });
}

bool DialogScanWindow::SetColumnWidth(int column, int width) {
    return m_dispatch->Run(
        [this, column, width] { m_dialog->List().SetColumnWidth(column, width); });
}

bool DialogScanWindow::ShowNoCertificateMessage() {
    return m_dispatch->Run(
        [this] { ShowMessageBox(m_dialog, kNoCertificateMessage, wxOK | wxICON_INFORMATION); });
}

} // namespace brackenfold
