#include "app/DialogScanWindow.h"

#include "app/HollinDlg.h"
#include "app/MessageBox.h"
#include "controls/EnhancedListCtrl.h"
#include "controls/ShadeButton.h"

namespace brackenfold {

bool DialogScanWindow::DeleteAllRows() {
    return m_dispatch->Run([this] {
        m_dialog->List().DeleteAllRows();
        m_dialog->UpdateSearchCount();
        m_dialog->OnLvnItemchangedCertList();
    });
}

// Scan comes back as the scan's last step: every row still waiting shows then, in the same
// turn of the main loop as the steps before it, so that the list repaints once at the end.
bool DialogScanWindow::EnableScanButton(bool enable) {
    return Hand([enable](CHollinDlg& dialog) {
        if (enable)
            dialog.List().FlushStreamedRows();
        dialog.EnableScanButton(enable);
    });
}

// A report reads the rows as the model holds them: the rows that still wait for the list's
// interval, unsorted at its end, are brought in first.
bool DialogScanWindow::EnableReportButton(bool enable) {
    return Hand([enable](CHollinDlg& dialog) {
        if (enable)
            dialog.List().FlushStreamedRows();
        dialog.ReportButton().Enable(enable);
    });
}

// The scan reads on while the window takes its rows: waiting for each batch to be shown
// would add the main thread's time to the scan's, batch after batch.
bool DialogScanWindow::AppendRows(std::vector<CertificateRow> rows) {
    constexpr std::size_t kBatchesAhead = 4;
    return Hand(
        [rows = std::move(rows)](CHollinDlg& dialog) {
            auto& list = dialog.List();
            for (const auto& row : rows)
                AddCertificateToList(list.Model(), row);
            list.RowsStreamed();
            dialog.UpdateSearchCount();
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

bool DialogScanWindow::Hand(std::function<void(CHollinDlg&)> op, std::size_t maxQueued) {
    // This scan window may be gone by the time op runs (it ends with the scan); the dialog
    // is not, or the dispatch drops the operation.
    return m_dispatch->Post([dialog = m_dialog, op = std::move(op)] { op(*dialog); }, maxQueued);
}

bool DialogScanWindow::ShowNoCertificateMessage() {
    return m_dispatch->Run(
        [this] { ShowMessageBox(m_dialog, kNoCertificateMessage, wxOK | wxICON_INFORMATION); });
}

bool DialogScanWindow::ShowUnreadableSources(const std::vector<std::string>& sources) {
    std::string text = kUnreadableSourcesMessage;
    text += "\n";
    for (const std::string& source : sources)
        text += "\n" + source;
    return m_dispatch->Run([this, &text] {
        ShowMessageBox(m_dialog, wxString::FromUTF8(text), wxOK | wxICON_WARNING);
    });
}

} // namespace brackenfold
