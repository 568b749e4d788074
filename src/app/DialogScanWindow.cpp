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

// The scan reads on while the window takes its rows: waiting for each batch to be shown
// would add the main thread's time to the scan's, batch after batch.
bool DialogScanWindow::AppendRows(std::vector<CertificateRow> rows) {
    constexpr std::size_t kBatchesAhead = 4;
    return m_dispatch->Post(
        // This scan window may be gone by the time the rows are shown; the dialog is not,
        // or the dispatch drops the operation.
        [dialog = m_dialog, rows = std::move(rows)] {
            auto& list = dialog->List();
            for (const auto& row : rows)
                AddCertificateToList(list.Model(), row);
            list.RowsStreamed();
        },
        kBatchesAhead);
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
