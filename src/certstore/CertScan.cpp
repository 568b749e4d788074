/*
 * Fills the certificate window from the catalogue's stores. StartCertScan runs RunScan, which
 * clears the list, walks the stores through ForEachCatalogCertificate, turns each certificate into
 * a row and sends the rows in batches. Then come the message about unreadable sources and the
 * final state of the buttons and column. A false from a window operation passes up through each
 * step and ends the scan there.
 */
#include "certstore/CertScan.h"

namespace brackenfold {

namespace {

// Collects rows and hands them over in order when the batch is full or old enough.
class RowBatcher {
public:
    RowBatcher(ScanWindow& window, const ScanBatching& batching)
        : m_window(window), m_batching(batching) {}

    [[nodiscard]] bool Add(CertificateRow row) {
        // The delay counts from the first row of a batch, not from the previous flush.
        if (m_rows.empty())
            m_started = std::chrono::steady_clock::now();
        m_rows.push_back(std::move(row));
        // Age is looked at only when a row arrives, so the last rows wait for the caller's own
        // Flush.
        if (m_rows.size() >= m_batching.maxRows ||
            std::chrono::steady_clock::now() - m_started >= m_batching.maxDelay)
            return Flush();
        return true;
    }

    [[nodiscard]] bool Flush() {
        if (m_rows.empty())
            return true;
        // The swap leaves m_rows empty before the batch is moved away, so the next Add starts a
        // new batch and a new clock.
        std::vector<CertificateRow> batch;
        batch.swap(m_rows);
        return m_window.AppendRows(std::move(batch));
    }

private:
    ScanWindow& m_window;
    ScanBatching m_batching;
    std::vector<CertificateRow> m_rows;
    std::chrono::steady_clock::time_point m_started;
};

bool FinishScan(ScanWindow& window) {
    int count = 0;
    if (!window.GetRowCount(count))
        return false;
    if (count > 0) {
        if (!window.EnableReportButton(true) || !window.GetRowCount(count))
            return false;
        // 9 rows give the width 210, 10 rows give 193.
        const int width = count >= kManyRows ? kSubjectWidthMany : kSubjectWidthFew;
        if (!window.SetColumnWidth(COL_SUBJECT, width))
            return false;
    } else if (!window.ShowNoCertificateMessage()) {
        return false;
    }
    // Comes last, so the Scan button stays disabled until the user has closed the notice.
    return window.EnableScanButton(true);
}

// After every row, so that the message never hides a list still filling.
bool ReportUnreadableSources(ScanWindow& window, const StoreServices& services) {
    const std::vector<std::string> unreadable = services.UnreadableSources();
    return unreadable.empty() || window.ShowUnreadableSources(unreadable);
}

bool RunScan(ScanWindow& window, StoreServices& services, const ScanOptions& options) {
    if (!window.DeleteAllRows() || !window.EnableReportButton(false) ||
        !window.EnableScanButton(false))
        return false;
    // One reading of the clock serves the whole scan, so that all rows are judged against the same
    // moment.
    const FileTime now = options.clock();
    RowBatcher batcher(window, options.batching);
    const bool read = ForEachCatalogCertificate(
        services, [&](const CertStoreInfo& store, const StoreCertificate& certificate) {
            // A false here stops the walk; rows still waiting in the batcher are then dropped with
            // it.
            return !window.IsClosing() &&
                   batcher.Add(BuildCertificateRow(store.displayName, certificate, now));
        });
    // The order matters: the last batch must be handed over before FinishScan asks for the row
    // count, and a failed step skips those after it.
    return read && batcher.Flush() && ReportUnreadableSources(window, services) &&
           FinishScan(window);
}

} // namespace

bool ForEachCatalogCertificate(
    StoreServices& services,
    const std::function<bool(const CertStoreInfo& store, const StoreCertificate& certificate)>&
        visit) {
    // One object is reused for all certificates, so visit must copy what it wants to keep beyond
    // its call.
    StoreCertificate certificate;
    for (const auto& store : CertStoreCatalog) {
        auto handle = services.OpenSystemStore(store.systemName);
        if (!handle)
            continue;
        while (handle->EnumNext(certificate)) {
            if (!visit(store, certificate))
                return false;
        }
    }
    return true;
}

int StartCertScan(ScanWindow& window, StoreServices& services, const ScanOptions& options) {
    // A scan cut short by a closing window returns 0 as well.
    RunScan(window, services, options);
    return 0;
}

} // namespace brackenfold
