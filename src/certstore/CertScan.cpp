#include "certstore/CertScan.h"

#include "certstore/CertStoreCatalog.h"

namespace brackenfold {

namespace {

// Collects rows and hands them over in order when the batch is full or old enough.
class RowBatcher {
public:
    RowBatcher(ScanWindow& window, const ScanBatching& batching)
        : m_window(window), m_batching(batching) {}

    [[nodiscard]] bool Add(CertificateRow row) {
        if (m_rows.empty())
            m_started = std::chrono::steady_clock::now();
        m_rows.push_back(std::move(row));
        if (m_rows.size() >= m_batching.maxRows ||
            std::chrono::steady_clock::now() - m_started >= m_batching.maxDelay)
            return Flush();
        return true;
    }

    [[nodiscard]] bool Flush() {
        if (m_rows.empty())
            return true;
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

// Reads one store into the batcher. False when the window went away.
bool ScanCertStore(StoreServices& services, const CertStoreInfo& store, ScanWindow& window,
                   RowBatcher& batcher, FileTime now) {
    auto handle = services.OpenSystemStore(store.systemName);
    if (!handle)
        return true;
    StoreCertificate certificate;
    while (handle->EnumNext(certificate)) {
        if (window.IsClosing())
            return false;
        if (!batcher.Add(BuildCertificateRow(store.displayName, certificate, now)))
            return false;
    }
    return true;
}

bool FinishScan(ScanWindow& window) {
    int count = 0;
    if (!window.GetRowCount(count))
        return false;
    if (count > 0) {
        if (!window.EnableReportButton(true) || !window.GetRowCount(count))
            return false;
        const int width = count >= kManyRows ? kSubjectWidthMany : kSubjectWidthFew;
        if (!window.SetColumnWidth(COL_SUBJECT, width))
            return false;
    } else if (!window.ShowNoCertificateMessage()) {
        return false;
    }
    return window.EnableScanButton(true);
}

bool RunScan(ScanWindow& window, StoreServices& services, const ScanOptions& options) {
    if (!window.DeleteAllRows() || !window.EnableReportButton(false) ||
        !window.EnableScanButton(false))
        return false;
    const FileTime now = options.clock();
    RowBatcher batcher(window, options.batching);
    for (const auto& store : CertStoreCatalog) {
        if (!ScanCertStore(services, store, window, batcher, now))
            return false;
    }
    return batcher.Flush() && FinishScan(window);
}

} // namespace

int StartCertScan(ScanWindow& window, StoreServices& services, const ScanOptions& options) {
    RunScan(window, services, options);
    return 0;
}

} // namespace brackenfold
