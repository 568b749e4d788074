#pragma once

#include "certstore/CertStoreCatalog.h"
#include "certstore/CertificateRow.h"
#include "certstore/StoreServices.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brackenfold {

// The window operations a scan performs, carried out on the window's own thread in the
// order the scan calls them. An operation that gives nothing back may be handed over
// without waiting for it to run. Each returns false, without doing anything, once the
// window is gone or closing, and the scan then ends at once.
class ScanWindow {
public:
    virtual ~ScanWindow() = default;
    [[nodiscard]] virtual bool DeleteAllRows() = 0;
    [[nodiscard]] virtual bool EnableScanButton(bool enable) = 0;
    [[nodiscard]] virtual bool EnableReportButton(bool enable) = 0;
    // Appends the rows in order, each as AddCertificateToList does.
    [[nodiscard]] virtual bool AppendRows(std::vector<CertificateRow> rows) = 0;
    [[nodiscard]] virtual bool GetRowCount(int& count) = 0;
    [[nodiscard]] virtual bool SetColumnWidth(int column, int width) = 0;
    // Shows the no-certificate notice and returns once the user closed it.
    [[nodiscard]] virtual bool ShowNoCertificateMessage() = 0;
    // Tells, in one message, which sources could not be read (kUnreadableSourcesMessage and
    // one line each), and returns once the user closed it.
    [[nodiscard]] virtual bool ShowUnreadableSources(const std::vector<std::string>& sources) = 0;
    // Cheap check between certificates, without a trip to the window's thread.
    [[nodiscard]] virtual bool IsClosing() const = 0;
};

inline constexpr const char* kNoCertificateMessage =
    "Could not find any SSL Certificate in your local System Store";
inline constexpr const char* kUnreadableSourcesMessage =
    "These certificate databases could not be read, so their certificates are not listed:";
inline constexpr int kSubjectWidthMany = 193; // 10 rows or more
inline constexpr int kSubjectWidthFew = 210;
inline constexpr int kManyRows = 10;

// Rows travel to the window in batches so that a large store fills the list at the speed
// it is read, while the first rows still show at once.
// Walks the seven stores in catalogue order and each store's certificates in its own
// order; a store that cannot be opened is skipped. visit returns false to stop the walk,
// and the walk then returns false.
[[nodiscard]] bool ForEachCatalogCertificate(
    StoreServices& services,
    const std::function<bool(const CertStoreInfo& store, const StoreCertificate& certificate)>&
        visit);

struct ScanBatching {
    std::size_t maxRows = 256;
    std::chrono::milliseconds maxDelay{50};
};

struct ScanOptions {
    ScanBatching batching;
    std::function<FileTime()> clock = CurrentFileTime;
};

// The scan of the seven stores. The caller has already disabled the Scan button (so two
// scans never overlap). Returns 0.
int StartCertScan(ScanWindow& window, StoreServices& services, const ScanOptions& options = {});

} // namespace brackenfold
