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

// Scan comes back as the scan's last step: every row still waiting shows then, in the same
// turn of the main loop as the steps before it, so that the list repaints once at the end.
bool DialogScanWindow::EnableScanButton(bool enable) {
    return Hand([enable](CHollinDlg& dialog) {
        if (enable)
            dialog.List().FlushStreamedRows();
        dialog.ScanButton().Enable(enable);
    });
}

bool DialogScanWindow::EnableReportButton(bool enable) {
    return Hand([enable](CHollinDlg& dialog) { dialog.ReportButton().Enable(enable); });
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

// The rows the list holds, shown or still waiting to be.
bool DialogScanWindow::GetRowCount(int& count) {
    return m_dispatch->Run(
        [this, &count] { count = m_dialog->List().Model().Rows().GetItemCount(); });
}

bool DialogScanWindow::SetColumnWidth(int column, int width) {
    return Hand(
        [column, width](CHollinDlg& dialog) { dialog.List().SetColumnWidth(column, width); });
}

// The scan's last steps come while the window paints the rows it has just been given:
// waiting for each one would add a turn of the main loop, and with it a repaint, per step.
// The dispatch keeps them in order with the steps the scan waits for.
bool DialogScanWindow::Hand(std::function<void(CHollinDlg&)> op) {
    constexpr std::size_t kStepsAhead = 8;
    // This scan window is gone once the scan ends, before its last steps have run.
    return m_dispatch->Post([dialog = m_dialog, op = std::move(op)] { op(*dialog); }, kStepsAhead);
}

bool DialogScanWindow::ShowNoCertificateMessage() {
    return m_dispatch->Run(
        [this] { ShowMessageBox(m_dialog, kNoCertificateMessage, wxOK | wxICON_INFORMATION); });
}

} // namespace brackenfold
