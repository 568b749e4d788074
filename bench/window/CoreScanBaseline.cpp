#include "CoreScanBaseline.h"

#include "certstore/CertScan.h"
#include "controls/EnhancedListModel.h"
#include "report/CertificateListSetup.h"

#include <chrono>
#include <fstream>
#include <vector>

namespace brackenfold::bench {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

} // namespace

CoreScanResult RunCoreScan(const PosixStoreConfig& config) {
    const auto start = std::chrono::steady_clock::now();
    PosixStoreServices services(config);
    EnhancedListModel list;
    SetUpCertificateList(list);
    const FileTime now = CurrentFileTime();
    static_cast<void>(ForEachCatalogCertificate(
        services, [&](const CertStoreInfo& store, const StoreCertificate& certificate) {
            AddCertificateToList(list, BuildCertificateRow(store.displayName, certificate, now));
            return true;
        }));
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return {elapsed.count(), list.Rows().GetItemCount()};
}

void WarmFileCache(const std::filesystem::path& root) {
    std::vector<char> buffer(kReadChunk);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
        }
    }
}

} // namespace brackenfold::bench
